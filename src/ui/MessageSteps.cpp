// The window's side of the message client: the news it fetched, and its end.
#include "net/UdpClientThread.h"
#include "ui/NarrowText.h"
#include "ui/UnitMain.h"
#include "ui/WorkerShutdown.h"

namespace tessivar {

void TFormMain::ShowNews(const std::string& text) {
  // Users would miss news that only reaches the state file: it shows once,
  // for one period of the status texts.
  if (!text.empty()) ShowStatusOutOfTurn(Wide(text));
}

void TFormMain::StopUdpClient::operator()(UdpClientThread* client) const {
  client->Stop();
  DeleteWhenEnded(client);
}

}  // namespace tessivar
