#pragma once

#include <QByteArray>
#include <QIcon>
#include <QMap>
#include <QString>

// The desktop's side of the MP3 association: a desktop entry "jorvane.desktop" in the
// user's applications folder ($XDG_DATA_HOME/applications) that runs the program with
// the opened file, the program's icon beside it in the user's icon theme folder, and
// that entry made the default for audio/mpeg in $XDG_CONFIG_HOME/mimeapps.list, every
// other line of which is kept; the folder's mimeinfo.cache is rebuilt so that GLib lists
// the entry among the applications for its types. When the program is installed, an
// entry of the same name lies in $XDG_DATA_DIRS/applications: the user's entry, which
// hides it, is then a copy of it that names the program, and the installed icon theme
// serves the icon. Each file is replaced atomically and only when its content changes.
// User-interface thread only (it reads the application's icon).
namespace DesktopAssociation {

inline constexpr const char *DesktopId = "jorvane.desktop";
inline constexpr const char *MimeType = "audio/mpeg";

// The Exec value that runs program on the files opened with it (one or several, so that
// a file manager's "Open with" on many files starts one list): the program's path, quoted
// and escaped the way desktop entries want an argument (quotes only when the path holds a
// reserved character) and then a string value, followed by the files field code. A path with a
// percent sign is run through env, the only form launchers find it by. Empty when no
// form names the program (a path that is not UTF-8, or no env to run it).
QString execValue(const QString &program);

// The whole desktop entry; iconFile may be empty (no Icon key then). program must have
// an Exec value. Its TryExec key keeps the entry out of menus once program is gone.
QByteArray desktopEntry(const QString &program, const QString &iconFile);

// The installed entry with its Exec and TryExec keys naming program, in the place of
// the first of them; every other line stays as it was.
QByteArray entryFromInstalled(const QByteArray &installed, const QString &program);

// The mimeapps.list text with desktopId as the default for mimeType in the group
// [Default Applications]: an existing default for that type is replaced in place, else
// the key is added to the group, else the group is added at the end. Every other line
// stays as it was, line breaks included.
QByteArray withDefaultApplication(const QByteArray &mimeApps, const QByteArray &mimeType,
                                  const QByteArray &desktopId);

// The text of a folder's mimeinfo.cache for the desktop entries given by their ids
// (paths below the folder with '/' as '-'): for every MIME type in an entry's MimeType
// key, the ids that name it. Types and ids are sorted; hidden entries are left out.
// GLib takes a folder's applications for a type from this cache alone: an entry that
// it does not list is missing from "Registered applications".
QByteArray mimeCache(const QMap<QString, QByteArray> &entriesById);

QString desktopEntryPath();
// The cache of the user's applications folder, rebuilt from its entries after ours.
QString mimeCachePath();
// The first jorvane.desktop below $XDG_DATA_DIRS/applications, or empty when none is.
QString installedEntryPath();
QString iconPath();
QString mimeAppsPath();

// Writes the icon (rendered from the icon given, when it is not null and no entry is
// installed), the desktop entry, the user's MIME cache and the default; nothing when the
// program has no Exec value. Failures are silent; the answer says whether all was written.
bool install(const QString &program, const QIcon &icon);

} // namespace DesktopAssociation
