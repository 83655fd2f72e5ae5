#pragma once

#include "platform/Form.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// The preferences window. Its six settings controls are the live settings of the whole
// program: every reader asks them, and reading one creates the window, hidden, whose
// load step fills them from the store. User-interface thread only.
class frmPref : public Form {
    Q_OBJECT
public:
    explicit frmPref(QObject *parent = nullptr);

    QComboBox *Combo1();
    QComboBox *Combo2();
    QCheckBox *OnTop();
    QCheckBox *Flash();
    QCheckBox *VU();
    QLineEdit *Int2();

protected:
    void createControls(FormWindow *window) override;
    void forgetControls() override;

private:
    QComboBox *m_combo1 = nullptr;
    QComboBox *m_combo2 = nullptr;
    QCheckBox *m_onTop = nullptr;
    QCheckBox *m_flash = nullptr;
    QCheckBox *m_vu = nullptr;
    QLineEdit *m_int2 = nullptr;
};
