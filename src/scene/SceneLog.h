#pragma once

#include <QLoggingCategory>

namespace tessivar {

// The scene's messages in the program's log.
Q_DECLARE_LOGGING_CATEGORY(lcScene)

}  // namespace tessivar
