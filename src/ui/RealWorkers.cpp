#include "ui/RealWorkers.h"

#include <utility>

#include "app/Environment.h"
#include "net/UdpClientThread.h"
#include "sync/GetBlocksThread.h"
#include "sync/ScheduleThread.h"
#include "ui/UnitMain.h"
#include "update/UpdateAppThread.h"

void ConnectRealWorkers(TFormMain& window, const std::string& executablePath) {
  MainFormWorkers& workers = window.Workers;
  workers.StartDirectoryDownload = [&window](const std::string& file, const std::string& url) {
    GetBlocksThread::Launch(window, file, url, [&window](const std::string& directoryFile) {
      UpdateOptions options;
      options.publicKey = UpdatePublicKey;
      UpdateAppThread::Launch(window, directoryFile, std::move(options));
    });
  };
  workers.StartScheduler = [&window] { return new ScheduleThread(window); };
  workers.StartMessageClient = [&window,
                                stateFile = UdpClientThread::StateFileFor(executablePath)] {
    return new UdpClientThread(window, ServerHost, ServerPort, stateFile);
  };
  workers.SendHeartbeat = [&window](const std::string& text) {
    if (UdpClientThread* client = window.MessageClient()) client->SendHeartbeat(text);
  };
  workers.Logout = [&window] {
    if (UdpClientThread* client = window.MessageClient()) client->Logout();
  };
}
