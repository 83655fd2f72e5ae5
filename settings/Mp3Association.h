#pragma once

#include <QIcon>
#include <QString>

// Registers the player as the program that opens MP3 files, at every start and from
// the preferences' "Register MP3's" button, without asking and replacing any earlier
// association:
// - in the registry store, the default values of HKEY_CLASSES_ROOT\Mp3C ("Jorvane"),
//   HKEY_CLASSES_ROOT\.MP3 ("Mp3C") and HKEY_CLASSES_ROOT\Mp3C\shell\open\command
//   (appPath + "jorvane %1");
// - on the desktop, the desktop entry running appPath + "jorvane" with the file, made
//   the default for audio/mpeg (see DesktopAssociation), with icon (the player window's
//   icon; a null icon leaves the entry without one) as its icon unless an installed
//   entry gives one.
// appPath is the folder of the program with a trailing separator.
// Every failure is silent. User-interface thread only.
void RegisterMp3Association(const QString &appPath, const QIcon &icon);

// The name of the program's executable file in its folder.
inline constexpr const char *ExecutableName = "jorvane";
