#pragma once

#include <QtGlobal>

namespace tessivar {

// What the status bar says while the content server cannot be reached, to be
// translated in the status bar's context.
// No directory file at all: the window tries again until one arrives.
inline constexpr char kRetryingContentServer[] =
    QT_TRANSLATE_NOOP("StatusBarPage", "无法连接服务器，正在重试…");
// The directory file of an earlier run is in use.
inline constexpr char kShowingEarlierContent[] =
    QT_TRANSLATE_NOOP("StatusBarPage", "无法连接服务器，显示的是上次保存的内容");

}  // namespace tessivar
