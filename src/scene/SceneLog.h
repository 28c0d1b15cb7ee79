#pragma once

#include <QLoggingCategory>

// The scene's messages in the program's log.
Q_DECLARE_LOGGING_CATEGORY(lcScene)
