/*
 * Gives the meter's skin picture one object name, and repaints only when the trace colour really
 * changes.
 */
#include "app/PeakVolBox.h"

PeakVolBox::PeakVolBox(QWidget *parent) : SkinPicture(QStringLiteral("picPeakVol"), parent) {
    setObjectName(QStringLiteral("picPeakVol"));
}

void PeakVolBox::setForeColor(const QColor &color) {
    if (color == m_foreColor)
        return;
    m_foreColor = color;
    update();
}
