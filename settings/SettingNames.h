#pragma once

#include <QLatin1StringView>

// Where the program keeps what it stores in the registry store: key paths in the text form
// the routines of SettingsPaths take ("HIVE\sub\key"), key names below HKEY_CLASSES_ROOT
// and value names. Stores written by earlier runs hold exactly these texts, so they must
// not change; the store matches names without regard to case, but keeps the spelling of
// the write that created them.
namespace SettingNames {

// The preferences are values in the root of this hive.
inline constexpr QLatin1StringView MachineSettingsPath("HKEY_LOCAL_MACHINE");

// Index of the meter's and the clock's entry in the colour lists.
inline constexpr QLatin1StringView MeterColourValue("MeterColor");
inline constexpr QLatin1StringView ClockColourValue("ClockColor");
// The stay-on-top check value is read as "OnTop" and written as "Ontop"; the store matches
// value names without regard to case, so both name the same value.
inline constexpr QLatin1StringView StayOnTopReadName("OnTop");
inline constexpr QLatin1StringView StayOnTopWriteName("Ontop");
// Check values of the title glow and of the level meter.
inline constexpr QLatin1StringView TitleGlowValue("Flash");
inline constexpr QLatin1StringView LevelMeterValue("VU");
// The meter trace's step per figure, as typed.
inline constexpr QLatin1StringView MeterStepValue("UpdateInt");

// Each start records the running revision here.
inline constexpr QLatin1StringView
    StartupPath("HKEY_CURRENT_USER\\Software\\Jorvane 2000\\Startup");
inline constexpr QLatin1StringView VersionValue("Version");

// The Playlist Editor's place and size on the screen, "x,y,width,height" in pixels.
inline constexpr QLatin1StringView
    PlaylistWindowPath("HKEY_CURRENT_USER\\Software\\Jorvane 2000\\Playlist");
inline constexpr QLatin1StringView PlaylistWindowGeometryValue("Geometry");

// The MP3 association's keys below HKEY_CLASSES_ROOT: the file type, the extension that
// names it and, below the file type, the command that opens a file.
inline constexpr QLatin1StringView Mp3FileTypeKey("Mp3C");
inline constexpr QLatin1StringView Mp3ExtensionKey(".MP3");
inline constexpr QLatin1StringView OpenCommandSubKey("shell\\open\\command");

} // namespace SettingNames
