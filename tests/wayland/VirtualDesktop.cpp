/*
 * Runs a private X server with a compositor inside it, so a test can drive real input and look at
 * the result. The constructor starts the two in order, since the compositor needs the display name
 * the X server reports, then keeps a picture of the bare desktop as the baseline. After that, each
 * input or screenshot is a short-lived helper program run against that display. Callers wait by
 * polling screenshots through WaitForScreen. The held-button flag links the pointer methods: it
 * decides whether MovePointer may first reset the pointer.
 */
#include "wayland/VirtualDesktop.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "support/TempFolder.h"

namespace tessivar {

namespace waylandtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ChildProcess;

namespace {

// A name listed here makes MissingProgram report it, which lets a test skip; RequiredProgram
// throws for it instead.
const char* const kPrograms[] = {"Xvfb", "weston", "xdotool", "import"};

// `name` as found on PATH; empty when it is not there.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  // An empty entry means the current folder: "/usr/bin::/bin" is searched as "/usr/bin", "." and
  // "/bin".
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

std::string RequiredProgram(const std::string& name) {
  std::string found = FindProgram(name);
  if (found.empty()) throw std::runtime_error(name + " is not on PATH");
  return found;
}

// No animation, no clock and no screen lock: what the shell draws where no
// window is stays the same from one screenshot to the next.
std::string ShellSettings() {
  std::ostringstream text;
  // std::hex affects only the two colours, so kPanel is written as 0xff202020; the zeros are plain
  // text.
  text << std::hex << "[core]\nidle-time=0\n[shell]\nbackground-color=0x"
       << VirtualDesktop::kBackground << "\npanel-color=0x" << VirtualDesktop::kPanel
       << "\nclock-format=none\nlocking=false\nanimation=none\nclose-animation=none\n"
          "startup-animation=none\nfocus-animation=none\n";
  return text.str();
}

}  // namespace

std::optional<std::string> VirtualDesktop::MissingProgram() {
  for (const char* program : kPrograms)
    if (FindProgram(program).empty()) return program;
  return std::nullopt;
}

VirtualDesktop::VirtualDesktop(const fs::path& folder, QSize size)
    : folder_(folder), runtimeFolder_(folder / "runtime"), size_(size) {
  // The mode of a newly created folder depends on the umask, so 0700 is set explicitly afterwards.
  fs::create_directories(runtimeFolder_);
  ::chmod(runtimeFolder_.c_str(), 0700);
  testsupport::WriteFileBytes(folder_ / "weston.ini", ShellSettings());

  // Xvfb picks a free display itself and tells its number on the descriptor given.
  xServer_ = std::make_unique<ChildProcess>(
      RequiredProgram("Xvfb"),
      ChildProcess::Options{
          .arguments = {"-displayfd", "1", "-screen", "0",
                        std::to_string(size.width()) + "x" + std::to_string(size.height()) + "x24",
                        "-nolisten", "tcp", "-noreset"}});
  // Blocks until the display number arrives; a reply of "1" makes the display ":1".
  const std::optional<std::string> number = xServer_->ReadLine(30s);
  if (!number || number->empty())
    throw std::runtime_error("Xvfb did not start: " + xServer_->Errors());
  display_ = ":" + *number;

  compositor_ = std::make_unique<ChildProcess>(
      RequiredProgram("weston"),
      ChildProcess::Options{
          .arguments = {"--backend=x11-backend.so", "--use-pixman",
                        "--width=" + std::to_string(size.width()),
                        "--height=" + std::to_string(size.height()), "--socket=tessivar-test",
                        "--config=" + (folder_ / "weston.ini").string(),
                        "--log=" + (folder_ / "weston.log").string()},
          .environment = {"DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + runtimeFolder_.string()}});

  // Ready once the shell has painted its background and its panel (away
  // from the middle, where the pointer starts).
  const QPoint aside(size.width() / 4, size.height() * 3 / 4);
  // Both pixels must match in one screenshot. On a 1600x1000 screen they are (400, 750) for the
  // background and (400, 1) for the panel.
  const std::optional<QImage> ready = WaitForScreen([&](const QImage& shot) {
    return shot.size() == size && shot.pixel(aside) == kBackground &&
           shot.pixel(aside.x(), 1) == kPanel;
  });
  if (!ready) {
    throw std::runtime_error("the desktop did not show: " +
                             testsupport::ReadFileBytes(folder_ / "weston.log"));
  }
  empty_ = *ready;
  // Counts panel-coloured pixels down one column from row 0; the height check keeps the read
  // inside the image.
  while (panelHeight_ < size.height() && empty_.pixel(aside.x(), panelHeight_) == kPanel)
    ++panelHeight_;
}

VirtualDesktop::~VirtualDesktop() {
  // The compositor first, while its X screen is still there.
  for (ChildProcess* server : {compositor_.get(), xServer_.get()}) {
    if (server == nullptr) continue;
    server->Signal(SIGTERM);
    // The X server is not signalled until the compositor has ended or its ten seconds have passed.
    server->Wait(10s);
  }
}

std::vector<std::string> VirtualDesktop::ClientEnvironment() const {
  return {"XDG_RUNTIME_DIR=" + runtimeFolder_.string(), "WAYLAND_DISPLAY=tessivar-test"};
}

QImage VirtualDesktop::Screenshot() const {
  const fs::path file = folder_ / "screen.png";
  const ChildProcess::Ended taken = testsupport::RunProgram(
      RequiredProgram("import"),
      {.arguments = {"-window", "root", file.string()}, .environment = {"DISPLAY=" + display_}});
  if (taken.exitCode != 0) return {};
  // RGB32 makes every pixel opaque, so pixel() compares equal to the 0xff... colour constants.
  // Each call overwrites the same file.
  return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}

std::optional<QImage> VirtualDesktop::WaitForScreen(const std::function<bool(const QImage&)>& shows,
                                                    const std::function<void()>& nudge,
                                                    std::chrono::seconds bound) const {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // There is no sleep: the helper programs set the pace. The bound is checked only between rounds,
  // so a round already begun can overrun it.
  while (std::chrono::steady_clock::now() < deadline) {
    if (nudge) nudge();
    QImage shot = Screenshot();
    // A failed screenshot counts as not yet, so `shows` never gets a null image.
    if (!shot.isNull() && shows(shot)) return shot;
  }
  return std::nullopt;
}

void VirtualDesktop::RunXdotool(const std::vector<std::string>& arguments) const {
  const ChildProcess::Ended ran = testsupport::RunProgram(
      RequiredProgram("xdotool"), {.arguments = arguments, .environment = {"DISPLAY=" + display_}});
  if (ran.exitCode != 0) throw std::runtime_error("xdotool failed: " + ran.errors);
}

void VirtualDesktop::HomePointer() const {
  // With X at (100, 100) and the compositor at (130, 100), going straight to the origin would
  // leave the compositor at x = 30. Through the corner (1599, 999) it is stopped at the edge, and
  // the way back ends at 0 for both.
  RunXdotool({"mousemove", std::to_string(size_.width() - 1), std::to_string(size_.height() - 1)});
  RunXdotool({"mousemove", "0", "0"});
}

void VirtualDesktop::MovePointer(QPoint to) const {
  // Homing during a drag would pull the dragged window through the far corner.
  if (!buttonHeld_) HomePointer();
  RunXdotool({"mousemove", std::to_string(to.x()), std::to_string(to.y())});
}

void VirtualDesktop::PressButton() const {
  RunXdotool({"mousedown", "1"});
  // Set only once xdotool has succeeded, as a failure throws first.
  buttonHeld_ = true;
}

void VirtualDesktop::ReleaseButton() const {
  RunXdotool({"mouseup", "1"});
  buttonHeld_ = false;
}

void VirtualDesktop::Click(QPoint at) const {
  // Homes without looking at buttonHeld_, so release a held button before calling this.
  HomePointer();
  RunXdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
}

void VirtualDesktop::PressKey(const std::string& key) const {
  // No window is named: the key goes to whichever has the keyboard, so click the window first.
  RunXdotool({"key", key});
}

}  // namespace waylandtest

}  // namespace tessivar
