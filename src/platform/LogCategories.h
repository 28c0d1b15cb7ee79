#pragma once

#include <string_view>

namespace platform {

// The categories the Qt-free code logs under. Each is named "tessivar.<area>"
// like the Qt code's own logging categories (tessivar.ui, tessivar.scene,
// tessivar.main), so that TESSIVAR_LOG and Qt's logging rules
// (QT_LOGGING_RULES="tessivar.sync.debug=true") reach them all alike.

// The content workers (directory file, catalogues, preview images, pictures,
// the cache folder and its trim): what they do, and their start, end and
// failure.
inline constexpr std::string_view kSyncLog = "tessivar.sync";
// The traffic with servers: HTTP downloads and the message exchange (the
// message client's start and end too).
inline constexpr std::string_view kNetLog = "tessivar.net";
// Self-update: the directory file's update section, signatures, hand-over,
// and the update worker's start and end.
inline constexpr std::string_view kUpdateLog = "tessivar.update";
// The catalogue databases and the names they hold.
inline constexpr std::string_view kCatalogueLog = "tessivar.catalogue";
// The steps workers run on the main thread, and the start, end and failure
// of a worker of no area of its own.
inline constexpr std::string_view kThreadLog = "tessivar.thread";
// The log's own reports: a TESSIVAR_LOG that names no level, a log file that
// cannot be opened.
inline constexpr std::string_view kLoggingLog = "tessivar.log";

}  // namespace platform
