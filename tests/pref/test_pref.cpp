/*
 * Checks the preferences window against a settings store kept in a SQLite file, a fresh one for
 * each test. A PlayerFake set as the window's target logs every colour and stop it is told of and
 * keeps the last meter step text, so a test can compare what reached the player, and in which
 * order. Settings are put in with RegSetString before the window is made. They are read back
 * either through the window's controls, found by object name, or straight from the file's value
 * table.
 */
#include "platform/Registry.h"
#include "platform/SSTab.h"
#include "platform/SqliteDatabase.h"
#include "platform/SqliteStatement.h"
#include "platform/TabButton.h"
#include "platform/WindowServices.h"
#include "settings/ColorTable.h"
#include "settings/LinkLabel.h"
#include "settings/PreferencesTarget.h"
#include "settings/PreferencesWindow.h"
#include "settings/SettingsPaths.h"
#include "tests/support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <map>
#include <memory>
#include <optional>

namespace {
const QString Machine = QStringLiteral("HKEY_LOCAL_MACHINE");
// A text that no test stores; allSixWith treats it as leaving the setting out.
const QString Missing = QStringLiteral("<missing>");

using Stored = std::map<QString, QString>;

// Stands in for the player: records what the preferences did to it, in order.
class PlayerFake : public PreferencesTarget {
public:
    // Colours are logged by QColor::name, as #rrggbb, which is how the expected lists spell them.
    void setClockColor(const QColor &color) override { log << "clock " + color.name(); }
    void setMeterColor(const QColor &color) override { log << "meter " + color.name(); }
    void stopTitleGlow() override { log << QStringLiteral("title glow off"); }
    void stopLevelMeter() override { log << QStringLiteral("level meter off"); }
    // The step is kept as its latest text rather than logged, so log comparisons see only colours
    // and stops.
    void setMeterStep(const QString &stepText) override { meterStep = stepText; }
    QStringList log;
    QString meterStep;
};

// Six stored settings that all fit their controls.
Stored allSix() {
    return {{"MeterColor", "3"}, {"ClockColor", "8"}, {"OnTop", "0"},
            {"Flash", "1"},      {"VU", "0"},         {"UpdateInt", "45"}};
}

// allSix with one value changed, or left out when text is Missing.
Stored allSixWith(const QString &name, const QString &text) {
    Stored changed = allSix();
    if (text == Missing)
        changed.erase(name);
    else
        changed[name] = text;
    return changed;
}

void store(const Stored &values) {
    // std::map hands the names over in sorted order, so the file's row order after this says
    // nothing about the window's own write order.
    for (const auto &[name, text] : values)
        RegSetString(Machine, name, text);
}

// The values in the root of HKEY_LOCAL_MACHINE as the file holds them: name as written
// first, data, in the order they were first written.
QList<QPair<QString, QString>> storedValuesInOrder() {
    // With no file yet there is nothing stored; the tests that check nothing was written rely on
    // this.
    if (!QFileInfo::exists(registryStorePath()))
        return {};
    SqliteDatabase db(registryStorePath());
    // Only values directly under a top-level key of that name count, and ORDER BY rowid gives the
    // order in which rows were added.
    SqliteStatement values(db, "SELECT v.name, v.data FROM value v JOIN key k ON v.key = k.id "
                               "WHERE k.name = 'HKEY_LOCAL_MACHINE' AND k.parent IS NULL "
                               "ORDER BY v.rowid");
    QList<QPair<QString, QString>> result;
    while (values.step()) {
        QByteArray data = values.columnBlob(1);
        data.chop(1); // the terminator
        result.append({QString::fromUtf8(values.columnText(0)), QString::fromUtf8(data)});
    }
    return result;
}

// 0 maps to unchecked and 1 to checked; any other number, 2 in the tables, maps to partially
// checked, the grayed state.
Qt::CheckState state(int value) {
    return value == 0 ? Qt::Unchecked : value == 1 ? Qt::Checked : Qt::PartiallyChecked;
}

template <typename T> T *control(PreferencesWindow &pref, const char *name) {
    T *found = pref.window()->findChild<T *>(QLatin1String(name));
    // A missing object name stops the whole run and reports the name, instead of failing later on
    // a null pointer.
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Windows close by deleting themselves later; let that happen between steps.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

// Each slot with a _data partner runs once per row of the table that the partner builds.
class TestPref : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loading_data();
    void loading();
    void applyWritesInOrderUnderItsNames();
    void applyLeavesTheWindowAndTimers();
    void closing_data();
    void closing();
    void closingStopsWhatIsSwitchedOff_data();
    void closingStopsWhatIsSwitchedOff();
    void reopeningRereadsTheStore();
    void meterStepFollowsTheField();
    void closingTellsTheStepTheNextWindowReads_data();
    void closingTellsTheStepTheNextWindowReads();
    void window();
    void linkTargets_data();
    void linkTargets();
    void linkColours();
    void colorTables_data();
    void colorTables();
    void registerButton();

private:
    // Replaced in init; dropping the old QTemporaryDir removes the previous test's directory along
    // with its store.
    std::unique_ptr<QTemporaryDir> m_config;
    QStringList m_opened;
};

// Every test starts with an empty store of its own and records the addresses it opens.
void TestPref::init() {
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    m_opened.clear();
    // Opening an address only records it, so link tests can check targets without anything being
    // launched.
    setUrlOpenerForTesting([this](const QString &address) { m_opened << address; });
}

void TestPref::cleanup() {
    setUrlOpenerForTesting({});
    // The opener is cleared first, then pending deletions run, so no window from this test is left
    // when the next test sets up its store.
    settle();
}

void TestPref::loading_data() {
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<int>("meterColour");
    QTest::addColumn<int>("clockColour");
    QTest::addColumn<int>("stayOnTop");
    QTest::addColumn<int>("titleGlow");
    QTest::addColumn<int>("levelMeter");
    QTest::addColumn<QString>("meterStep");

    const Stored all = allSix();
    // The rows imply the load order MeterColor, ClockColor, OnTop, Flash, VU, UpdateInt. The first
    // value that does not fit, or a missing MeterColor, leaves that control and every later one at
    // its first-run default, while earlier controls keep their stored values. A missing UpdateInt
    // alone shows Error in the field instead.
    QTest::newRow("first run") << Stored{} << 0 << 0 << 1 << 1 << 1 << "30";
    QTest::newRow("all six") << all << 3 << 8 << 0 << 1 << 0 << "45";
    QTest::newRow("MeterColor missing loads nothing")
        << allSixWith("MeterColor", Missing) << 0 << 0 << 1 << 1 << 1 << "30";
    QTest::newRow("only UpdateInt missing")
        << allSixWith("UpdateInt", Missing) << 3 << 8 << 0 << 1 << 0 << "Error";
    // Gray is not a number, so loading stops at ClockColor. MeterColor keeps 3, the clock list
    // falls to 0, and OnTop, the two boxes and the step stay at 1, 1, 1 and 30.
    QTest::newRow("ClockColor no number")
        << allSixWith("ClockColor", "Gray") << 3 << 0 << 1 << 1 << 1 << "30";
    QTest::newRow("ClockColor empty")
        << allSixWith("ClockColor", "") << 3 << 0 << 1 << 1 << 1 << "30";
    // 9 lies past the colours at indices 0 to 8 and is refused like text. -2 below does the same
    // to MeterColor, while -1 is accepted as no selection.
    QTest::newRow("ClockColor index 9")
        << allSixWith("ClockColor", "9") << 3 << 0 << 1 << 1 << 1 << "30";
    QTest::newRow("MeterColor index -2")
        << allSixWith("MeterColor", "-2") << 0 << 0 << 1 << 1 << 1 << "30";
    QTest::newRow("MeterColor -1 is no selection")
        << allSixWith("MeterColor", "-1") << -1 << 8 << 0 << 1 << 0 << "45";
    // 65537 does not fit in 16 bits, so OnTop and everything after it stay at their defaults.
    QTest::newRow("OnTop beyond 16 bits")
        << allSixWith("OnTop", "65537") << 3 << 8 << 1 << 1 << 1 << "30";
    // 2 is accepted as the grayed state. 3 is refused, so VU and the step keep their defaults of 1
    // and 30.
    QTest::newRow("Flash grayed") << allSixWith("Flash", "2") << 3 << 8 << 0 << 2 << 0 << "45";
    QTest::newRow("Flash 3") << allSixWith("Flash", "3") << 3 << 8 << 0 << 1 << 1 << "30";
    // Blanks around a number are accepted, and UpdateInt is taken as text, so it is never refused.
    QTest::newRow("VU with blanks") << allSixWith("VU", "   0  ") << 3 << 8 << 0 << 1 << 0 << "45";
    QTest::newRow("UpdateInt as typed")
        << allSixWith("UpdateInt", "fast!") << 3 << 8 << 0 << 1 << 0 << "fast!";
}

// The load step also tells the player the step the field then holds.
void TestPref::loading() {
    QFETCH(Stored, stored);
    QFETCH(int, meterColour);
    QFETCH(int, clockColour);
    QFETCH(int, stayOnTop);
    QFETCH(int, titleGlow);
    QFETCH(int, levelMeter);
    QFETCH(QString, meterStep);
    store(stored);

    PlayerFake player;
    PreferencesWindow pref;
    pref.setTarget(&player);
    QCOMPARE(pref.meterColourList()->currentIndex(), meterColour);
    QCOMPARE(pref.clockColourList()->currentIndex(), clockColour);
    QCOMPARE(pref.stayOnTopBox()->checkState(), state(stayOnTop));
    QCOMPARE(pref.titleGlowBox()->checkState(), state(titleGlow));
    QCOMPARE(pref.levelMeterBox()->checkState(), state(levelMeter));
    QCOMPARE(pref.meterStepField()->text(), meterStep);
    QCOMPARE(player.meterStep, meterStep);
    // Loading shows nothing; the window stays hidden until Show.
    QVERIFY(!pref.window()->isVisible());
}

void TestPref::applyWritesInOrderUnderItsNames() {
    PreferencesWindow pref;
    // Only these controls are set. The title glow box keeps its default checked state and is
    // written as 1.
    pref.meterColourList()->setCurrentIndex(5);
    pref.clockColourList()->setCurrentIndex(-1);
    pref.stayOnTopBox()->setCheckState(Qt::Unchecked);
    pref.levelMeterBox()->setCheckState(Qt::PartiallyChecked);
    pref.meterStepField()->setText(QStringLiteral(" 1e3 "));
    pref.applySettings();

    // Apply writes in its own order, not the load order, and under the name Ontop; reading OnTop
    // back still finds that value despite the different case. ClockColor -1 is stored as it is,
    // and the step text keeps its blanks.
    const QList<QPair<QString, QString>> expected = {{"Ontop", "0"},      {"Flash", "1"},
                                                     {"VU", "2"},         {"ClockColor", "-1"},
                                                     {"MeterColor", "5"}, {"UpdateInt", " 1e3 "}};
    QCOMPARE(storedValuesInOrder(), expected);
    QCOMPARE(RegGetString(Machine, QStringLiteral("OnTop")), RegResult(QStringLiteral("0")));

    // A second Apply rewrites the same values; the next window reads them back.
    pref.clockColourList()->setCurrentIndex(4);
    pref.stayOnTopBox()->setCheckState(Qt::Checked);
    pref.applySettings();
    // After Unload and settle, the controls show what the store holds, here the values from the
    // second Apply.
    pref.Unload();
    settle();
    QCOMPARE(pref.meterColourList()->currentIndex(), 5);
    QCOMPARE(pref.clockColourList()->currentIndex(), 4);
    QCOMPARE(pref.stayOnTopBox()->checkState(), Qt::Checked);
    QCOMPARE(pref.levelMeterBox()->checkState(), Qt::PartiallyChecked);
    QCOMPARE(pref.meterStepField()->text(),
             QStringLiteral("1e3 ")); // leading blanks are lost in the store
    // Still six rows: the second Apply rewrote the existing values instead of adding new ones.
    QCOMPARE(storedValuesInOrder().size(), 6);
}

void TestPref::applyLeavesTheWindowAndTimers() {
    PlayerFake player;
    PreferencesWindow pref;
    pref.setTarget(&player);
    pref.Show();
    pref.meterColourList()->setCurrentIndex(7);
    pref.clockColourList()->setCurrentIndex(2);
    pref.titleGlowBox()->setChecked(false);
    pref.levelMeterBox()->setChecked(false);
    // Clock index 2 is #ff0000 and meter index 7 is #ffffff. Apply tells the player only these
    // two, clock first, and stops nothing, although both boxes are cleared.
    QTest::mouseClick(control<QPushButton>(pref, "applyButton"), Qt::LeftButton);
    QCOMPARE(player.log, QStringList({"clock #ff0000", "meter #ffffff"}));
    QVERIFY(pref.isLoaded());
    QVERIFY(pref.window()->isVisible());
}

void TestPref::closing_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("runs");
    // way is the object name of an exit button, or empty for the window's close box; runs is how
    // many times the closing sequence reaches the player, twice for the Exit Menu button.
    QTest::newRow("Exit Menu") << "exitMenuButton" << 2;
    QTest::newRow("close box") << "" << 1;
    QTest::newRow("Exit on Related Links") << "relatedLinksExitButton" << 1;
    QTest::newRow("Exit on Update Info") << "updateInfoExitButton" << 1;
    QTest::newRow("Exit on Harbex") << "harbexExitButton" << 1;
}

// Closing colours the player with the lists as they stand, applied or not, stops the glow
// when title flashing is off, and writes nothing.
void TestPref::closing() {
    QFETCH(QString, way);
    QFETCH(int, runs);
    PlayerFake player;
    PreferencesWindow pref;
    pref.setTarget(&player);
    pref.Show();
    pref.meterColourList()->setCurrentIndex(6);
    pref.clockColourList()->setCurrentIndex(3);
    pref.titleGlowBox()->setChecked(false);

    if (way.isEmpty()) {
        QVERIFY(pref.window()->close());
    } else {
        auto *button = control<QPushButton>(pref, way.toLatin1().constData());
        // The tab holding the button is made current first, so the click lands on a visible
        // button.
        pref.tabs()->setTab(pref.tabs()->indexOf(button));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Clock index 3 gives #ff8000 and meter index 6 gives #ff00ff. The glow is stopped because its
    // box was cleared; the level meter keeps its default and is not stopped.
    QStringList once = {"clock #ff8000", "meter #ff00ff", "title glow off"};
    QStringList expected;
    for (int i = 0; i < runs; ++i)
        expected << once;
    QCOMPARE(player.log, expected);
    QVERIFY(!pref.isLoaded());
    QVERIFY(storedValuesInOrder().isEmpty());
}

void TestPref::closingStopsWhatIsSwitchedOff_data() {
    QTest::addColumn<int>("titleGlow");
    QTest::addColumn<int>("levelMeter");
    QTest::addColumn<QStringList>("stops");
    QTest::newRow("both on") << 1 << 1 << QStringList();
    QTest::newRow("meter off") << 1 << 0 << QStringList{"level meter off"};
    QTest::newRow("both off") << 0 << 0 << QStringList{"title glow off", "level meter off"};
    // A grayed title box counts as off, so its glow is stopped.
    QTest::newRow("grayed is not on") << 2 << 1 << QStringList{"title glow off"};
}

void TestPref::closingStopsWhatIsSwitchedOff() {
    QFETCH(int, titleGlow);
    QFETCH(int, levelMeter);
    QFETCH(QStringList, stops);
    PlayerFake player;
    PreferencesWindow pref;
    pref.setTarget(&player);
    pref.titleGlowBox()->setCheckState(state(titleGlow));
    pref.levelMeterBox()->setCheckState(state(levelMeter));
    // The window is never shown; Unload alone runs the closing steps. With nothing stored, both
    // lists sit at index 0, which colours the clock #0000ff and the meter #00ff00, and the stops
    // follow in glow-then-meter order.
    pref.Unload();
    QCOMPARE(player.log, QStringList({"clock #0000ff", "meter #00ff00"}) + stops);
}

// Changes that were not applied are gone once the window is made again, and it opens on
// the Preferences tab whichever tab it was closed on.
void TestPref::reopeningRereadsTheStore() {
    store({{"MeterColor", "2"}, {"ClockColor", "1"}, {"OnTop", "1"}, {"Flash", "0"}});
    PlayerFake player;
    PreferencesWindow pref;
    pref.setTarget(&player);
    pref.Show();
    pref.meterColourList()->setCurrentIndex(8);
    pref.titleGlowBox()->setChecked(true);
    pref.tabs()->setTab(PreferencesWindow::UpdateInfoTab);
    QTest::mouseClick(control<QPushButton>(pref, "updateInfoExitButton"), Qt::LeftButton);
    settle();
    // The clock gets #0000ff from its stored index 1, but the meter gets #c0c0c0 from the
    // unapplied 8. No glow stop is logged, because the box was checked when the window closed.
    QCOMPARE(player.log, QStringList({"clock #0000ff", "meter #c0c0c0"}));

    // Once the deletions have run, the controls read the store again: Flash 0 clears the box and
    // MeterColor returns to 2.
    QCOMPARE(pref.titleGlowBox()->checkState(), Qt::Unchecked);
    QVERIFY(!pref.window()->isVisible());
    QCOMPARE(pref.meterColourList()->currentIndex(), 2);
    pref.Show();
    QCOMPARE(pref.tabs()->Tab(), int(PreferencesWindow::PreferencesTab));
}

// Every change of the field's text reaches the player as it happens, typed or set.
void TestPref::meterStepFollowsTheField() {
    PlayerFake player;
    PreferencesWindow pref;
    pref.setTarget(&player);
    pref.Show();
    QLineEdit *field = pref.meterStepField();
    field->selectAll();
    // selectAll makes the first typed character replace the starting text, so the player sees 1
    // and then 12; two backspaces leave the text empty.
    QTest::keyClicks(field, QStringLiteral("1"));
    QCOMPARE(player.meterStep, QStringLiteral("1"));
    QTest::keyClicks(field, QStringLiteral("2"));
    QCOMPARE(player.meterStep, QStringLiteral("12"));
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(player.meterStep, QString());
    field->setText(QStringLiteral(" x "));
    QCOMPARE(player.meterStep, QStringLiteral(" x "));
}

void TestPref::closingTellsTheStepTheNextWindowReads_data() {
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("told");
    QTest::newRow("stored step") << allSix() << false << "45";
    // Once applied, the typed 99 is in the store, and it is what closing reports.
    QTest::newRow("applied step") << allSix() << true << "99";
    QTest::newRow("step missing") << allSixWith("UpdateInt", Missing) << false << "Error";
    // The load step stops before the step, which keeps the field's first text.
    QTest::newRow("an earlier value unfit") << allSixWith("VU", "3") << false << "30";
    QTest::newRow("first run") << Stored{} << false << "30";
}

// An edit that was not applied dies with the window: closing tells the player the step the
// next reading of the field gets.
void TestPref::closingTellsTheStepTheNextWindowReads() {
    QFETCH(Stored, stored);
    QFETCH(bool, applied);
    QFETCH(QString, told);
    store(stored);
    PlayerFake player;
    PreferencesWindow pref;
    pref.setTarget(&player);
    pref.Show();
    pref.meterStepField()->setText(QStringLiteral("99"));
    if (applied)
        pref.applySettings();
    QCOMPARE(player.meterStep, QStringLiteral("99"));

    QVERIFY(pref.window()->close());
    // afterClosing is captured before the deletions run; once they have, the rebuilt field shows
    // exactly that text.
    const QString afterClosing = player.meterStep;
    QCOMPARE(afterClosing, told);
    settle();
    QCOMPARE(pref.meterStepField()->text(), afterClosing);
}

void TestPref::window() {
    PreferencesWindow pref;
    QWidget *window = pref.window();
    QCOMPARE(window->windowTitle(), QStringLiteral("Pelmira Preferences"));
    // The minimum and maximum sizes are equal, so the window cannot be resized.
    QCOMPARE(window->minimumSize(), QSize(480, 354));
    QCOMPARE(window->maximumSize(), QSize(480, 354));
    const Qt::WindowFlags flags = window->windowFlags();
    // A tool window with a close box and no minimise or maximise buttons, kept on top.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QCOMPARE(window->font().family(), QStringLiteral("Verdana"));
    QCOMPARE(window->font().pointSizeF(), 8.25);
    QCOMPARE(control<QLabel>(pref, "versionLabel")->text(), QStringLiteral("Version 1.40.45"));

    SSTab *tabs = pref.tabs();
    QCOMPARE(tabs->geometry(), window->rect());
    const QStringList captions = {"Jorvane", "Preferences", "Related Links", "Update Info",
                                  "Harbex"};
    QCOMPARE(tabs->count(), captions.size());
    for (int i = 0; i < tabs->count(); ++i) {
        QCOMPARE(tabs->tabCaption(i), captions.at(i));
        const QRect place = tabs->tabButton(i)->geometry();
        QCOMPARE(place.top(), (i / 3) * place.height());
        // Tab buttons stand three to a row: tab i sits in row i / 3 and column i % 3. With the tab
        // control 480 wide, tab 4 starts at left 1 * 480 / 3 = 160 and one button height down.
        QCOMPARE(place.left(), (i % 3) * tabs->width() / 3);
    }
    QCOMPARE(tabs->Tab(), int(PreferencesWindow::PreferencesTab));

    // Places are given in the tab control's coordinates, whatever the page's offset.
    auto *apply = control<QPushButton>(pref, "applyButton");
    QCOMPARE(QRect(apply->mapTo(tabs, QPoint(0, 0)), apply->size()), QRect(264, 320, 97, 25));
    auto *onTop = pref.stayOnTopBox();
    QCOMPARE(QRect(onTop->mapTo(tabs, QPoint(0, 0)), onTop->size()), QRect(32, 72, 145, 17));

    QTest::mouseClick(tabs->tabButton(PreferencesWindow::HarbexTab), Qt::LeftButton);
    QCOMPARE(tabs->Tab(), int(PreferencesWindow::HarbexTab));
    // Clicking the tab's button makes that tab current, and the home link found there lies on its
    // page.
    QCOMPARE(tabs->indexOf(control<QLabel>(pref, "harbexTabHomeLink")),
             int(PreferencesWindow::HarbexTab));
}

void TestPref::linkTargets_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("target");
    const QString home = QStringLiteral("http://www.harbex.example/");
    // label is a LinkLabel's object name, and target is the address a left-click must hand to the
    // opener; an empty target means the click opens nothing.
    QTest::newRow("makerSiteLink") << "makerSiteLink" << home;
    QTest::newRow("jorvaneHomeLink") << "jorvaneHomeLink" << home;
    QTest::newRow("advertisingLink") << "advertisingLink" << home + "advertising/";
    QTest::newRow("contactLink") << "contactLink" << home + "contact/";
    QTest::newRow("supportMailLink") << "supportMailLink"
                                     << "mailto:support@harbex.example";
    QTest::newRow("updateMailCentreLink") << "updateMailCentreLink"
                                          << "mailto:updates@harbex.example";
    QTest::newRow("updatesMailLink") << "updatesMailLink"
                                     << "mailto:updates@harbex.example";
    QTest::newRow("preferencesTabHomeLink") << "preferencesTabHomeLink" << home;
    QTest::newRow("jorvaneTabHomeLink") << "jorvaneTabHomeLink"
                                        << "";
    QTest::newRow("harbexTabHomeLink") << "harbexTabHomeLink"
                                       << "";
}

void TestPref::linkTargets() {
    QFETCH(QString, label);
    QFETCH(QString, target);
    PreferencesWindow pref;
    pref.Show();
    auto *link = control<LinkLabel>(pref, label.toLatin1().constData());
    // The link's tab is made current so the link is visible and can take the click.
    pref.tabs()->setTab(pref.tabs()->indexOf(link));
    QVERIFY(link->isVisible());

    // A right-click opens nothing; only a left-click passes the target, if there is one, to the
    // opener.
    QTest::mouseClick(link, Qt::RightButton);
    QVERIFY(m_opened.isEmpty());
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(m_opened, target.isEmpty() ? QStringList() : QStringList{target});
}

// A link turns red under the mouse and stays so over other controls; the bare surface of
// the tab control (a page or a tab caption) turns the links, the step caption and the
// support line back to the link colour.
void TestPref::linkColours() {
    PreferencesWindow pref;
    pref.Show();
    const QColor link = colorFromBgr(0xC00000);
    const QColor red = colorFromBgr(0x0000FF);
    auto *homeLink = control<LinkLabel>(pref, "preferencesTabHomeLink");
    auto *stepCaption = control<QLabel>(pref, "meterStepCaption");
    auto *supportLine = control<QLabel>(pref, "supportLine");
    // The step caption's normal colour must differ from the link colour, or the checks below could
    // not tell when the caption takes the link colour.
    const QColor normal = stepCaption->palette().color(QPalette::WindowText);
    QVERIFY(normal != link);
    QCOMPARE(homeLink->textColor(), link);
    QCOMPARE(supportLine->palette().color(QPalette::WindowText), normal);

    QTest::mouseMove(homeLink, QPoint(5, 5));
    QCOMPARE(homeLink->textColor(), red);
    // Moving over a plain label and then over the field leaves the link red and the caption in its
    // normal colour.
    QTest::mouseMove(control<QLabel>(pref, "restartNote"), QPoint(5, 5));
    QTest::mouseMove(pref.meterStepField(), QPoint(5, 5));
    QCOMPARE(homeLink->textColor(), red);
    QCOMPARE(stepCaption->palette().color(QPalette::WindowText), normal);

    // Below the restart note, above Apply: bare page.
    SSTab *tabs = pref.tabs();
    QWidget *page = tabs->page(PreferencesWindow::PreferencesTab);
    // Point 300, 280 of the tab control, turned into page coordinates; childAt confirms that no
    // control is there, so the move reaches the page itself.
    const QPoint bare = page->mapFrom(tabs, QPoint(300, 280));
    QVERIFY(!page->childAt(bare));
    QTest::mouseMove(page, bare);
    QCOMPARE(homeLink->textColor(), link);
    QCOMPARE(stepCaption->palette().color(QPalette::WindowText), link);
    QCOMPARE(supportLine->palette().color(QPalette::WindowText), link);

    tabs->setTab(PreferencesWindow::RelatedLinksTab);
    auto *supportMail = control<LinkLabel>(pref, "supportMailLink");
    QTest::mouseMove(supportMail, QPoint(3, 3));
    QCOMPARE(supportMail->textColor(), red);
    // A tab button counts as bare surface too, so moving onto it returns the mail link to the link
    // colour.
    QTest::mouseMove(tabs->tabButton(PreferencesWindow::JorvaneTab), QPoint(10, 10));
    QCOMPARE(supportMail->textColor(), link);
}

void TestPref::colorTables_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("clock");
    QTest::addColumn<QColor>("meter");
    // Index 0 gives the clock and the meter different colours; every other row gives both the same
    // colour.
    QTest::newRow("Default") << 0 << QColor(0, 0, 255) << QColor(0, 255, 0);
    QTest::newRow("Blue") << 1 << QColor(0, 0, 255) << QColor(0, 0, 255);
    QTest::newRow("Red") << 2 << QColor(255, 0, 0) << QColor(255, 0, 0);
    QTest::newRow("Orange") << 3 << QColor(255, 128, 0) << QColor(255, 128, 0);
    QTest::newRow("Maroon") << 4 << QColor(192, 0, 0) << QColor(192, 0, 0);
    QTest::newRow("Yellow") << 5 << QColor(255, 255, 0) << QColor(255, 255, 0);
    QTest::newRow("Purple") << 6 << QColor(255, 0, 255) << QColor(255, 0, 255);
    QTest::newRow("White") << 7 << QColor(255, 255, 255) << QColor(255, 255, 255);
    QTest::newRow("Gray") << 8 << QColor(192, 192, 192) << QColor(192, 192, 192);
}

// Each list's index colours its own part of the player; no selection leaves it as it was.
void TestPref::colorTables() {
    QFETCH(int, index);
    QFETCH(QColor, clock);
    QFETCH(QColor, meter);
    PlayerFake player;
    PreferencesWindow pref;
    pref.setTarget(&player);
    // The list's entry text at this index must match the shared colorListEntries.
    QCOMPARE(pref.meterColourList()->itemText(index), colorListEntries().at(index));

    pref.clockColourList()->setCurrentIndex(index);
    pref.meterColourList()->setCurrentIndex(-1);
    pref.applyColorSettings();
    // Each call leaves one list at -1. The log holds exactly one clock line and one meter line,
    // which shows that -1 tells the player nothing.
    pref.clockColourList()->setCurrentIndex(-1);
    pref.meterColourList()->setCurrentIndex(index);
    pref.applyColorSettings();
    QCOMPARE(player.log, QStringList({"clock " + clock.name(), "meter " + meter.name()}));
}

void TestPref::registerButton() {
    PreferencesWindow pref;
    pref.Show();
    // The click raises registerMp3Requested once, the window stays loaded, and nothing is written
    // to the store.
    QSignalSpy requests(&pref, &PreferencesWindow::registerMp3Requested);
    QTest::mouseClick(control<QPushButton>(pref, "registerMp3Button"), Qt::LeftButton);
    QCOMPARE(requests.size(), 1);
    QVERIFY(pref.isLoaded());
    QVERIFY(storedValuesInOrder().isEmpty());
}

JORVANE_TEST_MAIN(TestPref)
#include "test_pref.moc"
