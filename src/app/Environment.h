#pragma once

#include <cstdint>
#include <string>

// The process-wide values. Written only on the main thread before the first
// worker thread exists (InitEnvironment); read by every thread afterwards.
extern std::string AppFolder;    // folder of the executable, ending with "/"
extern std::string CacheFolder;  // where images and pictures are cached, ending with "/"
extern const std::string ServerHost;
extern const std::uint16_t ServerPort;
extern const std::int32_t AppVersion;
extern float SpeedFactor;  // seconds of every animated view change: 0, 0.3 or 0.4

// Sets AppFolder, CacheFolder and SpeedFactor. Always answers true.
bool InitEnvironment();

// The root of the fixed volume, other than the system volume, with the most
// whole GiB free; AppFolder when none has at least 1 GiB.
std::string ChooseCacheDrive();

// The processor's nominal clock in MHz, 0 when unknown.
std::int32_t ReadCpuMhz();

// The message server's IPv4 address in dotted form, "" when it has none.
std::string LookupServerAddress();

// The text after the last "/": "c.jpg" for "a/b/c.jpg", "" for "a/b/".
std::string UrlFileName(const std::string& url);
