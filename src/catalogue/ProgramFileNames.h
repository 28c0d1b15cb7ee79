#pragma once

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

}  // namespace tessivar
