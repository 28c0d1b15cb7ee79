#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "MainFormTestSupport.h"
#include "scene/SceneTestSupport.h"
#include "scene/TdxGUIObjectLayer.h"
#include "scene/TdxScene.h"
#include "scene/TvxHorzImageListBox.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxScrollArrow.h"
#include "scene/TvxText.h"
#include "ui/MainFormDesign.h"
#include "ui/ViewerPage.h"
#include "ui/ViewerPageHost.h"

namespace tessivar {

namespace uitest {

// The window as the viewer page sees it: each request is recorded (with its
// text, if any); whether a block is selected is what the test sets.
class RecordingViewerHost : public ViewerPageHost {
 public:
  bool BlockSelected() const override { return blockSelected; }
  void ClearSelection() override {
    calls.push_back("ClearSelection");
    blockSelected = false;
  }
  void ShowViewer() override { calls.push_back("ShowViewer"); }
  void FormResize() override { calls.push_back("FormResize"); }
  void ArrangeViewerWhenIdle() override { calls.push_back("ArrangeViewerWhenIdle"); }
  void SetGuideText(const QString& text) override {
    calls.push_back("SetGuideText " + text.toStdString());
  }
  // No grid was built to go back to.
  bool ReturnToGrid() override {
    calls.push_back("ReturnToGrid");
    return false;
  }
  WindowShape Shape() const override { return shape_; }
  void ShowAs(WindowShape shown) override {
    calls.push_back(shown == WindowShape::FullScreen  ? "ShowFullScreen"
                    : shown == WindowShape::Maximised ? "ShowMaximised"
                                                      : "ShowNormal");
    shape_ = shown;
  }
  void ShowBars(bool shown) override { calls.push_back(shown ? "ShowBars" : "HideBars"); }
  void ReportDownloadsFailed() override { calls.push_back("ReportDownloadsFailed"); }
  void EndPassingStatus() override { calls.push_back("EndPassingStatus"); }

  std::vector<std::string> calls;
  bool blockSelected = false;

 private:
  WindowShape shape_ = WindowShape::Normal;
};

// The viewer page alone: the designed controls built on a bare form at its
// designed size, shown, with the viewer and its strip on screen as the window
// shows them, a recording host and the test's own clock (`now`, from `start`).
class ViewerPageTest : public MainFormTest {
 protected:
  explicit ViewerPageTest(std::uint32_t start = 1000) : now(start) {
    CurrentMainFormSystem().tickCount = [this] { return now; };
    form.show();
    for (TvxControl* part : std::initializer_list<TvxControl*>{
             design.ImageText, design.ImageViewer1, design.GUIObjectThumbnail,
             design.HorzImageListBox1, design.ScrollArrowLeft1, design.ScrollArrowRight1})
      part->SetVisible(true);
    design.ScrollArrowLeft1->SetOpacity(0);
    design.ScrollArrowRight1->SetOpacity(0);
    page.ArrangeViewer();
  }

  // Adds `count` pictures of `size` to the strip, as the scheduler does.
  void AddPictures(int count, QSize size = {640, 480}) {
    for (int n = 0; n < count; ++n) {
      const std::string path = folder / ("p" + std::to_string(added++) + ".png");
      scenetest::SavePicture(path, Qt::darkCyan, size);
      page.AddStripPicture("", path, added);
    }
  }

  TvxHorzImageListBox& Strip() const { return *design.HorzImageListBox1; }
  TvxImageViewer& Viewer() const { return *design.ImageViewer1; }

  // Where point `at` of `control` (in its own coordinates) shows in the view.
  QPoint InView(const QGraphicsItem& control, QPointF at) const {
    return design.dxSceneMain->mapFromScene(control.mapToScene(at));
  }
  QPoint CentreInView(const QGraphicsItem& control) const {
    return InView(control, control.boundingRect().center());
  }
  // A real mouse click on the middle of `control`.
  void ClickCentre(const QGraphicsItem& control) const {
    scenetest::Click(design.dxSceneMain->viewport(), CentreInView(control));
  }
  // The busy spinner shown and turning.
  bool SpinnerRuns() const {
    return design.AniIndicator1->Visible() && design.AniIndicator1->Enabled();
  }

  std::uint32_t now;
  QWidget form;
  MainFormDesign design = BuildMainFormDesign(form);
  RecordingViewerHost host;
  ViewerPage page{ViewerControlsOf(design), host};
  int added = 0;
};

}  // namespace uitest

}  // namespace tessivar
