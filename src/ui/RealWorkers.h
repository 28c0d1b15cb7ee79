#pragma once

#include <string>

namespace tessivar {

class TFormMain;

// Fills the window's worker hooks with the real workers: the directory-file
// download (which starts the update thread), the picture scheduler and the message client (whose
// state file sits beside the program at `executablePath`), with the heartbeat and the logout sent
// through the client the window holds.
void ConnectRealWorkers(TFormMain& window, const std::string& executablePath);

}  // namespace tessivar
