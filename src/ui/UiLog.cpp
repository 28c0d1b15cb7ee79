#include "ui/UiLog.h"

namespace tessivar {

Q_LOGGING_CATEGORY(lcUi, "tessivar.ui")

}  // namespace tessivar
