#pragma once

#include <cstdint>
#include <string>

namespace tessivar {

// The process-wide values. Written only on the main thread before the first
// worker thread exists (InitEnvironment); read by every thread afterwards.
extern std::string AppFolder;    // folder of the executable, ending with "/"
extern std::string CacheFolder;  // where images and pictures are cached, ending with "/"

struct UserFolders;
// Where the settings file and the message state live, and where the directory
// file, the catalogues and the first picture go, each ending with "/":
// AppFolder unless the program is installed (see UserFolders).
std::string ConfigFolder();
std::string DataFolder();
// False when installed: the package manager updates the program, so no
// program file is downloaded or handed over to.
bool SelfUpdate();
// The folders in use; portable until UseUserFolders says otherwise.
const UserFolders& CurrentUserFolders();
// The message server and the built-in address of the directory file are
// deployment settings: built in at compile time, overridden by the environment
// variables TESSIVAR_MESSAGE_SERVER (host[:port]) and TESSIVAR_CONTENT_HOST,
// which LoadDeploymentSettings reads.
extern std::string ServerHost;
extern std::uint16_t ServerPort;         // 7539 unless the setting names another
extern std::string DefaultDirectoryUrl;  // "http://" + content host + "/mirvale/ddf.txt"
// Base64 of the Ed25519 key that downloaded program files must be signed by
// (TESSIVAR_UPDATE_PUBLIC_KEY); empty: no program file is ever fetched or
// installed. A value that is not the base64 of a 32-byte key is read as empty
// (and logged) by LoadDeploymentSettings.
extern std::string UpdatePublicKey;
extern float SpeedFactor;  // seconds of every animated view change: 0, 0.3 or 0.4

// Sets the deployment settings, AppFolder, the user's folders and SpeedFactor.
// Always answers true.
bool InitEnvironment();

// Puts `folders` in use; when installed, also sets CacheFolder and creates
// the folders that are missing.
void UseUserFolders(const UserFolders& folders);

// ServerHost, ServerPort, DefaultDirectoryUrl and UpdatePublicKey from the built-in settings
// and their environment overrides.
void LoadDeploymentSettings();

// The root of the fixed volume, other than the system volume, with the most
// whole GiB free; AppFolder when none has at least 1 GiB.
std::string ChooseCacheDrive();

// The processor's nominal clock in MHz, 0 when unknown.
std::int32_t ReadCpuMhz();

// The animation duration for a processor clock: slower machines animate less.
float SpeedFactorForMhz(std::int32_t mhz);

// The message server's IPv4 address in dotted form, "" when it has none.
std::string LookupServerAddress();

// The text after the last "/": "c.jpg" for "a/b/c.jpg", "" for "a/b/".
std::string UrlFileName(const std::string& url);

}  // namespace tessivar
