#include "app/Environment.h"

std::string AppFolder;
std::string CacheFolder = "/tessivarcache/";
const std::uint16_t ServerPort = 7539;
const std::int32_t AppVersion = 1010;
float SpeedFactor = 0.3f;
