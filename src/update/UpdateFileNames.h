#pragma once

#include <string>

// The files of an update, all in the application folder. Each name is written
// and looked up in this one spelling; a lookup also finds another spelling
// that an earlier program left (platform::FindFileAnyCase).
inline constexpr char kUpdaterFile[] = "update.exe";  // the program the hand-over runs
inline constexpr char kUpdaterDownload[] = "update.ex~";
inline constexpr char kNewProgramFile[] = "korrin.new";  // waits for the hand-over
inline constexpr char kNewProgramDownload[] = "korrin.etd";

// True for the names of the files the program runs or keeps its state in,
// in any spelling: the executable itself, the update files above and the
// settings file. A picture the server names must never land on one of them.
bool IsProgramFileName(const std::string& name);
