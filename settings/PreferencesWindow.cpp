/*
 * Builds the preferences tool window, a fixed-size tab control of five pages whose controls are
 * placed in twips. It reads six settings from the machine settings store into its lists, boxes and
 * step field, and writes them back on Apply. It passes colours, the meter step and switch-offs to
 * the PreferencesTarget. Control pointers are set by createControls and cleared by forgetControls,
 * and the accessors call window() first so that a read after the window is gone makes it again.
 */
#include "settings/PreferencesWindow.h"

#include "platform/CaptionFrame.h"
#include "platform/SSTab.h"
#include "platform/Twips.h"
#include "platform/WindowServices.h"
#include "settings/ColorTable.h"
#include "settings/LinkLabel.h"
#include "settings/PreferencesTarget.h"
#include "settings/SettingNames.h"
#include "settings/SettingsPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <limits>
#include <optional>

namespace {
const QString MakerName = QStringLiteral("Harbex Studios");
// Used as a link target with page paths appended to it, so it ends in a slash.
const QString HomePage = QStringLiteral("http://www.harbex.example/");
const QString SupportMail = QStringLiteral("support@harbex.example");
const QString UpdatesMail = QStringLiteral("updates@harbex.example");

// Two rows of tab captions, 360 twips each, lie above the pages.
constexpr int TabsPerRow = 3;
// Passed to the tab control in pixels; with five tabs at three per row, the captions take two
// rows.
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

// The window's fixed size.
constexpr int WindowWidthTwips = 7200;
constexpr int WindowHeightTwips = 5310;
// Every control takes the window's font at this size.
constexpr double WindowFontPoints = 8.25;

// The check values of a stored box state.
constexpr int CheckOff = 0;
constexpr int CheckOn = 1;
// A stored 2 shows its box grayed, and Apply writes the grayed state back as 2.
constexpr int CheckGrayed = 2;

// The step field's text before the store fills it; its caption names it the default.
const QString DefaultMeterStep = QStringLiteral("30");

// What the load step puts into the six controls, read from the store in its order. The
// first value that does not fit its control ends the reading: it and every later one stay
// unset, and their controls keep what they held.
struct StoredSettings {
    std::optional<int> meterColourIndex;
    std::optional<int> clockColourIndex;
    std::optional<int> stayOnTop;
    std::optional<int> titleGlow;
    std::optional<int> levelMeter;
    std::optional<QString> meterStep;
};

RegResult readSetting(QLatin1StringView name) {
    // Every setting is read from the same machine settings path that applySettings writes to.
    return RegGetString(SettingNames::MachineSettingsPath, name);
}

// A stored number as the 16-bit integer the controls take; none when the read failed or
// the text is no number in that range.
std::optional<int> toInteger16(const RegResult &stored) {
    const std::optional<qint32> number = stored.toNumber();
    // The store may hold any 32-bit number; 40000, for one, lies outside -32768..32767 and gives
    // none.
    if (!number || *number < std::numeric_limits<qint16>::min() ||
        *number > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return *number;
}

// A colour list takes an index it has, or -1 for no selection.
std::optional<int> storedListIndex(const RegResult &stored) {
    const std::optional<int> index = toInteger16(stored);
    // With nine entries the valid range is -1 to 8, so a stored 9 gives none and ends the load.
    if (!index || *index < -1 || *index >= colorListEntries().size())
        return std::nullopt;
    return index;
}

std::optional<int> storedCheckValue(const RegResult &stored) {
    const std::optional<int> value = toInteger16(stored);
    // Only 0, 1 and 2 are check values; a stored 3 gives none.
    if (!value || *value < CheckOff || *value > CheckGrayed)
        return std::nullopt;
    return value;
}

StoredSettings readStoredSettings() {
    StoredSettings stored;
    // Each value is read only when all earlier ones fitted, so a bad meter colour leaves all six
    // unset.
    stored.meterColourIndex = storedListIndex(readSetting(SettingNames::MeterColourValue));
    if (!stored.meterColourIndex)
        return stored;
    stored.clockColourIndex = storedListIndex(readSetting(SettingNames::ClockColourValue));
    if (!stored.clockColourIndex)
        return stored;
    stored.stayOnTop = storedCheckValue(readSetting(SettingNames::StayOnTopReadName));
    if (!stored.stayOnTop)
        return stored;
    stored.titleGlow = storedCheckValue(readSetting(SettingNames::TitleGlowValue));
    if (!stored.titleGlow)
        return stored;
    stored.levelMeter = storedCheckValue(readSetting(SettingNames::LevelMeterValue));
    if (!stored.levelMeter)
        return stored;
    // The step is read last, only when all five numbers fitted, and its text is not range-checked.
    stored.meterStep = readSetting(SettingNames::MeterStepValue).toText();
    return stored;
}

void setCheckValue(QCheckBox *box, std::optional<int> value) {
    if (!value)
        return;
    // Tristate is switched on only for the grayed value and off otherwise, so an on or off box
    // cycles between two states.
    box->setTristate(*value == CheckGrayed);
    // 0 maps to Unchecked, 1 to Checked and 2 to PartiallyChecked; the value was already
    // range-checked in storedCheckValue.
    box->setCheckState(*value == CheckOff  ? Qt::Unchecked
                       : *value == CheckOn ? Qt::Checked
                                           : Qt::PartiallyChecked);
}

void setListIndex(QComboBox *list, std::optional<int> index) {
    if (index)
        list->setCurrentIndex(*index);
}

QString checkValueText(const QCheckBox *box) {
    // The inverse of setCheckValue; the value after the switch covers a state outside the three
    // listed ones.
    switch (box->checkState()) {
    case Qt::Unchecked:
        return QString::number(CheckOff);
    case Qt::Checked:
        return QString::number(CheckOn);
    case Qt::PartiallyChecked:
        return QString::number(CheckGrayed);
    }
    return QString::number(CheckOff);
}

void setTextColor(QWidget *widget, const QColor &color) {
    // The same palette change as LinkLabel::setTextColor, for widgets that are not links.
    QPalette colored = widget->palette();
    colored.setColor(QPalette::WindowText, color);
    widget->setPalette(colored);
}

// Places a control whose place is given in the tab control's coordinates onto a page.
void placeOnPage(QWidget *control, SSTab *tab, int left, int top, int width, int height) {
    // The place is converted from twips and moved by the page's origin, so positions measured on
    // the whole tab control land right on the page.
    control->setGeometry(twipsRect(left, top, width, height).translated(-tab->pageOrigin()));
}

// A label sized to its text.
QLabel *addLabel(const QString &name, const QString &text, QWidget *parent, int left, int top) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->adjustSize();
    // Unlike placeOnPage, no page origin is taken off: the position is in the parent's own
    // coordinates, as for controls inside a frame.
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
    // Every box starts on; the stored state replaces it in the load step when it can be read.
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
    // Showing as many rows as there are entries opens the list without a scroll bar.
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
    // Keeps the button from becoming the default when it takes focus, so Enter does not press it.
    button->setAutoDefault(false);
    button->setGeometry(place);
    return button;
}
} // namespace

PreferencesWindow::PreferencesWindow(QObject *parent) : Form(parent) {}

QComboBox *PreferencesWindow::meterColourList() {
    // Called for its effect: per forgetControls, the window is made here when it does not exist,
    // so the pointer returned is set.
    window();
    return m_meterColourList;
}

QComboBox *PreferencesWindow::clockColourList() {
    window();
    return m_clockColourList;
}

QCheckBox *PreferencesWindow::stayOnTopBox() {
    window();
    return m_stayOnTopBox;
}

QCheckBox *PreferencesWindow::titleGlowBox() {
    window();
    return m_titleGlowBox;
}

QCheckBox *PreferencesWindow::levelMeterBox() {
    window();
    return m_levelMeterBox;
}

bool PreferencesWindow::titleGlowOn() {
    // A grayed box counts as off, like an unchecked one.
    return titleGlowBox()->checkState() == Qt::Checked;
}

bool PreferencesWindow::levelMeterOn() {
    return levelMeterBox()->checkState() == Qt::Checked;
}

bool PreferencesWindow::stayOnTop() {
    return stayOnTopBox()->checkState() == Qt::Checked;
}

QLineEdit *PreferencesWindow::meterStepField() {
    window();
    return m_meterStepField;
}

SSTab *PreferencesWindow::tabs() {
    window();
    return m_tabs;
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
    // A tool window with only a title and a close button, fixed in size.
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window->setWindowTitle(QStringLiteral("Pelmira Preferences"));
    window->setFixedSize(twipsToPixels(WindowWidthTwips), twipsToPixels(WindowHeightTwips));
    QFont font(QStringLiteral("Verdana"));
    // The second family is used where the first is not installed.
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(WindowFontPoints);
    window->setFont(font);

    // The tab control fills the whole window, and pages are placed below its two caption rows.
    m_tabs = new SSTab(TabsPerRow, twipsToPixels(TabHeightTwips), window);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->setGeometry(window->rect());
    QWidget *jorvane = m_tabs->addTab(QStringLiteral("Jorvane"));
    QWidget *preferences = m_tabs->addTab(QStringLiteral("Preferences"));
    QWidget *relatedLinks = m_tabs->addTab(QStringLiteral("Related Links"));
    QWidget *updateInfo = m_tabs->addTab(QStringLiteral("Update Info"));
    QWidget *harbex = m_tabs->addTab(QStringLiteral("Harbex"));
    // Any mouse movement reported by the tab surface restores the link colours that LinkLabel
    // changes on hover.
    connect(m_tabs, &SSTab::surfaceMouseMoved, this, &PreferencesWindow::restoreLinkColours);

    createJorvaneTab(jorvane);
    createPreferencesTab(preferences);
    createRelatedLinksTab(relatedLinks);
    createUpdateInfoTab(updateInfo);
    createHarbexTab(harbex);
    // The window opens on the preferences page, even though another page was added first.
    m_tabs->setTab(PreferencesTab);
}

void PreferencesWindow::createJorvaneTab(QWidget *page) {
    // The intro keeps the window's text colour; only the three hints below take the link colour.
    const QColor help = LinkLabel::linkColor();
    addWrappedLabel(QStringLiteral("helpIntro"),
                    QStringLiteral("Here is a little help so you can get things going!"), page,
                    twipsRect(240, 840, 6720, 255).translated(-m_tabs->pageOrigin()));
    QLabel *shadeHint = addWrappedLabel(
        QStringLiteral("shadeHint"),
        QStringLiteral(
            "Double-Click on the Title Bar ( Wv Jorvane vW ) To Launch WindowShade Mode.."),
        page, twipsRect(240, 1200, 6720, 255).translated(-m_tabs->pageOrigin()));
    QLabel *trayHint = addWrappedLabel(
        QStringLiteral("trayHint"),
        QStringLiteral(
            "Hit he ( - ) in the top right-hand corner of Jorvane to Minimize it to the "
            "SystemTray.  This will HIDE the Jorvane while you're working and Listening!  "
            "Double Click on the MP3 ICON in the SystemTray to unhide the Jorvane program!"),
        page, twipsRect(240, 1560, 6720, 855).translated(-m_tabs->pageOrigin()));
    QLabel *associationHint = addWrappedLabel(
        QStringLiteral("associationHint"),
        QStringLiteral("Once you Run Jorvane, all your MP3 files will be associated with it "
                       "now, just double-click on ANY MP3 in the Windows Explorer, and it will "
                       "automatically launch Jorvane, and Play the file you selected!"),
        page, twipsRect(240, 2400, 6720, 855).translated(-m_tabs->pageOrigin()));
    for (QLabel *label : {shadeHint, trayHint, associationHint})
        setTextColor(label, help);

    auto *separator = new QFrame(page);
    separator->setObjectName(QStringLiteral("helpSeparator"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    placeOnPage(separator, m_tabs, 240, 3480, 6720, 30);

    // An empty target gives a coloured, underlined caption with no cursor, tooltip or click
    // action.
    addLink(QStringLiteral("jorvaneTabHomeLink"), HomePage, page, 240, 3720, QString());
}

void PreferencesWindow::createPreferencesTab(QWidget *page) {
    const QColor captionColor = LinkLabel::linkColor();

    CaptionFrame *generalFrame = addFrame(QStringLiteral("generalSettingsFrame"),
                                          QStringLiteral("General Settings..."), page);
    // The frame is placed in tab-control coordinates, while its children below use the frame's own
    // coordinates and need no translation.
    placeOnPage(generalFrame, m_tabs, 240, 840, 3135, 2055);
    m_stayOnTopBox = addCheckBox(QStringLiteral("stayOnTopBox"), QStringLiteral("Stay on Top"),
                                 generalFrame, twipsRect(240, 240, 2175, 255));
    m_titleGlowBox =
        addCheckBox(QStringLiteral("titleGlowBox"), QStringLiteral("Mp3 File Tag Flashing"),
                    generalFrame, twipsRect(240, 600, 2415, 255));
    m_levelMeterBox =
        addCheckBox(QStringLiteral("levelMeterBox"), QStringLiteral("VU Output Meter On/Off"),
                    generalFrame, twipsRect(240, 960, 2415, 255));
    // This caption takes the link colour at once, while the step caption below gets it only from
    // restoreLinkColours.
    setTextColor(addLabel(QStringLiteral("clockColourCaption"), QStringLiteral("Clock Color"),
                          generalFrame, 240, 1320),
                 captionColor);
    m_clockColourList = addColorList(QStringLiteral("clockColourList"), generalFrame,
                                     twipsRect(240, 1560, 2655, 315));

    CaptionFrame *meterFrame = addFrame(QStringLiteral("meterSettingsFrame"),
                                        QStringLiteral("VU Meter Settings..."), page);
    placeOnPage(meterFrame, m_tabs, 240, 3000, 3135, 1695);
    setTextColor(addLabel(QStringLiteral("meterColourCaption"), QStringLiteral("Meter Color"),
                          meterFrame, 240, 240),
                 captionColor);
    m_meterColourList =
        addColorList(QStringLiteral("meterColourList"), meterFrame, twipsRect(240, 480, 2655, 315));
    m_meterStepCaption =
        addLabel(QStringLiteral("meterStepCaption"),
                 QStringLiteral("Update Interval (Default = 30)"), meterFrame, 240, 960);
    // Shows the default until the load step puts the stored step in.
    m_meterStepField = new QLineEdit(DefaultMeterStep, meterFrame);
    m_meterStepField->setObjectName(QStringLiteral("meterStepField"));
    m_meterStepField->setGeometry(twipsRect(240, 1200, 735, 285));
    // Every change of the text, whether typed or set from the store, is passed to the target.
    connect(m_meterStepField, &QLineEdit::textChanged, this, &PreferencesWindow::tellMeterStep);

    CaptionFrame *registerFrame = addFrame(QStringLiteral("registerFiletypesFrame"),
                                           QStringLiteral("Register Filetypes"), page);
    placeOnPage(registerFrame, m_tabs, 3480, 840, 3375, 2055);
    addWrappedLabel(QStringLiteral("registerNote"),
                    QStringLiteral("Jorvane 2000 is automatically set to register MP3 filetypes "
                                   "with itself.  If for some reason you are having trouble "
                                   "registering them, please click the button below."),
                    registerFrame, twipsRect(120, 240, 3135, 1215));
    QPushButton *registerButton =
        addButton(QStringLiteral("registerMp3Button"), QStringLiteral("Register MP3's"),
                  registerFrame, twipsRect(1680, 1440, 1575, 375));
    // Only the signal is emitted; the window's owner does the registering.
    connect(registerButton, &QPushButton::clicked, this, &PreferencesWindow::registerMp3Requested);

    addWrappedLabel(QStringLiteral("restartNote"),
                    QStringLiteral("You must restart Jorvane to enabled some changes."), page,
                    twipsRect(3480, 3120, 3375, 495).translated(-m_tabs->pageOrigin()));

    QPushButton *apply =
        addButton(QStringLiteral("applyButton"), QStringLiteral("Apply"), page, QRect());
    placeOnPage(apply, m_tabs, 3960, 4800, 1455, 375);
    // Apply writes every setting and passes the colours on, but switches nothing off.
    connect(apply, &QPushButton::clicked, this, &PreferencesWindow::applySettings);
    QPushButton *exitMenu =
        addButton(QStringLiteral("exitMenuButton"), QStringLiteral("Exit Menu"), page, QRect());
    placeOnPage(exitMenu, m_tabs, 5520, 4800, 1335, 375);
    // Exit Menu runs closePreferences, which passes colours and switch-offs to the target before
    // unloading; the Exit buttons of the other pages connect to Unload directly.
    connect(exitMenu, &QPushButton::clicked, this, &PreferencesWindow::closePreferences);

    addLink(QStringLiteral("preferencesTabHomeLink"), HomePage, page, 240, 4800, HomePage);
}

void PreferencesWindow::createRelatedLinksTab(QWidget *page) {
    addLink(QStringLiteral("makerSiteLink"), MakerName + QStringLiteral("'s Web Site"), page, 240,
            960, HomePage);
    addLink(QStringLiteral("jorvaneHomeLink"), QStringLiteral("Jorvane's Home Page"), page, 240,
            1320, HomePage);
    addLink(QStringLiteral("advertisingLink"), QStringLiteral("Advertising Information"), page, 240,
            1680, HomePage + QStringLiteral("advertising/"));
    addLink(QStringLiteral("contactLink"), QStringLiteral("Contact Us ..."), page, 240, 2040,
            HomePage + QStringLiteral("contact/"));
    addLink(QStringLiteral("supportMailLink"), SupportMail, page, 240, 2400,
            QStringLiteral("mailto:") + SupportMail);
    addLink(QStringLiteral("updateMailCentreLink"),
            QStringLiteral("Update Information Email Center"), page, 240, 2760,
            QStringLiteral("mailto:") + UpdatesMail);
    addLink(QStringLiteral("updatesMailLink"), UpdatesMail, page, 240, 3120,
            QStringLiteral("mailto:") + UpdatesMail);
    addExitButton(QStringLiteral("relatedLinksExitButton"), page);
}

void PreferencesWindow::createUpdateInfoTab(QWidget *page) {
    // Its text is set by onLoad from versionLine.
    m_versionLabel = new QLabel(page);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    QFont bold = m_versionLabel->font();
    bold.setBold(true);
    m_versionLabel->setFont(bold);
    placeOnPage(m_versionLabel, m_tabs, 240, 840, 6615, 255);

    auto *releaseNotes = new QPlainTextEdit(ReleaseNotes, page);
    releaseNotes->setObjectName(QStringLiteral("releaseNotes"));
    releaseNotes->setReadOnly(true);
    releaseNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    placeOnPage(releaseNotes, m_tabs, 240, 1200, 6615, 3015);

    m_supportLine =
        new QLabel(QStringLiteral("Questions, bugs or ideas? Write to ") + SupportMail, page);
    m_supportLine->setObjectName(QStringLiteral("supportLine"));
    placeOnPage(m_supportLine, m_tabs, 240, 4320, 6615, 255);

    addExitButton(QStringLiteral("updateInfoExitButton"), page);
}

void PreferencesWindow::createHarbexTab(QWidget *page) {
    addWrappedLabel(QStringLiteral("makerMessage"), MakerMessage, page,
                    twipsRect(240, 960, 6615, 2775).translated(-m_tabs->pageOrigin()));
    addLink(QStringLiteral("harbexTabHomeLink"), HomePage, page, 240, 3600, QString());
    addExitButton(QStringLiteral("harbexExitButton"), page);
}

LinkLabel *PreferencesWindow::addLink(const QString &name, const QString &caption, QWidget *page,
                                      int left, int top, const QString &target) {
    auto *link = new LinkLabel(caption, page);
    link->setObjectName(name);
    link->adjustSize();
    // A zero-sized twips rectangle converts only the corner, and the page origin is taken off as
    // in placeOnPage.
    link->move(twipsRect(left, top, 0, 0).topLeft() - m_tabs->pageOrigin());
    // Only a link with a target gets the hand cursor, the target as its tooltip and a click
    // action; the lambda holds its own copy of target.
    if (!target.isEmpty()) {
        link->setCursor(Qt::PointingHandCursor);
        link->setToolTip(target);
        connect(link, &LinkLabel::clicked, this, [target] { OpenUrl(target); });
    }
    // Every link is kept, including ones without a target, so restoreLinkColours reaches all of
    // them.
    m_links.append(link);
    return link;
}

QPushButton *PreferencesWindow::addExitButton(const QString &name, QWidget *page) {
    QPushButton *button = addButton(name, QStringLiteral("Exit"), page, QRect());
    placeOnPage(button, m_tabs, 5520, 4800, 1335, 375);
    connect(button, &QPushButton::clicked, this, &PreferencesWindow::Unload);
    return button;
}

void PreferencesWindow::forgetControls() {
    // Cleared so that no pointer outlives its window; the accessors make the window again before
    // any of them is read.
    m_tabs = nullptr;
    m_meterColourList = m_clockColourList = nullptr;
    m_stayOnTopBox = m_titleGlowBox = m_levelMeterBox = nullptr;
    m_meterStepField = nullptr;
    m_meterStepCaption = m_supportLine = m_versionLabel = nullptr;
    // Clearing the list keeps restoreLinkColours from reaching labels of the old window.
    m_links.clear();
    // The next reading of the step makes the window afresh, and its load step fills the
    // field from the store.
    tellMeterStep(readStoredSettings().meterStep.value_or(DefaultMeterStep));
}

void PreferencesWindow::onLoad() {
    m_versionLabel->setText(versionLine());
    MakeTopmost(window());
    // Both lists start on Default, so a load that stops before reaching them leaves that choice.
    m_meterColourList->setCurrentIndex(0);
    m_clockColourList->setCurrentIndex(0);
    loadStoredSettings();
}

bool PreferencesWindow::loadStoredSettings() {
    const StoredSettings stored = readStoredSettings();
    setListIndex(meterColourList(), stored.meterColourIndex);
    setListIndex(clockColourList(), stored.clockColourIndex);
    setCheckValue(stayOnTopBox(), stored.stayOnTop);
    setCheckValue(titleGlowBox(), stored.titleGlow);
    setCheckValue(levelMeterBox(), stored.levelMeter);
    // Without a stored step the field keeps its text, which on a fresh window is the default.
    if (stored.meterStep)
        meterStepField()->setText(*stored.meterStep);
    // Setting the text tells the target only when the text changes; the target learns the
    // step here even when it does not.
    tellMeterStep(meterStepField()->text());
    // True only when all six values were read and fitted, since the step is read last.
    return stored.meterStep.has_value();
}

void PreferencesWindow::applyColorSettings() {
    // currentIndex is -1 when nothing is selected, which gives no colour, and that side of the
    // target is then left unchanged.
    const std::optional<QColor> clock = clockColor(clockColourList()->currentIndex());
    const std::optional<QColor> meter = meterColor(meterColourList()->currentIndex());
    if (!m_target)
        return;
    if (clock)
        m_target->setClockColor(*clock);
    if (meter)
        m_target->setMeterColor(*meter);
}

void PreferencesWindow::applySettings() {
    const QLatin1StringView path = SettingNames::MachineSettingsPath;
    // Boxes are written as 0, 1 or 2 and lists as the text of their index, the forms the load step
    // reads back.
    RegSetString(path, SettingNames::StayOnTopWriteName, checkValueText(stayOnTopBox()));
    RegSetString(path, SettingNames::TitleGlowValue, checkValueText(titleGlowBox()));
    RegSetString(path, SettingNames::LevelMeterValue, checkValueText(levelMeterBox()));
    RegSetString(path, SettingNames::ClockColourValue,
                 QString::number(clockColourList()->currentIndex()));
    RegSetString(path, SettingNames::MeterColourValue,
                 QString::number(meterColourList()->currentIndex()));
    RegSetString(path, SettingNames::MeterStepValue, meterStepField()->text());
    // Colours go to the target only after all six values are written.
    applyColorSettings();
}

void PreferencesWindow::closePreferences() {
    applyColorSettings();
    // Grayed counts as off here too; the target is only ever told to stop, never to start.
    if (m_target && titleGlowBox()->checkState() != Qt::Checked)
        m_target->stopTitleGlow();
    if (m_target && levelMeterBox()->checkState() != Qt::Checked)
        m_target->stopLevelMeter();
    // Inside the window's own close handling the window is closing already.
    if (!m_unloading)
        Unload();
}

void PreferencesWindow::onCloseRequest(bool &cancel) {
    // The close is never cancelled; the flag only keeps closePreferences from unloading a window
    // that is already closing.
    Q_UNUSED(cancel);
    m_unloading = true;
    closePreferences();
    m_unloading = false;
}

void PreferencesWindow::restoreLinkColours() {
    const QColor color = LinkLabel::linkColor();
    for (LinkLabel *link : std::as_const(m_links))
        link->setTextColor(color);
    // The step caption and the support line are not links, but they take the link colour from the
    // first time this runs.
    setTextColor(m_meterStepCaption, color);
    setTextColor(m_supportLine, color);
}

void PreferencesWindow::tellMeterStep(const QString &stepText) {
    // With no target set the step goes nowhere; the next load or close tells it again.
    if (m_target)
        m_target->setMeterStep(stepText);
}
