#pragma once

#include <QLoggingCategory>

namespace tessivar {

// The window's messages in the program's log.
Q_DECLARE_LOGGING_CATEGORY(lcUi)

}  // namespace tessivar
