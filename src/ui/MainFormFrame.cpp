// The frame of the borderless main window: moving, maximise and restore,
// minimise, exit, the About box and the layout after a resize.
#include <QApplication>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>

#include <optional>
#include <utility>

#include "platform/ExceptionText.h"
#include "scene/TdxScene.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxButton.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxPath.h"
#include "scene/TvxScrollArrow.h"
#include "scene/TvxSizeGrip.h"
#include "scene/TvxText.h"
#include "ui/MainFormSystem.h"
#include "ui/TImageDBPreview.h"
#include "ui/TitleIcons.h"
#include "ui/UiLog.h"
#include "ui/UnitMain.h"
#include "ui/ViewerPage.h"

namespace tessivar {

void TFormMain::ConnectHandlers() {
  // The panel's double click is told apart from its presses (see
  // TopToolPanelMouseDown), not taken from the toolkit.
  connect(TopToolPanel, &TvxControl::MouseDown, this, &TFormMain::TopToolPanelMouseDown);
  connect(BtnMaxMin, &TvxControl::Clicked, this, &TFormMain::BtnMaxMinClick);
  connect(BtnExit, &TvxControl::Clicked, this, &TFormMain::BtnExitClick);
  connect(BtnMin, &TvxControl::Clicked, this, &TFormMain::BtnMinClick);
  connect(TextLogo, &TvxControl::Clicked, this, &TFormMain::TextLogoClick);
  connect(Button4, &TvxControl::Clicked, this, &TFormMain::Button4Click);
  connect(BtnReturn, &TvxControl::Clicked, this, &TFormMain::BtnReturnClick);
  connect(tmr1, &QTimer::timeout, this, &TFormMain::tmr1Timer);
  connect(PreviewScrollBox, &TvxFramedScrollBox::ViewChanged, this, [this] {
    if (FPreview) FPreview->KeepPicturesInView(PreviewScrollBox);
  });
}

void TFormMain::TopToolPanelMouseDown(Qt::MouseButton button, QPointF position) {
  const std::optional<PanelPress> earlier = std::exchange(FLastPanelPress, std::nullopt);
  if (button != Qt::LeftButton) return;
  MainFormSystem& system = CurrentMainFormSystem();
  const std::uint32_t now = system.tickCount();
  if (earlier &&
      static_cast<std::uint32_t>(now - earlier->tick) <=
          static_cast<std::uint32_t>(QApplication::doubleClickInterval()) &&
      (position - earlier->at).manhattanLength() < QApplication::startDragDistance()) {
    BtnMaxMinClick();
    return;
  }
  FLastPanelPress = PanelPress{now, position};
  // Where the platform cannot move windows (offscreen) the press just does nothing.
  if (QWindow* window = windowHandle()) system.startWindowMove(*window);
}

void TFormMain::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const bool filling = isMaximized() || isFullScreen();
  Path1->SetPath(isMaximized() ? RestoreIcon() : MaximiseIcon());
  // A window that fills the screen has nothing to resize by hand.
  SizeGrip1->SetVisible(!filling);
}

void TFormMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TFormMain::FormResize() {
  if (FPreview) FPreview->Arrange(LayoutPreview, PreviewScrollBox);
  FViewerPage->ArrangeViewer();
}

void TFormMain::BtnMaxMinClick() {
  if (isMinimized()) return;
  if (isMaximized()) {
    showNormal();
    BtnMaxMin->SetHint(QCoreApplication::translate("TFormMain", "最大化"));
    return;
  }
  showMaximized();
  BtnMaxMin->SetHint(QCoreApplication::translate("TFormMain", "还原"));
  FLayoutDirty = true;
}

void TFormMain::BtnMinClick() {
  showMinimized();
}

namespace {

// Runs one step of leaving on its own: a step that fails must neither keep the
// next ones from running nor the window from closing.
template <typename Step>
void GuardedStep(Step&& step) {
  try {
    step();
  } catch (...) {
    // Swallowed: leaving goes on with the next step.
    qCWarning(lcUi) << "a step of leaving failed:" << platform::CurrentExceptionText().c_str();
  }
}

}  // namespace

void TFormMain::BtnExitClick() {
  GuardedStep([this] { hide(); });
  GuardedStep([] { QCoreApplication::processEvents(); });
  GuardedStep([this] {
    if (FUdpClient != nullptr && workers.logout) workers.logout();
  });
  // Lets the window's own messages, timer ticks included, run out before closing.
  GuardedStep([] {
    const MainFormSystem& system = CurrentMainFormSystem();
    const std::uint32_t loggedOut = system.tickCount();
    while (static_cast<std::uint32_t>(system.tickCount() - loggedOut) < 100) {
      QCoreApplication::processEvents();
    }
  });
  GuardedStep([this] { AniIndicator1->SetEnabled(false); });
  FQuitForUpdate = true;
}

void TFormMain::TextLogoClick() {
  if (showAbout) showAbout();
}

void TFormMain::Button4Click() {
  if (showAbout) showAbout();
}

}  // namespace tessivar
