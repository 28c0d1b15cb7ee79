#pragma once

#include <QString>

namespace tessivar {

// The file dialogs' filters are designed as "description|patterns" pairs
// ("All (*.jpg)|*.jpg;*.jpeg", several joined with "|"). The toolkit reads the
// patterns from the last parenthesised part of each filter instead, so each
// pair becomes "description (patterns)", patterns separated by spaces, pairs
// joined with ";;". The description stays whole as the visible text; a
// description left without patterns is dropped.
QString ToolkitFileFilter(const QString& designed);

}  // namespace tessivar
