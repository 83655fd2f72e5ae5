#include "settings/PreferencesWindow.h"

#include "platform/CaptionFrame.h"
#include "platform/SSTab.h"
#include "platform/Twips.h"
#include "platform/WindowServices.h"
#include "settings/ColorTable.h"
#include "settings/LinkLabel.h"
#include "settings/PreferencesTarget.h"
#include "settings/SettingsPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
const QString MakerName = QStringLiteral("Harbex Studios");
const QString HomePage = QStringLiteral("http://www.harbex.example/");
const QString SupportMail = QStringLiteral("support@harbex.example");
const QString UpdatesMail = QStringLiteral("updates@harbex.example");

// Two rows of tab captions, 360 twips each, lie above the pages.
constexpr int TabsPerRow = 3;
constexpr int TabHeightTwips = 360;

const QString ReleaseNotes = QStringLiteral(
    "Jorvane 2000, version 1.40.45\n"
    "\n"
    "New in this version:\n"
    "- The VU meter follows what you hear, and the update interval sets how far it moves "
    "at each step.\n"
    "- Choose the colours of the clock and of the VU meter on the Preferences tab.\n"
    "- Double-click the title bar for the small WindowShade strip.\n"
    "- Convert WAV files to MP3 and MP3 files to WAV from the tools menu.\n"
    "- The title line shows tags written in any language.\n"
    "\n"
    "Jorvane looks for a newer version each time it starts and offers the download when "
    "there is one. Mail us at updates@harbex.example to hear about new versions first.");

const QString MakerMessage = QStringLiteral(
    "Thank you for choosing Jorvane 2000!\n"
    "\n"
    "Harbex Studios is a small team that writes the programs it wants to use itself. "
    "Jorvane began as a player for our own music collection, and we hope it plays yours "
    "just the way you like it.\n"
    "\n"
    "Tell us what you think, what you miss and what breaks: every mail is read, and many "
    "of the changes in this version came from you.\n"
    "\n"
    "The Harbex Studios team");

// The six settings are values in the root of this hive.
const QString SettingsPath = QStringLiteral("HKEY_LOCAL_MACHINE");

// A stored number as the 16-bit integer the controls take; none when the read failed or
// the text is no number in that range.
std::optional<int> toInteger16(const RegResult &stored) {
    const std::optional<qint32> number = stored.toNumber();
    if (!number || *number < -32768 || *number > 32767)
        return std::nullopt;
    return *number;
}

// The list takes an index it has, or -1 for no selection.
bool setListIndex(QComboBox *list, const RegResult &stored) {
    const std::optional<int> index = toInteger16(stored);
    if (!index || *index < -1 || *index >= list->count())
        return false;
    list->setCurrentIndex(*index);
    return true;
}

// A check value is 0 (off), 1 (on) or 2 (grayed).
bool setCheckValue(QCheckBox *box, const RegResult &stored) {
    const std::optional<int> value = toInteger16(stored);
    if (!value || *value < 0 || *value > 2)
        return false;
    box->setTristate(*value == 2);
    box->setCheckState(*value == 0   ? Qt::Unchecked
                       : *value == 1 ? Qt::Checked
                                     : Qt::PartiallyChecked);
    return true;
}

int checkValue(const QCheckBox *box) {
    switch (box->checkState()) {
    case Qt::Unchecked:
        return 0;
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    }
    return 0;
}

void setTextColor(QWidget *widget, const QColor &color) {
    QPalette colored = widget->palette();
    colored.setColor(QPalette::WindowText, color);
    widget->setPalette(colored);
}

// Places a control designed in the tab control's coordinates onto a page.
void placeOnPage(QWidget *control, SSTab *tab, int left, int top, int width, int height) {
    control->setGeometry(twipsRect(left, top, width, height).translated(-tab->pageOrigin()));
}

// A label sized to its text, as a label of the designed width 0 is.
QLabel *addLabel(const QString &name, const QString &text, QWidget *parent, int left, int top) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->adjustSize();
    label->move(twipsToPixels(left), twipsToPixels(top));
    return label;
}

QLabel *addWrappedLabel(const QString &name, const QString &text, QWidget *parent,
                        const QRect &place) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(place);
    return label;
}

QCheckBox *addCheckBox(const QString &name, const QString &caption, QWidget *parent,
                       const QRect &place) {
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(place);
    box->setChecked(true);
    // A stored 2 shows the box grayed; the user's clicks then go back to on and off only.
    QObject::connect(box, &QCheckBox::clicked, box, [box] {
        if (box->checkState() != Qt::PartiallyChecked)
            box->setTristate(false);
    });
    return box;
}

QComboBox *addColorList(const QString &name, QWidget *parent, const QRect &place) {
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(colorListEntries());
    list->setMaxVisibleItems(list->count());
    list->setGeometry(place);
    return list;
}

CaptionFrame *addFrame(const QString &name, const QString &caption, QWidget *parent) {
    auto *frame = new CaptionFrame(caption, parent);
    frame->setObjectName(name);
    return frame;
}

QPushButton *addButton(const QString &name, const QString &caption, QWidget *parent,
                       const QRect &place) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setGeometry(place);
    return button;
}
} // namespace

PreferencesWindow::PreferencesWindow(QObject *parent) : Form(parent) {}

QComboBox *PreferencesWindow::Combo1() {
    window();
    return m_combo1;
}

QComboBox *PreferencesWindow::Combo2() {
    window();
    return m_combo2;
}

QCheckBox *PreferencesWindow::OnTop() {
    window();
    return m_onTop;
}

QCheckBox *PreferencesWindow::Flash() {
    window();
    return m_flash;
}

QCheckBox *PreferencesWindow::VU() {
    window();
    return m_vu;
}

bool PreferencesWindow::titleGlowOn() {
    return Flash()->checkState() == Qt::Checked;
}

bool PreferencesWindow::levelMeterOn() {
    return VU()->checkState() == Qt::Checked;
}

bool PreferencesWindow::stayOnTop() {
    return OnTop()->checkState() == Qt::Checked;
}

QLineEdit *PreferencesWindow::Int2() {
    window();
    return m_int2;
}

SSTab *PreferencesWindow::SSTab1() {
    window();
    return m_sstab1;
}

QString PreferencesWindow::versionLine() {
    return QStringLiteral("Version %1.%2.%3")
        .arg(JORVANE_VERSION_MAJOR)
        .arg(JORVANE_VERSION_MINOR)
        .arg(JORVANE_VERSION_REVISION);
}

QString PreferencesWindow::homePage() {
    return HomePage;
}

void PreferencesWindow::createControls(FormWindow *window) {
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window->setWindowTitle(QStringLiteral("Pelmira Preferences"));
    window->setFixedSize(twipsToPixels(7200), twipsToPixels(5310));
    QFont font(QStringLiteral("Verdana"));
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(8.25);
    window->setFont(font);

    m_sstab1 = new SSTab(TabsPerRow, twipsToPixels(TabHeightTwips), window);
    m_sstab1->setObjectName(QStringLiteral("SSTab1"));
    m_sstab1->setGeometry(window->rect());
    QWidget *jorvane = m_sstab1->addTab(QStringLiteral("Jorvane"));
    QWidget *preferences = m_sstab1->addTab(QStringLiteral("Preferences"));
    QWidget *relatedLinks = m_sstab1->addTab(QStringLiteral("Related Links"));
    QWidget *updateInfo = m_sstab1->addTab(QStringLiteral("Update Info"));
    QWidget *harbex = m_sstab1->addTab(QStringLiteral("Harbex"));
    connect(m_sstab1, &SSTab::surfaceMouseMoved, this, &PreferencesWindow::SSTab1_MouseMove);

    createJorvaneTab(jorvane);
    createPreferencesTab(preferences);
    createRelatedLinksTab(relatedLinks);
    createUpdateInfoTab(updateInfo);
    createHarbexTab(harbex);
    m_sstab1->setTab(PreferencesTab);
}

void PreferencesWindow::createJorvaneTab(QWidget *page) {
    const QColor help = LinkLabel::linkColor();
    addWrappedLabel(QStringLiteral("Label8"),
                    QStringLiteral("Here is a little help so you can get things going!"), page,
                    twipsRect(240, 840, 6720, 255).translated(-m_sstab1->pageOrigin()));
    QLabel *label9 = addWrappedLabel(
        QStringLiteral("Label9"),
        QStringLiteral(
            "Double-Click on the Title Bar ( Wv Jorvane vW ) To Launch WindowShade Mode.."),
        page, twipsRect(240, 1200, 6720, 255).translated(-m_sstab1->pageOrigin()));
    QLabel *label10 = addWrappedLabel(
        QStringLiteral("Label10"),
        QStringLiteral(
            "Hit he ( - ) in the top right-hand corner of Jorvane to Minimize it to the "
            "SystemTray.  This will HIDE the Jorvane while you're working and Listening!  "
            "Double Click on the MP3 ICON in the SystemTray to unhide the Jorvane program!"),
        page, twipsRect(240, 1560, 6720, 855).translated(-m_sstab1->pageOrigin()));
    QLabel *label11 = addWrappedLabel(
        QStringLiteral("Label11"),
        QStringLiteral("Once you Run Jorvane, all your MP3 files will be associated with it "
                       "now, just double-click on ANY MP3 in the Windows Explorer, and it will "
                       "automatically launch Jorvane, and Play the file you selected!"),
        page, twipsRect(240, 2400, 6720, 855).translated(-m_sstab1->pageOrigin()));
    for (QLabel *label : {label9, label10, label11})
        setTextColor(label, help);

    auto *line1 = new QFrame(page);
    line1->setObjectName(QStringLiteral("Line1"));
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);
    placeOnPage(line1, m_sstab1, 240, 3480, 6720, 30);

    addLink(QStringLiteral("Label18"), HomePage, page, 240, 3720, QString());
}

void PreferencesWindow::createPreferencesTab(QWidget *page) {
    const QColor captionColor = LinkLabel::linkColor();

    CaptionFrame *frame1 =
        addFrame(QStringLiteral("Frame1"), QStringLiteral("General Settings..."), page);
    placeOnPage(frame1, m_sstab1, 240, 840, 3135, 2055);
    m_onTop = addCheckBox(QStringLiteral("OnTop"), QStringLiteral("Stay on Top"), frame1,
                          twipsRect(240, 240, 2175, 255));
    m_flash = addCheckBox(QStringLiteral("Flash"), QStringLiteral("Mp3 File Tag Flashing"), frame1,
                          twipsRect(240, 600, 2415, 255));
    m_vu = addCheckBox(QStringLiteral("VU"), QStringLiteral("VU Output Meter On/Off"), frame1,
                       twipsRect(240, 960, 2415, 255));
    setTextColor(
        addLabel(QStringLiteral("Label24"), QStringLiteral("Clock Color"), frame1, 240, 1320),
        captionColor);
    m_combo2 = addColorList(QStringLiteral("Combo2"), frame1, twipsRect(240, 1560, 2655, 315));

    CaptionFrame *frame2 =
        addFrame(QStringLiteral("Frame2"), QStringLiteral("VU Meter Settings..."), page);
    placeOnPage(frame2, m_sstab1, 240, 3000, 3135, 1695);
    setTextColor(addLabel(QStringLiteral("Meter"), QStringLiteral("Meter Color"), frame2, 240, 240),
                 captionColor);
    m_combo1 = addColorList(QStringLiteral("Combo1"), frame2, twipsRect(240, 480, 2655, 315));
    m_label20 = addLabel(QStringLiteral("Label20"),
                         QStringLiteral("Update Interval (Default = 30)"), frame2, 240, 960);
    m_int2 = new QLineEdit(QStringLiteral("30"), frame2);
    m_int2->setObjectName(QStringLiteral("Int2"));
    m_int2->setGeometry(twipsRect(240, 1200, 735, 285));

    CaptionFrame *frame3 =
        addFrame(QStringLiteral("Frame3"), QStringLiteral("Register Filetypes"), page);
    placeOnPage(frame3, m_sstab1, 3480, 840, 3375, 2055);
    addWrappedLabel(QStringLiteral("Label23"),
                    QStringLiteral("Jorvane 2000 is automatically set to register MP3 filetypes "
                                   "with itself.  If for some reason you are having trouble "
                                   "registering them, please click the button below."),
                    frame3, twipsRect(120, 240, 3135, 1215));
    QPushButton *command6 = addButton(QStringLiteral("Command6"), QStringLiteral("Register MP3's"),
                                      frame3, twipsRect(1680, 1440, 1575, 375));
    connect(command6, &QPushButton::clicked, this, &PreferencesWindow::registerMp3Requested);

    addWrappedLabel(QStringLiteral("Label25"),
                    QStringLiteral("You must restart Jorvane to enabled some changes."), page,
                    twipsRect(3480, 3120, 3375, 495).translated(-m_sstab1->pageOrigin()));

    QPushButton *apply = addButton(QStringLiteral("Apply"), QStringLiteral("Apply"), page, QRect());
    placeOnPage(apply, m_sstab1, 3960, 4800, 1455, 375);
    connect(apply, &QPushButton::clicked, this, &PreferencesWindow::Apply);
    QPushButton *command5 =
        addButton(QStringLiteral("Command5"), QStringLiteral("Exit Menu"), page, QRect());
    placeOnPage(command5, m_sstab1, 5520, 4800, 1335, 375);
    connect(command5, &QPushButton::clicked, this, &PreferencesWindow::ClosePreferences);

    addLink(QStringLiteral("Label21"), HomePage, page, 240, 4800, HomePage);
}

void PreferencesWindow::createRelatedLinksTab(QWidget *page) {
    addLink(QStringLiteral("lblBBWeb"), MakerName + QStringLiteral("'s Web Site"), page, 240, 960,
            HomePage);
    addLink(QStringLiteral("Label2"), QStringLiteral("Jorvane's Home Page"), page, 240, 1320,
            HomePage);
    addLink(QStringLiteral("Label3"), QStringLiteral("Advertising Information"), page, 240, 1680,
            HomePage + QStringLiteral("advertising/"));
    addLink(QStringLiteral("Label4"), QStringLiteral("Contact Us ..."), page, 240, 2040,
            HomePage + QStringLiteral("contact/"));
    addLink(QStringLiteral("Label5"), SupportMail, page, 240, 2400,
            QStringLiteral("mailto:") + SupportMail);
    addLink(QStringLiteral("Label6"), QStringLiteral("Update Information Email Center"), page, 240,
            2760, QStringLiteral("mailto:") + UpdatesMail);
    addLink(QStringLiteral("Label7"), UpdatesMail, page, 240, 3120,
            QStringLiteral("mailto:") + UpdatesMail);
    addExitButton(QStringLiteral("Command3"), page);
}

void PreferencesWindow::createUpdateInfoTab(QWidget *page) {
    m_lblVersion = new QLabel(page);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont bold = m_lblVersion->font();
    bold.setBold(true);
    m_lblVersion->setFont(bold);
    placeOnPage(m_lblVersion, m_sstab1, 240, 840, 6615, 255);

    auto *txtUpdate = new QPlainTextEdit(ReleaseNotes, page);
    txtUpdate->setObjectName(QStringLiteral("txtUpdate"));
    txtUpdate->setReadOnly(true);
    txtUpdate->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    placeOnPage(txtUpdate, m_sstab1, 240, 1200, 6615, 3015);

    m_label22 =
        new QLabel(QStringLiteral("Questions, bugs or ideas? Write to ") + SupportMail, page);
    m_label22->setObjectName(QStringLiteral("Label22"));
    placeOnPage(m_label22, m_sstab1, 240, 4320, 6615, 255);

    addExitButton(QStringLiteral("Command1"), page);
}

void PreferencesWindow::createHarbexTab(QWidget *page) {
    addWrappedLabel(QStringLiteral("Label17"), MakerMessage, page,
                    twipsRect(240, 960, 6615, 2775).translated(-m_sstab1->pageOrigin()));
    addLink(QStringLiteral("Label16"), HomePage, page, 240, 3600, QString());
    addExitButton(QStringLiteral("Command4"), page);
}

LinkLabel *PreferencesWindow::addLink(const QString &name, const QString &caption, QWidget *page,
                                      int left, int top, const QString &target) {
    auto *link = new LinkLabel(caption, page);
    link->setObjectName(name);
    link->adjustSize();
    link->move(twipsRect(left, top, 0, 0).topLeft() - m_sstab1->pageOrigin());
    if (!target.isEmpty()) {
        link->setCursor(Qt::PointingHandCursor);
        link->setToolTip(target);
        connect(link, &LinkLabel::clicked, this, [target] { OpenUrl(target); });
    }
    m_links.append(link);
    return link;
}

QPushButton *PreferencesWindow::addExitButton(const QString &name, QWidget *page) {
    QPushButton *button = addButton(name, QStringLiteral("Exit"), page, QRect());
    placeOnPage(button, m_sstab1, 5520, 4800, 1335, 375);
    connect(button, &QPushButton::clicked, this, &PreferencesWindow::Unload);
    return button;
}

void PreferencesWindow::forgetControls() {
    m_sstab1 = nullptr;
    m_combo1 = m_combo2 = nullptr;
    m_onTop = m_flash = m_vu = nullptr;
    m_int2 = nullptr;
    m_label20 = m_label22 = m_lblVersion = nullptr;
    m_links.clear();
}

void PreferencesWindow::onLoad() {
    m_lblVersion->setText(versionLine());
    MakeTopmost(window());
    m_combo1->setCurrentIndex(0);
    m_combo2->setCurrentIndex(0);
    loadStoredSettings();
}

bool PreferencesWindow::loadStoredSettings() {
    if (!setListIndex(Combo1(), RegGetString(SettingsPath, QStringLiteral("MeterColor"))))
        return false;
    if (!setListIndex(Combo2(), RegGetString(SettingsPath, QStringLiteral("ClockColor"))))
        return false;
    if (!setCheckValue(OnTop(), RegGetString(SettingsPath, QStringLiteral("OnTop"))))
        return false;
    if (!setCheckValue(Flash(), RegGetString(SettingsPath, QStringLiteral("Flash"))))
        return false;
    if (!setCheckValue(VU(), RegGetString(SettingsPath, QStringLiteral("VU"))))
        return false;
    Int2()->setText(RegGetString(SettingsPath, QStringLiteral("UpdateInt")).toText());
    return true;
}

void PreferencesWindow::ApplyColorSettings() {
    const std::optional<QColor> clock = clockColor(Combo2()->currentIndex());
    const std::optional<QColor> meter = meterColor(Combo1()->currentIndex());
    if (!m_target)
        return;
    if (clock)
        m_target->setClockColor(*clock);
    if (meter)
        m_target->setMeterColor(*meter);
}

void PreferencesWindow::Apply() {
    // The stay-on-top value is read as "OnTop" and written as "Ontop"; the store matches
    // value names without regard to case, so both name the same value.
    RegSetString(SettingsPath, QStringLiteral("Ontop"), QString::number(checkValue(OnTop())));
    RegSetString(SettingsPath, QStringLiteral("Flash"), QString::number(checkValue(Flash())));
    RegSetString(SettingsPath, QStringLiteral("VU"), QString::number(checkValue(VU())));
    RegSetString(SettingsPath, QStringLiteral("ClockColor"),
                 QString::number(Combo2()->currentIndex()));
    RegSetString(SettingsPath, QStringLiteral("MeterColor"),
                 QString::number(Combo1()->currentIndex()));
    RegSetString(SettingsPath, QStringLiteral("UpdateInt"), Int2()->text());
    ApplyColorSettings();
}

void PreferencesWindow::ClosePreferences() {
    ApplyColorSettings();
    if (m_target && Flash()->checkState() != Qt::Checked)
        m_target->stopTitleGlow();
    if (m_target && VU()->checkState() != Qt::Checked)
        m_target->stopLevelMeter();
    // Inside the window's own close handling the window is closing already.
    if (!m_unloading)
        Unload();
}

void PreferencesWindow::onCloseRequest(bool &cancel) {
    Q_UNUSED(cancel);
    m_unloading = true;
    ClosePreferences();
    m_unloading = false;
}

void PreferencesWindow::SSTab1_MouseMove() {
    const QColor color = LinkLabel::linkColor();
    for (LinkLabel *link : std::as_const(m_links))
        link->setTextColor(color);
    setTextColor(m_label20, color);
    setTextColor(m_label22, color);
}
