#include "scene/SceneLog.h"

Q_LOGGING_CATEGORY(lcScene, "scene")
