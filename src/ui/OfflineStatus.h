#pragma once

#include <QStringView>

namespace tessivar {

// What the status bar says while the content server cannot be reached.
// No directory file at all: the window tries again until one arrives.
inline constexpr QStringView kRetryingContentServer = u"无法连接服务器，正在重试…";
// The directory file of an earlier run is in use.
inline constexpr QStringView kShowingEarlierContent = u"无法连接服务器，显示的是上次保存的内容";

}  // namespace tessivar
