#pragma once

#include <array>
#include <string_view>

namespace tessivar {

// The files of an update, all in the application folder. Each name is written
// and looked up in this one spelling; a lookup also finds another spelling
// that an earlier program left (platform::FindFileAnyCase). They sit here,
// with the checks of every name a server gives (IsProgramFileName), so that no
// downloaded file can land on one of them.
inline constexpr char kUpdaterFile[] = "update.exe";  // the program the hand-over runs
inline constexpr char kUpdaterDownload[] = "update.ex~";
inline constexpr char kNewProgramFile[] = "korrin.new";  // waits for the hand-over
inline constexpr char kNewProgramDownload[] = "korrin.etd";

// The settings file.
inline constexpr char kSettingsFile[] = "korrin.xn";
// The message state file is the executable's name followed by this.
inline constexpr char kMessageStateSuffix[] = ".xn";
// The copy of the executable an update leaves: its name followed by this.
inline constexpr char kOldProgramSuffix[] = ".old";

// Files the toolkit reads from the executable's folder at start: one planted
// there can point its plug-in search at another folder, or at none.
inline constexpr std::array<std::string_view, 2> kToolkitConfigFiles = {"qt.conf", "qt6.conf"};

}  // namespace tessivar
