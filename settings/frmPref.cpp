/*
 * Builds the preference window's six settings controls with their defaults and hands them out.
 * Each accessor calls window() before returning its pointer, so asking for any control first makes
 * the window and its controls; forgetControls nulls them all.
 */
#include "settings/frmPref.h"

#include "platform/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {
// Both colour combo boxes get these nine entries in this order, so an index means the same colour
// in either; index 0 is "Default".
const QStringList ColorEntries = {"Default", "Blue",   "Red",   "Orange", "Maroon",
                                  "Yellow",  "Purple", "White", "Gray"};
}

frmPref::frmPref(QObject *parent) : Form(parent) {}

QComboBox *frmPref::Combo1() {
    window();
    return m_combo1;
}

QComboBox *frmPref::Combo2() {
    window();
    return m_combo2;
}

QCheckBox *frmPref::OnTop() {
    window();
    return m_onTop;
}

QCheckBox *frmPref::Flash() {
    window();
    return m_flash;
}

QCheckBox *frmPref::VU() {
    window();
    return m_vu;
}

QLineEdit *frmPref::Int2() {
    window();
    return m_int2;
}

// On a 96 dpi screen the fixed size is 480 by 354 pixels. Every box starts checked and Int2 starts
// at "30".
void frmPref::createControls(FormWindow *window) {
    window->setWindowTitle(QStringLiteral("Pelmira Preferences"));
    window->setFixedSize(twipsToPixels(7200), twipsToPixels(5310));

    m_onTop = new QCheckBox(QStringLiteral("Stay on Top"), window);
    m_onTop->setChecked(true);
    m_flash = new QCheckBox(QStringLiteral("Mp3 File Tag Flashing"), window);
    m_flash->setChecked(true);
    m_vu = new QCheckBox(QStringLiteral("VU Output Meter On/Off"), window);
    m_vu->setChecked(true);
    m_combo2 = new QComboBox(window);
    m_combo2->addItems(ColorEntries);
    m_combo1 = new QComboBox(window);
    m_combo1->addItems(ColorEntries);
    m_int2 = new QLineEdit(QStringLiteral("30"), window);
}

void frmPref::forgetControls() {
    m_combo1 = m_combo2 = nullptr;
    m_onTop = m_flash = m_vu = nullptr;
    m_int2 = nullptr;
}
