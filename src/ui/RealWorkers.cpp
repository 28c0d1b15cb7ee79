#include "ui/RealWorkers.h"

#include <memory>
#include <utility>
#include <vector>

#include "app/Environment.h"
#include "app/Settings.h"
#include "net/UdpClientThread.h"
#include "sync/CacheTrimThread.h"
#include "sync/GetBlocksThread.h"
#include "sync/ScheduleThread.h"
#include "ui/UnitMain.h"
#include "update/UpdateAppThread.h"

namespace tessivar {

namespace {

// The window as the update worker reaches it: through the link of the
// window's self-freeing workers, so a step that comes after the window has
// gone does nothing. The link's window is `window`'s.
class LinkedUpdateWindow final : public UpdateWindowPort {
 public:
  LinkedUpdateWindow(std::shared_ptr<WindowLink> link, UpdateWindowPort& window)
      : link_(std::move(link)), window_(window) {}

  void AppendStatusTexts(const std::vector<std::string>& texts) override {
    link_->Synchronize([&](MainWindowPort&) { window_.AppendStatusTexts(texts); });
  }
  void ShowPicture(const std::string& path, const std::string& caption) override {
    link_->Synchronize([&](MainWindowPort&) { window_.ShowPicture(path, caption); });
  }

 private:
  const std::shared_ptr<WindowLink> link_;
  // Reached only through the link, so only while the window lives.
  UpdateWindowPort& window_;
};

// The update worker keeps its view of the window until its very end.
void LaunchUpdate(const std::shared_ptr<WindowLink>& link, UpdateWindowPort& port,
                  const std::string& directoryFile) {
  UpdateOptions options;
  options.publicKey = UpdatePublicKey;
  // Like the window's other self-freeing workers, it ends once the link is cut.
  options.stopped = [link] { return link->IsCut(); };
  auto window = std::make_shared<LinkedUpdateWindow>(link, port);
  UpdateAppThread::Launch(*window, directoryFile, std::move(options), [window] {});
}

}  // namespace

void ConnectRealWorkers(TFormMain& window, const std::string& executablePath) {
  MainFormWorkers& workers = window.workers;
  workers.startDirectoryDownload = [&window](const std::string& file, const std::string& url) {
    GetBlocksThread::Launch(
        window.WorkerLink(), file, url,
        [link = window.WorkerLink(), &port = window.UpdatePort()](
            const std::string& directoryFile) { LaunchUpdate(link, port, directoryFile); });
  };
  workers.startScheduler = [&window] { return new ScheduleThread(window.ContentPort()); };
  workers.startCacheTrim = [] { return new CacheTrimThread(CacheFolder, ReadCacheLimit()); };
  workers.startMessageClient =
      [&window, stateFile = UdpClientThread::StateFileFor(ConfigFolder(), executablePath)] {
        return new UdpClientThread(window.MessagePort(), ServerHost, ServerPort, stateFile);
      };
  workers.sendHeartbeat = [&window](const std::string& text) {
    if (UdpClientThread* client = window.MessageClient()) client->SendHeartbeat(text);
  };
  workers.logout = [&window] {
    if (UdpClientThread* client = window.MessageClient()) client->Logout();
  };
}

}  // namespace tessivar
