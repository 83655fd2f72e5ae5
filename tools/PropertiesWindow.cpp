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

QString yesNo(bool value) {
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// A label sized to its text; a right-aligned one keeps its designed right edge, so that
// it grows towards the left when the text is wider than designed.
QLabel *addLabel(QWidget *parent, const char *name, const QString &text, int left, int top,
                 int width, bool rightAligned) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    label->adjustSize();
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
    box->setCursorPosition(0);
}

// The value labels size themselves to their text whenever it changes.
void setValue(QLabel *label, const QString &text) {
    label->setText(text);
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
    window();
    return m_path;
}

void PropertiesWindow::setPath(const QString &path) {
    const bool creating = !isLoaded();
    window();
    setBoxText(m_path, path);
    if (!creating)
        fillFromEngine();
}

void PropertiesWindow::createControls(FormWindow *window) {
    window->setObjectName(QStringLiteral("PropertiesWindow"));
    window->setWindowTitle(QStringLiteral("Display File Properties"));
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setFixedSize(twipsToPixels(7305), twipsToPixels(3450));
    window->setFont(ToolControls::controlFont(false));

    addLabel(window, "lblSongTitle", QStringLiteral("Song Title:"), 525, 120, 765, true);
    m_song = addBox(window, "Song", {1400, 120, 2415, 285});
    addLabel(window, "lblAlbum", QStringLiteral("Album Name:"), 345, 480, 945, true);
    m_album = addBox(window, "Album", {1400, 480, 2415, 285});
    addLabel(window, "lblArtist", QStringLiteral("Artist:"), 885, 840, 390, true);
    m_artist = addBox(window, "Artist", {1400, 840, 2415, 285});
    addLabel(window, "lblYear", QStringLiteral("Year:"), 930, 1200, 375, true);
    m_year = addBox(window, "Year", {1400, 1200, 855, 285});
    addLabel(window, "lblGenre", QStringLiteral("Genre:"), 840, 1560, 480, true);
    m_genre = addBox(window, "Genre", {1400, 1560, 2415, 285});
    addLabel(window, "lblComment", QStringLiteral("Comments:"), 495, 2040, 780, true);
    m_comments = new QPlainTextEdit(window);
    m_comments->setObjectName(QStringLiteral("comments"));
    m_comments->setGeometry(twipsRect(1400, 2040, 2415, 975));

    auto *frame1 = new QGroupBox(QStringLiteral("File Properties..."), window);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setGeometry(twipsRect(3960, 0, 3255, 3015));
    auto caption = [frame1](const char *name, const QString &text, int top) {
        addLabel(frame1, name, text, 480, top, 0, false);
    };
    auto value = [frame1](const char *name, int top) {
        return addLabel(frame1, name, QString(), 2040, top, 0, false);
    };
    caption("Label17", QStringLiteral("MPEG Version"), 480);
    m_version = value("Version", 480);
    caption("Label16", QStringLiteral("MPEG Mode"), 720);
    m_label1 = value("Label1", 720);
    m_label6 = addLabel(frame1, "Label6", QString(), 480, 960, 0, false);
    caption("Label10", QStringLiteral("Sample Frequency"), 1320);
    m_label7 = value("Label7", 1320);
    caption("Label9", QStringLiteral("Bitrate"), 1560);
    m_label8 = value("Label8", 1560);
    caption("Label14", QStringLiteral("Is Original"), 1920);
    m_label3 = value("Label3", 1920);
    caption("Label12", QStringLiteral("Crc's"), 2160);
    m_label5 = value("Label5", 2160);
    caption("Label15", QStringLiteral("IsCopyrighted"), 2400);
    m_label2 = value("Label2", 2400);
    caption("Label13", QStringLiteral("Total Length"), 2640);
    m_label4 = value("Label4", 2640);

    m_path = addBox(window, "Path", {120, 3120, 7095, 285});
    m_path->setReadOnly(true);

    ToolControls::centreOnOwner(window, m_owner);
}

void PropertiesWindow::forgetControls() {
    m_song = m_album = m_artist = m_year = m_genre = m_path = nullptr;
    m_comments = nullptr;
    m_version = m_label1 = m_label2 = m_label3 = m_label4 = nullptr;
    m_label5 = m_label6 = m_label7 = m_label8 = nullptr;
}

void PropertiesWindow::onLoad() {
    MakeTopmost(window());
    fillFromEngine();
}

void PropertiesWindow::fillFromEngine() {
    AbstractMp3Play *engine = m_engine.data();
    if (!engine)
        return;

    setBoxText(m_song, engine->TagTitle());
    setBoxText(m_year, QString::number(engine->TagYear()));
    setBoxText(m_album, engine->TagAlbum());
    const QString artist = engine->TagArtist();
    setBoxText(m_artist, artist);
    // The tag's own comment when it has one; the artist stands in for a missing one.
    const QString comment = engine->TagComment();
    m_comments->setPlainText(comment.isEmpty() ? artist : comment);
    short genre = engine->TagGenre();
    setBoxText(m_genre, engine->GenreName(genre));
    if (m_year->text().toInt() == 0)
        m_year->clear();

    setValue(m_label1, QString::number(engine->MpegMode()));
    setValue(m_version, QString::number(engine->MpegVersion()));
    setValue(m_label2, yesNo(engine->IsCopyrighted()));
    setValue(m_label3, yesNo(engine->IsOriginal()));
    setValue(m_label4, QString::number(engine->TotalLength()));
    setValue(m_label5, yesNo(engine->HasCrc()));
    setValue(m_label6, QString::number(engine->Layer()));
    setValue(m_label7, QString::number(engine->SampleRate()));
    setValue(m_label8, QString::number(engine->Bitrate()));

    setValue(m_label6, QStringLiteral("MPEG Layer %1 Audio").arg(m_label6->text()));

    const QString minusOne = QStringLiteral("-1");
    if (m_version->text() == minusOne || m_label7->text() == minusOne ||
        m_label8->text() == minusOne) {
        setValue(m_version, NoFile);
        setValue(m_label1, NoFile);
        setValue(m_label7, QStringLiteral("No file"));
        setValue(m_label8, NoFile);
        setValue(m_label6, NoFile);
    }
    if (m_label4->text() == QStringLiteral("0"))
        setValue(m_label4, NoFile);
}
