#pragma once

#include "platform/Form.h"

#include <QList>
#include <QString>

class LinkLabel;
class PreferencesTarget;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SSTab;

// The preferences window. Its six settings controls are the live settings of the whole
// program: every reader asks them, and reading one creates the window, hidden, whose
// load step fills them from the store. A check box is checked when its state is
// Qt::Checked (value 1); a stored 2 shows as Qt::PartiallyChecked, which is not checked.
//
// The window colours the player's clock and meter, stops its glow and meter timers and
// tells it the meter step through the PreferencesTarget it is given; without one those
// steps do nothing. Each control's object name is the name of its accessor or, for
// controls without one, says what the control is. User-interface thread only.
class PreferencesWindow : public Form {
    Q_OBJECT
public:
    // Tab indexes of tabs(), in caption order.
    enum TabIndex { JorvaneTab, PreferencesTab, RelatedLinksTab, UpdateInfoTab, HarbexTab };

    explicit PreferencesWindow(QObject *parent = nullptr);

    void setTarget(PreferencesTarget *target) { m_target = target; }

    QComboBox *meterColourList();
    QComboBox *clockColourList();
    QCheckBox *stayOnTopBox();
    QCheckBox *titleGlowBox();
    QCheckBox *levelMeterBox();
    // The meter trace's step per figure, as typed.
    QLineEdit *meterStepField();

    // The settings as the player asks them; each reads its control, which creates the
    // window, hidden, when it is not there.
    bool titleGlowOn();
    bool levelMeterOn();
    bool stayOnTop();
    SSTab *tabs();

    // Reads the six stored settings into their controls, in the order of the load step,
    // and stops at the first that does not fit its control, then tells the target the
    // step field's text. Returns false when a read failed.
    bool loadStoredSettings();

    // Colours the player's clock and meter from their colour lists.
    void applyColorSettings();
    // Writes the six settings to the store, then colours the player.
    void applySettings();
    // Colours the player, stops its glow and meter when they are switched off here, and
    // closes the window. Nothing is written to the store.
    void closePreferences();

    static QString versionLine();
    static QString homePage();

signals:
    // "Register MP3's" was clicked.
    void registerMp3Requested();

protected:
    void createControls(FormWindow *window) override;
    // Also tells the target the step the next window would read from the store.
    void forgetControls() override;
    void onLoad() override;
    void onCloseRequest(bool &cancel) override;

private:
    void createJorvaneTab(QWidget *page);
    void createPreferencesTab(QWidget *page);
    void createRelatedLinksTab(QWidget *page);
    void createUpdateInfoTab(QWidget *page);
    void createHarbexTab(QWidget *page);
    LinkLabel *addLink(const QString &name, const QString &caption, QWidget *page, int left,
                       int top, const QString &target);
    QPushButton *addExitButton(const QString &name, QWidget *page);
    // The mouse over the bare tab control turns the links and the two captions that
    // follow them back to the link colour.
    void restoreLinkColours();
    void tellMeterStep(const QString &stepText);

    PreferencesTarget *m_target = nullptr;
    bool m_unloading = false;

    SSTab *m_tabs = nullptr;
    QComboBox *m_meterColourList = nullptr;
    QComboBox *m_clockColourList = nullptr;
    QCheckBox *m_stayOnTopBox = nullptr;
    QCheckBox *m_titleGlowBox = nullptr;
    QCheckBox *m_levelMeterBox = nullptr;
    QLineEdit *m_meterStepField = nullptr;
    QLabel *m_meterStepCaption = nullptr;
    QLabel *m_supportLine = nullptr;
    QLabel *m_versionLabel = nullptr;
    QList<LinkLabel *> m_links;
};
