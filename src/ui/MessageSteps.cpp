// The window's side of the message client: the news it fetched, and its end.
#include "net/UdpClientThread.h"
#include "ui/StatusBarPage.h"
#include "ui/UnitMain.h"
#include "ui/WorkerShutdown.h"

namespace tessivar {

void TFormMain::ShowNews(const std::string& text) {
  FStatusBar->ShowNews(text);
}

void TFormMain::StopUdpClient::operator()(UdpClientThread* client) const {
  client->Stop();
  DeleteWhenEnded(client);
}

}  // namespace tessivar
