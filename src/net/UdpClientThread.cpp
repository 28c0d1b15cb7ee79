#include "net/UdpClientThread.h"

#include <cerrno>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "net/MessageTexts.h"
#include "platform/ExceptionText.h"
#include "platform/Log.h"
#include "platform/LogCategories.h"
#include "platform/Synchronize.h"

namespace tessivar {

namespace {

constexpr std::string_view kStateSection = "news_msg";
constexpr std::string_view kVersionKey = "ver";

}  // namespace

UdpClientThread::UdpClientThread(MessageWindowPort& window, std::string host, std::uint16_t port,
                                 std::string stateFile, UdpClientTimings timings,
                                 Ipv4Resolver resolve)
    : platform::Thread(/*freeOnTerminate=*/false, platform::kNetLog),
      FWindow(window),
      FHost(std::move(host)),
      FPort(port),
      FTimings(timings),
      FResolve(std::move(resolve)),
      FStateFile(std::move(stateFile)) {
  Start();
}

// The client thread uses the members, so it must be gone before they are.
UdpClientThread::~UdpClientThread() {
  Stop();
  WaitFor();
}

void UdpClientThread::SendHeartbeat(const std::string& text) {
  // A lost heartbeat is made good by the next one.
  if (FActive) FSocket->Send(text);
}

void UdpClientThread::Logout() {
  // The program is closing: a lost logout is not worth holding it up for.
  if (FActive) FSocket->Send(kLogoutMessage);
}

bool UdpClientThread::Active() const {
  return FActive;
}

void UdpClientThread::Stop() {
  Terminate();
  FStop.Raise();
}

bool UdpClientThread::Finished() const {
  return FFinished;
}

std::string UdpClientThread::StateFileFor(const std::string& folder,
                                          const std::string& executablePath) {
  return folder + std::filesystem::path(executablePath).stem().string() + ".xn";
}

void UdpClientThread::Execute() {
  try {
    if (LookUpServer()) RunCycles();
  } catch (...) {
    // The socket could not be made: the client ends and the program goes on without it.
    platform::LogWarning(platform::kNetLog,
                         "message client ended: " + platform::CurrentExceptionText());
  }
  FFinished = true;
}

bool UdpClientThread::LookUpServer() {
  for (;;) {
    FServerAddress = LookupServerAddress(FHost, FResolve);
    if (!FServerAddress.empty()) return !Terminated();
    if (FStop.Wait(FTimings.lookupRetry) == StopSignal::WaitResult::Raised) return false;
  }
}

void UdpClientThread::RunCycles() {
  FSocket = std::make_unique<ConnectedUdpSocket>(FServerAddress, FPort);
  FActive = true;
  while (!Terminated()) {
    try {
      Send(LoginMessage());
      // A silent server is asked again at once.
      if (!AwaitReply()) continue;
      PollNews();
    } catch (const std::exception& error) {
      // A failed exchange (the server's host refusing the port, an unwritable
      // state file) is tried again after the pause, like an answered one.
      platform::LogInfo(platform::kNetLog, std::string("message exchange failed: ") + error.what());
    }
    FStop.Wait(FTimings.cyclePause);
  }
}

void UdpClientThread::PollNews() {
  if (!FNewsText.empty()) return;
  Send(kNewsPollMessage);
  const std::optional<std::string> announcement = AwaitReply();
  if (!announcement || !announcement->starts_with('$')) return;
  const std::optional<int> announced = AnnouncedNewsVersion(*announcement);
  if (!announced) return;
  if (FStateFile.ReadInteger(kStateSection, kVersionKey, 0) >= *announced) return;

  Send(kNewsFetchMessage);
  const std::optional<std::string> news = AwaitReply();
  if (!news) return;
  FStateFile.WriteInteger(kStateSection, kVersionKey, *announced);
  FNewsText = NewsText(*news);
  if (!FNewsText.empty()) ShowNews(FNewsText);
}

void UdpClientThread::Send(std::string_view text) {
  if (!FSocket->Send(text)) throw std::system_error(errno, std::generic_category(), "send");
}

std::optional<std::string> UdpClientThread::AwaitReply() {
  if (FStop.Wait(FTimings.answerWait, FSocket->Get()) != StopSignal::WaitResult::Readable)
    return std::nullopt;
  return FSocket->Receive();
}

void UdpClientThread::ShowNews(const std::string& text) {
  platform::Synchronize([&] {
    if (!Terminated()) FWindow.ShowNews(text);
  });
}

}  // namespace tessivar
