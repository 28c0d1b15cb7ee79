#include "ui/TImageDBPreview.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>

#include "catalogue/CatalogueStatements.h"
#include "scene/FittedPictureRead.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxButton.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxLayout.h"
#include "scene/TvxScrollArrow.h"
#include "scene/TvxText.h"
#include "ui/NarrowText.h"
#include "ui/UnitMain.h"

namespace {

// More columns than this never fit on any screen; the bound keeps a huge box
// width from overflowing the count.
constexpr double kMostColumns = 100000;

}  // namespace

TImageDBPreview::TImageDBPreview(TFormMain& window, TdxGUIObjectLayer* layer)
    : FLayer(layer), FWindow(window) {}

PreviewGridGeometry TImageDBPreview::Geometry(double boxWidth, std::int32_t cells) const {
  PreviewGridGeometry grid;
  grid.stepWidth = FCellWidth + 2 * FSpacing;
  grid.stepHeight = FCellHeight + 2 * FSpacing;
  // A box narrower than one step (or a step of no width) still shows every
  // cell, one under the other.
  if (grid.stepWidth > 0) {
    const double fit = std::trunc((boxWidth - 2.0 * FMarginLeft) / grid.stepWidth);
    grid.columns = static_cast<std::int32_t>(std::clamp(fit, 1.0, kMostColumns));
  }
  grid.rows = (cells + grid.columns - 1) / grid.columns;
  grid.layoutWidth = grid.stepWidth * grid.columns;
  grid.layoutHeight = grid.stepHeight * grid.rows;
  return grid;
}

void TImageDBPreview::Place(const PreviewGridGeometry& grid, std::size_t count, TvxLayout* layout) {
  layout->SetBounds(FMarginLeft, FMarginTop, grid.layoutWidth, grid.layoutHeight);
  for (std::size_t i = 0; i < count; ++i) {
    const auto row = static_cast<std::int32_t>(i) / grid.columns;
    const auto column = static_cast<std::int32_t>(i) % grid.columns;
    FButtons[i].Button->SetPosition(FSpacing + column * grid.stepWidth,
                                    FSpacing + row * grid.stepHeight);
  }
}

TPreviewCell& TImageDBPreview::CellAt(std::size_t index, TvxLayout* layout) {
  if (index < FButtons.size()) return FButtons[index];
  auto* button = new TvxBitmapButton(layout);  // owned by the layout
  QObject::connect(button, &TvxControl::Clicked, button, [this, button] { CellClick(button); });
  button->SetSize(FCellWidth, FCellHeight);
  button->SetBitmapSize(FBitmapSize);
  FButtons.push_back({button, 0});
  return FButtons.back();
}

void TImageDBPreview::Build(const std::string& catalogFile, TvxLayout* layout,
                            TvxFramedScrollBox* scrollBox) {
  for (TPreviewCell& cell : FButtons) {
    cell.Button->SetVisible(false);
    cell.Button->ClearBitmap();
  }
  FDbPath = catalogFile;
  // Whatever happens below, the catalogue is not held open between builds.
  struct CloseCatalogue {
    TImageDBPreview& preview;
    ~CloseCatalogue() {
      preview.FRecordset.Close();
      preview.FDatabase.Close();
    }
  } closeCatalogue{*this};
  if (!FDatabase.Open(catalogFile) || !FRecordset.Query(GridCellsStatement())) return;
  const std::int32_t count = FRecordset.RecordCount;
  if (count < 1) return;

  const PreviewGridGeometry grid = Geometry(scrollBox->Width(), count);
  for (std::int32_t i = 0; i < count; ++i) {
    TPreviewCell& cell = CellAt(static_cast<std::size_t>(i), layout);
    cell.Button->SetVisible(true);
    cell.Tag = FRecordset.FieldAsInteger("ID");
    cell.Button->SetText(Wide(FRecordset.FieldAsString("T2")));
    FRecordset.Next();
  }
  Place(grid, static_cast<std::size_t>(count), layout);
}

void TImageDBPreview::Arrange(TvxLayout* layout, TvxFramedScrollBox* scrollBox) {
  // Hidden cells of an earlier, larger block count too: the layout keeps
  // their rows.
  const auto count = static_cast<std::int32_t>(FButtons.size());
  if (count < 1) return;
  Place(Geometry(scrollBox->Width(), count), FButtons.size(), layout);
}

void TImageDBPreview::SetImage(std::int32_t id, const std::string& file) {
  const auto cell = std::find_if(FButtons.begin(), FButtons.end(),
                                 [id](const TPreviewCell& c) { return c.Tag == id; });
  if (cell == FButtons.end()) return;
  // The path holds the file system's own bytes.
  QImageReader reader(QFile::decodeName(QByteArray::fromStdString(file)));
  // Decoded at the size the cell draws it: a block of thousands of cells
  // must not hold thousands of full-size pictures. A file that is no
  // readable picture reads as none.
  const QSize shown = cell->Button->BitmapRect().size().toSize().expandedTo(QSize(1, 1));
  cell->Button->SetBitmap(ReadFitted(reader, shown, /*enlarge=*/true));
}

void TImageDBPreview::CellClick(TvxBitmapButton* cell) {
  FWindow.FSelectedT2 = Narrow(cell->Text());
  if (FKind == 1) {
    // Without a movie the grid stays as it is.
    if (!PlayCategoryMovie()) return;
  } else if (FKind == 0) {
    ShowCategoryPictures();
  }
  FWindow.BtnReturn->SetVisible(true);
  FWindow.ArrangeViewer();
}

bool TImageDBPreview::PlayCategoryMovie() {
  if (!FDatabase.Open(FDbPath)) return false;
  // A query that fails finds no rows.
  FRecordset.Query(MovieUrlStatement(FWindow.FSelectedT1, FWindow.FSelectedT2));
  const bool found = FRecordset.RecordCount > 0;
  const std::string url = found ? FRecordset.FieldAsString("URLT") : std::string();
  FRecordset.Close();
  FDatabase.Close();
  if (found) FWindow.PlayMovie(url);
  return found;
}

void TImageDBPreview::ShowCategoryPictures() {
  FWindow.ShowViewer();
  FWindow.AniIndicator1->SetEnabled(false);
  FWindow.AniIndicator1->SetVisible(false);
  FWindow.PanelText->SetVisible(false);
  FWindow.ImageText->SetVisible(false);
  FWindow.ImageText->SetText(QString());
  FWindow.SetGuideText(Wide(FWindow.FSelectedT1 + " >> " + FWindow.FSelectedT2));
  if (FWindow.Workers.AssignScheduleTask) {
    FWindow.Workers.AssignScheduleTask(FWindow.FCatalogFile, std::string(kCatalogueTable),
                                       FWindow.FSelectedT1, FWindow.FSelectedT2, "");
  }
  FWindow.ScrollArrowLeft1->SetOpacity(0);
}
