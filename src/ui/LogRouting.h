#pragma once

namespace tessivar {

// Sends Qt's messages, those of the program's own logging categories and
// Qt's, into the program's log (platform/Log.h), and lets through what its
// threshold shows: the filter rules of the categories follow TESSIVAR_LOG.
// Rules of QT_LOGGING_RULES and Qt's logging files still take precedence, as
// Qt defines. Qt's own categories never show debug messages unless those
// rules ask for them. The process entry calls it first thing.
void RouteQtLogging();

}  // namespace tessivar
