#pragma once

class QString;

namespace tessivar {

// How the window stands on the screen.
enum class WindowShape { Normal, Maximised, FullScreen };

// What the viewer page asks of the window it stands in.
class ViewerPageHost {
 public:
  virtual ~ViewerPageHost() = default;

  // A block is selected: its pictures have the viewer (not before the first
  // block is opened, nor while a local folder shows).
  virtual bool BlockSelected() const = 0;
  // No category is selected any more: pictures still on their way for one stay out of the strip.
  virtual void ClearSelection() = 0;
  // Turns the image layer to the viewer and its strip.
  virtual void ShowViewer() = 0;
  // Lays the window's views out for the size it has, as a resize does.
  virtual void FormResize() = 0;
  // Lays the viewer's parts out again at the next idle, once the window has its new size.
  virtual void ArrangeViewerWhenIdle() = 0;
  // The guide text, sized to what it draws.
  virtual void SetGuideText(const QString& text) = 0;
  // Back from the viewer to the grid of the open block; false when no grid
  // was built to go back to.
  virtual bool ReturnToGrid() = 0;
  // How the window stands now, and a change of it.
  virtual WindowShape Shape() const = 0;
  virtual void ShowAs(WindowShape shape) = 0;
  // Shows or hides the bars above and below the views and the guide row.
  virtual void ShowBars(bool shown) = 0;
  // Says in the status bar that the category's pictures could not be
  // downloaded, until that passes.
  virtual void ReportDownloadsFailed() = 0;
  // Takes the passing text out of the status bar, if it stands.
  virtual void EndPassingStatus() = 0;
};

}  // namespace tessivar
