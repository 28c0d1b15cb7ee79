#pragma once

namespace tessivar {

// Sends Qt's messages, those of the program's own logging categories and
// Qt's, into the program's log (platform/Log.h), and lets through what its
// threshold shows: the filter rules of the categories follow TESSIVAR_LOG.
// The Qt-free code's messages (platform/LogCategories.h) pass the same rules,
// each name a logging category of its own. Rules of QT_LOGGING_RULES and Qt's
// logging files still take precedence, as Qt defines, so
// QT_LOGGING_RULES="tessivar.thread.debug=true" shows every worker's start and
// end whatever TESSIVAR_LOG says. Qt's own categories never show debug
// messages unless those rules ask for them. The process entry calls it first
// thing.
void RouteQtLogging();

}  // namespace tessivar
