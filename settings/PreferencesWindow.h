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
class QPlainTextEdit;
class QPushButton;
class SSTab;

// The preferences window. Its six settings controls are the live settings of the whole
// program: every reader asks them, and reading one creates the window, hidden, whose
// load step fills them from the store. A check box is checked when its state is
// Qt::Checked (value 1); a stored 2 shows as Qt::PartiallyChecked, which is not checked.
//
// The window colours the player's clock and meter and stops its glow and meter timers
// through the PreferencesTarget it is given; without one those steps do nothing.
// Controls carry their designed names as object names. User-interface thread only.
class PreferencesWindow : public Form {
    Q_OBJECT
public:
    // Tab indexes of SSTab1, in caption order.
    enum TabIndex { JorvaneTab, PreferencesTab, RelatedLinksTab, UpdateInfoTab, HarbexTab };

    explicit PreferencesWindow(QObject *parent = nullptr);

    void setTarget(PreferencesTarget *target) { m_target = target; }

    QComboBox *Combo1();
    QComboBox *Combo2();
    QCheckBox *OnTop();
    QCheckBox *Flash();
    QCheckBox *VU();
    QLineEdit *Int2();

    // The settings as the player asks them; each reads its control, which creates the
    // window, hidden, when it is not there.
    bool titleGlowOn();
    bool levelMeterOn();
    bool stayOnTop();
    SSTab *SSTab1();

    // Reads the six stored settings into their controls, in the order of the load step,
    // and stops at the first that fails. Returns false when a read failed.
    bool loadStoredSettings();

    // Colours the player's clock from Combo2 and its meter from Combo1.
    void ApplyColorSettings();
    // Writes the six settings to the store, then colours the player.
    void Apply();
    // Colours the player, stops its glow and meter when they are switched off here, and
    // closes the window. Nothing is written to the store.
    void ClosePreferences();

    static QString versionLine();
    static QString homePage();

signals:
    // "Register MP3's" was clicked.
    void registerMp3Requested();

protected:
    void createControls(FormWindow *window) override;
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
    void SSTab1_MouseMove();

    PreferencesTarget *m_target = nullptr;
    bool m_unloading = false;

    SSTab *m_sstab1 = nullptr;
    QComboBox *m_combo1 = nullptr;
    QComboBox *m_combo2 = nullptr;
    QCheckBox *m_onTop = nullptr;
    QCheckBox *m_flash = nullptr;
    QCheckBox *m_vu = nullptr;
    QLineEdit *m_int2 = nullptr;
    QLabel *m_label20 = nullptr;
    QLabel *m_label22 = nullptr;
    QLabel *m_lblVersion = nullptr;
    QList<LinkLabel *> m_links;
};
