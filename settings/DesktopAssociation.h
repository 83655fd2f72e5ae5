#pragma once

#include <QByteArray>
#include <QIcon>
#include <QString>

// The desktop's side of the MP3 association: a desktop entry "jorvane.desktop" in the
// user's applications folder ($XDG_DATA_HOME/applications) that runs the program with
// the opened file, the program's icon beside it in the user's icon theme folder, and
// that entry made the default for audio/mpeg in $XDG_CONFIG_HOME/mimeapps.list, every
// other line of which is kept. Each file is replaced atomically and only when its
// content changes. User-interface thread only (it reads the application's icon).
namespace DesktopAssociation {

inline constexpr const char *DesktopId = "jorvane.desktop";
inline constexpr const char *MimeType = "audio/mpeg";

// The Exec value that runs program on one file: the program's path, quoted and escaped
// the way desktop entries want an argument (quotes only when the path holds a reserved
// character) and then a string value, followed by the file field code. A path with a
// percent sign is run through env, the only form launchers find it by. Empty when no
// form names the program (a path that is not UTF-8, or no env to run it).
QString execValue(const QString &program);

// The whole desktop entry; iconFile may be empty (no Icon key then). program must have
// an Exec value.
QByteArray desktopEntry(const QString &program, const QString &iconFile);

// The mimeapps.list text with desktopId as the default for mimeType in the group
// [Default Applications]: an existing default for that type is replaced in place, else
// the key is added to the group, else the group is added at the end. Every other line
// stays as it was, line breaks included.
QByteArray withDefaultApplication(const QByteArray &mimeApps, const QByteArray &mimeType,
                                  const QByteArray &desktopId);

QString desktopEntryPath();
QString iconPath();
QString mimeAppsPath();

// Writes the icon (rendered from the icon given, when it is not null), the desktop
// entry and the default; nothing when the program has no Exec value. Failures are
// silent; the answer says whether all was written.
bool install(const QString &program, const QIcon &icon);

} // namespace DesktopAssociation
