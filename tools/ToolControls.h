#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class Form;
class QWidget;
class SkinPicture;

// Building blocks shared by the encoder, decoder and file-properties windows.
// User-interface thread only.
namespace ToolControls {

// A skin picture named `control`, painting ":/skin/<picture>.svg", placed in twips.
SkinPicture *addPicture(QWidget *parent, const QString &control, const QString &picture,
                        const QRect &twips, const QString &toolTip = QString(), bool shown = true);

// The face of the windows' text: DejaVu Sans at the size the twips layouts are made for.
QFont controlFont(bool bold);

// Puts a new window at the centre of its owner, or of the screen when it has none.
void centreOnOwner(QWidget *window, QWidget *owner);

// Escape pressed anywhere in form's window (its controls made by form->window()) closes
// it the way the window's Exit does, through form->Unload().
void closeOnEscape(Form *form, QWidget *window);

// Whether two paths name the same file, also through links or a relative spelling.
bool sameFile(const QString &a, const QString &b);

// The message shown when Begin is pressed before both files were chosen.
QString missingPathsMessage();
// The message shown when the output would overwrite the input.
QString sameFileMessage();

} // namespace ToolControls
