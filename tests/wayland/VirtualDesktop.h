#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace tessivar {

namespace waylandtest {

// A Wayland desktop for one test: weston's desktop shell with its X11
// backend on a virtual X screen of its own (Xvfb). The X screen is weston's
// only output, so a picture of it is what the compositor shows, and the X
// pointer and keyboard (driven with xdotool) are weston's seat: its clients
// get real pointer and key events, with the serials a window needs to ask
// the compositor for a move or a resize. The compositor has a runtime
// folder (0700) and a socket name of its own; both servers are stopped when
// the desktop goes.
class VirtualDesktop {
 public:
  // The colours the shell paints where no window is.
  static constexpr QRgb kBackground = 0xff3070a0;
  static constexpr QRgb kPanel = 0xff202020;

  // The first program the desktop needs that is not on PATH; nothing when
  // all are there.
  static std::optional<std::string> MissingProgram();

  // Starts both servers in `folder` and waits until the shell has drawn its
  // background and panel; throws when that does not happen in time.
  VirtualDesktop(const std::filesystem::path& folder, QSize size);
  ~VirtualDesktop();
  VirtualDesktop(const VirtualDesktop&) = delete;
  VirtualDesktop& operator=(const VirtualDesktop&) = delete;

  // What a Wayland client needs to reach the compositor ("NAME=value").
  std::vector<std::string> ClientEnvironment() const;
  QSize Size() const { return size_; }
  // The rows at the top that the shell's panel takes.
  int PanelHeight() const { return panelHeight_; }
  // The desktop as drawn before any window was shown.
  const QImage& Empty() const { return empty_; }

  QImage Screenshot() const;
  // Takes screenshots until `shows` holds for one, every `nudge` first;
  // the last screenshot taken, or nothing when the bound passed first.
  std::optional<QImage> WaitForScreen(const std::function<bool(const QImage&)>& shows,
                                      const std::function<void()>& nudge = {},
                                      std::chrono::seconds bound = std::chrono::seconds(30)) const;

  // Brings the compositor's pointer to `to`. With no button held it first
  // meets the X pointer at the origin (see HomePointer); while a button is
  // held it moves by the X pointer's steps only, as a drag does.
  void MovePointer(QPoint to) const;
  void PressButton() const;
  void ReleaseButton() const;
  void Click(QPoint at) const;
  // `key` as xdotool names it ("F11", "Escape").
  void PressKey(const std::string& key) const;

 private:
  void RunXdotool(const std::vector<std::string>& arguments) const;
  // The compositor's X backend moves its pointer by the X pointer's steps,
  // not to its place, and stops it at the screen's edges, so the two drift
  // apart: from the far corner a step to the origin takes both to (0, 0).
  void HomePointer() const;

  std::filesystem::path folder_;
  std::filesystem::path runtimeFolder_;
  QSize size_;
  std::string display_;
  std::unique_ptr<testsupport::ChildProcess> xServer_;
  std::unique_ptr<testsupport::ChildProcess> compositor_;
  int panelHeight_ = 0;
  QImage empty_;
  mutable bool buttonHeld_ = false;
};

}  // namespace waylandtest

}  // namespace tessivar
