/*
 * Provides the helpers the tool windows share. They place skin pictures in twips, bind Escape to a
 * form's Unload, give the common text font and centre a window on its owner or on the primary
 * screen. sameFile is checked before a job starts and resolves links so that two spellings of one
 * file compare equal.
 */
#include "tools/ToolControls.h"

#include "platform/Form.h"
#include "platform/SkinPicture.h"
#include "platform/Twips.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

namespace ToolControls {

SkinPicture *addPicture(QWidget *parent, const QString &control, const QString &picture,
                        const QRect &twips, const QString &toolTip, bool shown) {
    auto *p = new SkinPicture(picture, parent);
    p->setObjectName(control);
    p->setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    if (!toolTip.isEmpty())
        p->setToolTip(toolTip);
    p->setShown(shown);
    return p;
}

// The shortcut is a child of window, so it goes with that window's controls. form is the
// connection's context, so the connection ends if form is destroyed first.
void closeOnEscape(Form *form, QWidget *window) {
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setObjectName(QStringLiteral("closeOnEscape"));
    QObject::connect(escape, &QShortcut::activated, form, &Form::Unload);
}

namespace {
// The text size, in points, that the twips layouts leave room for.
constexpr double ControlPoints = 8.25;
} // namespace

QFont controlFont(bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(ControlPoints);
    font.setBold(bold);
    return font;
}

// Example: an owner frame at (100,100) of 800x600 has centre (499,399), so a 200x100 window moves
// to (400,350).
void centreOnOwner(QWidget *window, QWidget *owner) {
    QRect area;
    if (owner)
        area = owner->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With no owner and no screen, or an empty area, the window stays where it is.
    if (area.isEmpty())
        return;
    QRect r(QPoint(0, 0), window->size());
    r.moveCenter(area.center());
    window->move(r.topLeft());
}

namespace {
// The path with links resolved as far as they exist: a file yet to be written is named
// by its folder's real path.
QString resolvedPath(const QString &path) {
    // For a file not yet written, only its folder's links are resolved and then the name is
    // appended. If the folder is missing too, the plain absolute path is returned with no link
    // resolution.
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}
} // namespace

bool sameFile(const QString &a, const QString &b) {
    return resolvedPath(a) == resolvedPath(b);
}

QString missingPathsMessage() {
    return QStringLiteral("Please choose an input file and an output file first.");
}

QString sameFileMessage() {
    return QStringLiteral("The output file must differ from the input file. Please choose "
                          "another output file.");
}

} // namespace ToolControls
