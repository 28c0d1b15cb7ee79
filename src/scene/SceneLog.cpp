/*
 * Defines the logging category for the scene's messages.
 */
#include "scene/SceneLog.h"

namespace tessivar {

Q_LOGGING_CATEGORY(lcScene, "tessivar.scene")

}  // namespace tessivar
