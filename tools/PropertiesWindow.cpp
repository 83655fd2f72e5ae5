/*
 * Shows a player engine's tags and stream figures in a fixed-size window placed in twips.
 * createControls builds tag boxes on the left, a group box of caption and value labels on the
 * right, and a read-only path box along the bottom. fillFromEngine copies the engine's current
 * figures into them. It runs on each load, and from setPath when the window already exists.
 * forgetControls drops the control pointers when the window goes.
 */
#include "tools/PropertiesWindow.h"

#include "engine/AbstractMp3Play.h"
#include "platform/Twips.h"
#include "platform/WindowServices.h"
#include "tools/ToolControls.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
const QString NoFile = QStringLiteral("No File");
// What the engine reports for a figure of the stream when no file is open.
const QString NoFigure = QStringLiteral("-1");
// The engine's total length when no file is open.
const QString NoLength = QStringLiteral("0");

// A fixed size: the layout below is placed in twips and does not stretch.
constexpr int WindowWidthTwips = 7305;
constexpr int WindowHeightTwips = 3450;
// The stream's figures stand in two columns of the file-properties box: captions and
// values, measured from the box's left edge.
constexpr int CaptionLeftTwips = 480;
constexpr int ValueLeftTwips = 2040;

QString yesNo(bool value) {
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// A label sized to its text; a right-aligned one keeps its right edge at left + width, so
// that it grows towards the left when the text is wider than width.
QLabel *addLabel(QWidget *parent, const char *name, const QString &text, int left, int top,
                 int width, bool rightAligned) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    label->adjustSize();
    // For a right-aligned label, left plus width fixes its right edge. For example, Song Title's
    // caption at 525 with width 765 ends at 1290 twips, whatever its text width.
    const int right = twipsToPixels(left + width);
    const int x = rightAligned ? right - label->width() : twipsToPixels(left);
    label->move(x, twipsToPixels(top));
    return label;
}

QLineEdit *addBox(QWidget *parent, const char *name, const QRect &twips) {
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return box;
}

// A text box shows its text from the first character, however long it is.
void setBoxText(QLineEdit *box, const QString &text) {
    box->setText(text);
    // Without this, a long text would show its end, because setText puts the cursor after the last
    // character.
    box->setCursorPosition(0);
}

// The value labels size themselves to their text whenever it changes.
void setValue(QLabel *label, const QString &text) {
    label->setText(text);
    // Value labels are created with empty text and so are sized tiny; resizing after each change
    // keeps new text from being clipped.
    label->adjustSize();
}
} // namespace

PropertiesWindow::PropertiesWindow(QObject *parent) : Form(parent) {}

void PropertiesWindow::setPlayerEngine(AbstractMp3Play *engine) {
    m_engine = engine;
}

void PropertiesWindow::setOwner(QWidget *owner) {
    m_owner = owner;
}

QLineEdit *PropertiesWindow::Path() {
    // window() is called first so that the controls, and m_path with them, are in place before the
    // box is handed out.
    window();
    return m_path;
}

void PropertiesWindow::setPath(const QString &path) {
    // Read before window() is called, because that call can create the controls and change the
    // answer.
    const bool creating = !isLoaded();
    window();
    setBoxText(m_path, path);
    // A window created by this call is left to onLoad, which runs fillFromEngine.
    if (!creating)
        fillFromEngine();
}

void PropertiesWindow::createControls(FormWindow *window) {
    window->setObjectName(QStringLiteral("PropertiesWindow"));
    window->setWindowTitle(QStringLiteral("Display File Properties"));
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setFixedSize(twipsToPixels(WindowWidthTwips), twipsToPixels(WindowHeightTwips));
    window->setFont(ToolControls::controlFont(false));

    // Each caption's right edge lands between 1275 and 1320 twips, just short of the boxes that
    // start at 1400.
    addLabel(window, "titleCaption", QStringLiteral("Song Title:"), 525, 120, 765, true);
    m_title = addBox(window, "title", {1400, 120, 2415, 285});
    addLabel(window, "albumCaption", QStringLiteral("Album Name:"), 345, 480, 945, true);
    m_album = addBox(window, "album", {1400, 480, 2415, 285});
    addLabel(window, "artistCaption", QStringLiteral("Artist:"), 885, 840, 390, true);
    m_artist = addBox(window, "artist", {1400, 840, 2415, 285});
    addLabel(window, "yearCaption", QStringLiteral("Year:"), 930, 1200, 375, true);
    m_year = addBox(window, "year", {1400, 1200, 855, 285});
    addLabel(window, "genreCaption", QStringLiteral("Genre:"), 840, 1560, 480, true);
    m_genre = addBox(window, "genre", {1400, 1560, 2415, 285});
    addLabel(window, "commentsCaption", QStringLiteral("Comments:"), 495, 2040, 780, true);
    m_comments = new QPlainTextEdit(window);
    m_comments->setObjectName(QStringLiteral("comments"));
    m_comments->setGeometry(twipsRect(1400, 2040, 2415, 975));

    auto *fileProperties = new QGroupBox(QStringLiteral("File Properties..."), window);
    fileProperties->setObjectName(QStringLiteral("fileProperties"));
    // Starts at 3960 twips, right of the tag boxes, which end at 3815.
    fileProperties->setGeometry(twipsRect(3960, 0, 3255, 3015));
    auto caption = [fileProperties](const char *name, const QString &text, int top) {
        // With width 0 and left alignment, a label sits at its column's left edge and takes the
        // width of its text.
        addLabel(fileProperties, name, text, CaptionLeftTwips, top, 0, false);
    };
    auto value = [fileProperties](const char *name, int top) {
        return addLabel(fileProperties, name, QString(), ValueLeftTwips, top, 0, false);
    };
    caption("versionCaption", QStringLiteral("MPEG Version"), 480);
    m_version = value("version", 480);
    caption("modeCaption", QStringLiteral("MPEG Mode"), 720);
    m_mode = value("mode", 720);
    // The layer line has no caption: its text names what it shows.
    m_layer = addLabel(fileProperties, "layer", QString(), CaptionLeftTwips, 960, 0, false);
    caption("sampleRateCaption", QStringLiteral("Sample Frequency"), 1320);
    m_sampleRate = value("sampleRate", 1320);
    caption("bitrateCaption", QStringLiteral("Bitrate"), 1560);
    m_bitrate = value("bitrate", 1560);
    caption("originalCaption", QStringLiteral("Is Original"), 1920);
    m_original = value("original", 1920);
    caption("crcCaption", QStringLiteral("Crc's"), 2160);
    m_crc = value("crc", 2160);
    caption("copyrightedCaption", QStringLiteral("IsCopyrighted"), 2400);
    m_copyrighted = value("copyrighted", 2400);
    caption("lengthCaption", QStringLiteral("Total Length"), 2640);
    m_length = value("length", 2640);

    // Spans 120 to 7215 twips across the 7305-twip window, below both the tag boxes and the group
    // box.
    m_path = addBox(window, "path", {120, 3120, 7095, 285});
    m_path->setReadOnly(true);

    ToolControls::closeOnEscape(this, window);
    ToolControls::centreOnOwner(window, m_owner);
}

void PropertiesWindow::forgetControls() {
    m_title = m_album = m_artist = m_year = m_genre = m_path = nullptr;
    m_comments = nullptr;
    m_version = m_mode = m_layer = m_sampleRate = m_bitrate = nullptr;
    m_original = m_crc = m_copyrighted = m_length = nullptr;
}

void PropertiesWindow::onLoad() {
    MakeTopmost(window());
    fillFromEngine();
}

void PropertiesWindow::fillFromEngine() {
    AbstractMp3Play *engine = m_engine.data();
    // Without an engine, the fields keep whatever they already show.
    if (!engine)
        return;

    setBoxText(m_title, engine->TagTitle());
    setBoxText(m_year, QString::number(engine->TagYear()));
    setBoxText(m_album, engine->TagAlbum());
    setBoxText(m_artist, engine->TagArtist());
    m_comments->setPlainText(engine->TagComment());
    short genre = engine->TagGenre();
    setBoxText(m_genre, engine->GenreName(genre));
    // A zero year shows as an empty box. A year that does not parse as a number also reads as 0
    // here and is cleared.
    if (m_year->text().toInt() == 0)
        m_year->clear();

    setValue(m_mode, QString::number(engine->MpegMode()));
    setValue(m_version, QString::number(engine->MpegVersion()));
    setValue(m_copyrighted, yesNo(engine->IsCopyrighted()));
    setValue(m_original, yesNo(engine->IsOriginal()));
    setValue(m_length, QString::number(engine->TotalLength()));
    setValue(m_crc, yesNo(engine->HasCrc()));
    // Kept in a local because the layer line is written only after the no-file check.
    const QString layer = QString::number(engine->Layer());
    setValue(m_sampleRate, QString::number(engine->SampleRate()));
    setValue(m_bitrate, QString::number(engine->Bitrate()));

    if (m_version->text() == NoFigure || m_sampleRate->text() == NoFigure ||
        m_bitrate->text() == NoFigure) {
        setValue(m_version, NoFile);
        setValue(m_mode, NoFile);
        setValue(m_sampleRate, QStringLiteral("No file"));
        setValue(m_bitrate, NoFile);
        setValue(m_layer, NoFile);
    } else {
        setValue(m_layer, QStringLiteral("MPEG Layer %1 Audio").arg(layer));
    }
    // Checked on its own: a total length of 0 reads as No File even when the stream figures are
    // shown.
    if (m_length->text() == NoLength)
        setValue(m_length, NoFile);
}
