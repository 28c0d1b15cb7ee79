#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/ServerAddress.h"
#include "net/ConnectedUdpSocket.h"
#include "net/MessageWindowPort.h"
#include "net/StopSignal.h"
#include "platform/IniFile.h"
#include "platform/Thread.h"

namespace tessivar {

// The waits of the login cycle; tests shorten them.
struct UdpClientTimings {
  std::chrono::milliseconds answerWait{2000};
  std::chrono::milliseconds cyclePause{20000};
  std::chrono::milliseconds lookupRetry{60000};
};

// Keeps the program known to the message server: logs in, polls for news and
// fetches it when the server announces a newer version than the state file
// holds. The main thread sends the heartbeat and the logout through it.
// Owned by its creator; it starts itself.
class UdpClientThread final : public platform::Thread {
 public:
  UdpClientThread(MessageWindowPort& window, std::string host, std::uint16_t port,
                  std::string stateFile, UdpClientTimings timings = {},
                  Ipv4Resolver resolve = ResolveIpv4);
  // Stops the client and waits for it.
  ~UdpClientThread() override;

  // Main thread. Nothing is sent before the server's address is known; a
  // failed send is ignored.
  void SendHeartbeat(const std::string& text);
  void Logout();
  // True once the server's address is known.
  bool Active() const;

  // Asks the client to end; any wait it is in (an answer, a pause, the next
  // look-up) ends at once, and it calls into the window no more.
  void Stop();
  // True once Execute has returned.
  bool Finished() const;

  // The client's state file for the program at `executablePath`: the
  // program's name with ".xn" for its extension, in `folder` (ending with "/").
  static std::string StateFileFor(const std::string& folder, const std::string& executablePath);

 protected:
  void Execute() override;

 private:
  // Asks for the server's address until it is known; false when stopped first.
  bool LookUpServer();
  void RunCycles();
  void PollNews();
  // Sends `text` to the server; throws std::system_error when the send fails.
  void Send(std::string_view text);
  // The server's next datagram within the answer wait; nothing when none
  // came or the client was stopped.
  std::optional<std::string> AwaitReply();
  void ShowNews(const std::string& text);

  MessageWindowPort& FWindow;
  const std::string FHost;
  const std::uint16_t FPort;
  const UdpClientTimings FTimings;
  const Ipv4Resolver FResolve;
  // Client thread only.
  platform::IniFile FStateFile;
  std::string FServerAddress;
  // The news last fetched; while it is not empty no more news is asked for.
  std::string FNewsText;
  // Made by the client thread before it sets FActive, closed only when the
  // client goes: the main thread sends on it once it sees FActive.
  std::unique_ptr<ConnectedUdpSocket> FSocket;
  std::atomic<bool> FActive{false};
  std::atomic<bool> FFinished{false};
  StopSignal FStop;
};

}  // namespace tessivar
