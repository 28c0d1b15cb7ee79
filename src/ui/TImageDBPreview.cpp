#include "ui/TImageDBPreview.h"

#include <QFile>

#include <algorithm>
#include <cmath>

#include "catalogue/CatalogueStatements.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxLayout.h"
#include "ui/NarrowText.h"

namespace tessivar {

namespace {

// More columns than this never fit on any screen; the bound keeps a huge box
// width from overflowing the count.
constexpr double kMostColumns = 100000;

// Cells away from the view lie outside the box's clip; left out of painting,
// they spare each repaint the work of finding where every one of thousands
// of cells would land on the screen.
void SetPainted(TvxBitmapButton& cell, bool painted) {
  cell.setFlag(QGraphicsItem::ItemHasNoContents, !painted);
}

}  // namespace

TImageDBPreview::TImageDBPreview(PreviewGridHost& host, TdxGUIObjectLayer* layer)
    : FLayer(layer), FHost(host) {
  QObject::connect(&FLoader, &TvxThumbnailLoader::Loaded, &FLoader,
                   [this](int index, const QImage& picture) { PictureDecoded(index, picture); });
}

PreviewGridGeometry TImageDBPreview::Geometry(double boxWidth, std::int32_t cells) const {
  PreviewGridGeometry grid;
  grid.stepWidth = FCellGeometry.cellWidth + 2 * FCellGeometry.spacing;
  grid.stepHeight = FCellGeometry.cellHeight + 2 * FCellGeometry.spacing;
  // A box narrower than one step (or a step of no width) still shows every
  // cell, one under the other.
  if (grid.stepWidth > 0) {
    const double fit = std::trunc((boxWidth - 2.0 * FCellGeometry.marginLeft) / grid.stepWidth);
    grid.columns = static_cast<std::int32_t>(std::clamp(fit, 1.0, kMostColumns));
  }
  grid.rows = (cells + grid.columns - 1) / grid.columns;
  grid.layoutWidth = grid.stepWidth * grid.columns;
  grid.layoutHeight = grid.stepHeight * grid.rows;
  return grid;
}

TPreviewCellRange TImageDBPreview::CellsBetween(double top, double bottom, double boxWidth) const {
  if (FCount < 1 || bottom < top) return {};
  const PreviewGridGeometry grid = Geometry(boxWidth, FCount);
  // Without a step every cell sits in the first row.
  if (grid.stepHeight <= 0) return {0, FCount - 1};
  // Row r takes the heights from the top margin + r * stepHeight up to the next
  // row. Counted in doubles and bounded by the rows there are, so no scroll
  // position overflows the cell numbers.
  const auto row = [&](double height) {
    return std::clamp(std::floor((height - FCellGeometry.marginTop) / grid.stepHeight), -1.0,
                      static_cast<double>(grid.rows));
  };
  const double firstRow = std::max(0.0, row(top));
  const double lastRow = std::min(row(bottom), grid.rows - 1.0);
  if (lastRow < firstRow) return {};
  const auto first = static_cast<std::int32_t>(firstRow) * grid.columns;
  const auto last = (static_cast<std::int32_t>(lastRow) + 1) * grid.columns - 1;
  return {first, std::min(last, FCount - 1)};
}

void TImageDBPreview::Place(const PreviewGridGeometry& grid, std::size_t count, TvxLayout* layout) {
  layout->SetBounds(FCellGeometry.marginLeft, FCellGeometry.marginTop, grid.layoutWidth,
                    grid.layoutHeight);
  for (std::size_t i = 0; i < count; ++i) {
    const auto row = static_cast<std::int32_t>(i) / grid.columns;
    const auto column = static_cast<std::int32_t>(i) % grid.columns;
    FButtons[i].button->SetPosition(FCellGeometry.spacing + column * grid.stepWidth,
                                    FCellGeometry.spacing + row * grid.stepHeight);
  }
}

TPreviewCell& TImageDBPreview::CellAt(std::size_t index, TvxLayout* layout) {
  if (index < FButtons.size()) return FButtons[index];
  auto* button = new TvxBitmapButton(layout);  // owned by the layout
  button->setFlag(QGraphicsItem::ItemIsFocusable);
  QObject::connect(button, &TvxControl::Clicked, button, [this, button] { CellClick(button); });
  button->SetSize(FCellGeometry.cellWidth, FCellGeometry.cellHeight);
  button->SetBitmapSize(FCellGeometry.bitmapSize);
  SetPainted(*button, false);
  TPreviewCell& cell = FButtons.emplace_back();
  cell.button = button;
  return cell;
}

void TImageDBPreview::Build(const std::string& catalogFile, TvxLayout* layout,
                            TvxFramedScrollBox* scrollBox) {
  // Nothing decoded for the block before may land on a reused cell.
  FLoader.CancelAll();
  for (TPreviewCell& cell : FButtons) {
    cell.button->SetVisible(false);
    SetPainted(*cell.button, false);
    cell.button->ClearBitmap();
    cell.file.clear();
    cell.picture = TPreviewPicture::Missing;
  }
  FCount = 0;
  FCellOfId.clear();
  FKept = {};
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
  const std::int32_t count = std::min(FRecordset.RecordCount, kMostCells);
  if (count < 1) return;
  FCount = count;

  const PreviewGridGeometry grid = Geometry(scrollBox->Width(), count);
  for (std::int32_t i = 0; i < count; ++i) {
    TPreviewCell& cell = CellAt(static_cast<std::size_t>(i), layout);
    cell.button->SetVisible(true);
    cell.tag = FRecordset.FieldAsInteger("ID");
    FCellOfId.emplace(cell.tag, i);
    cell.button->SetText(Wide(FRecordset.FieldAsString("T2")));
    FRecordset.Next();
  }
  Place(grid, static_cast<std::size_t>(count), layout);
  KeepPicturesInView(scrollBox);
}

void TImageDBPreview::Arrange(TvxLayout* layout, TvxFramedScrollBox* scrollBox) {
  // Hidden cells of an earlier, larger block count too: the layout keeps
  // their rows.
  const auto count = static_cast<std::int32_t>(FButtons.size());
  if (count < 1) return;
  Place(Geometry(scrollBox->Width(), count), FButtons.size(), layout);
  KeepPicturesInView(scrollBox);
}

void TImageDBPreview::SetImage(std::int32_t id, const std::string& file) {
  const auto found = FCellOfId.find(id);
  if (found == FCellOfId.end()) return;
  const std::int32_t index = found->second;
  TPreviewCell& cell = FButtons[static_cast<std::size_t>(index)];
  // The file may have been replaced under the same name: decoded anew. The
  // old picture shows until then.
  if (cell.picture == TPreviewPicture::Decoding) FLoader.Forget(index);
  cell.picture = TPreviewPicture::Missing;
  cell.file = file;
  if (FKept.Contains(index)) RequestPicture(index);
}

void TImageDBPreview::KeepPicturesInView(TvxFramedScrollBox* scrollBox) {
  const double top = scrollBox->ScrollPosition().y();
  const double height = scrollBox->ViewSize().height();
  const double margin = kScreensKeptAroundView * height;
  const double width = scrollBox->Width();
  const TPreviewCellRange inView = CellsBetween(top, top + height, width);
  const TPreviewCellRange kept = CellsBetween(top - margin, top + height + margin, width);
  for (std::int32_t index = FKept.first; index <= FKept.last; ++index) {
    if (!kept.Contains(index)) ReleasePicture(index);
  }
  for (std::int32_t index = kept.first; index <= kept.last; ++index) {
    if (!FKept.Contains(index)) SetPainted(*FButtons[static_cast<std::size_t>(index)].button, true);
  }
  FKept = kept;
  FLoader.Prefer(inView.first, inView.last);
  for (std::int32_t index = inView.first; index <= inView.last; ++index) RequestPicture(index);
  for (std::int32_t index = kept.first; index <= kept.last; ++index) RequestPicture(index);
}

void TImageDBPreview::RequestPicture(std::int32_t index) {
  TPreviewCell& cell = FButtons[static_cast<std::size_t>(index)];
  if (cell.file.empty() || cell.picture != TPreviewPicture::Missing) return;
  // Decoded at the size the cell draws it in device pixels, up or down: a
  // block of thousands of cells must not hold full-size pictures. The path
  // holds the file system's own bytes.
  const QSize shown = (cell.button->BitmapRect().size() * cell.button->DevicePixelRatio())
                          .toSize()
                          .expandedTo(QSize(1, 1));
  FLoader.Load(index, QFile::decodeName(QByteArray::fromStdString(cell.file)), shown,
               /*enlarge=*/true);
  cell.picture = TPreviewPicture::Decoding;
}

void TImageDBPreview::ReleasePicture(std::int32_t index) {
  TPreviewCell& cell = FButtons[static_cast<std::size_t>(index)];
  if (cell.picture == TPreviewPicture::Decoding) FLoader.Forget(index);
  cell.picture = TPreviewPicture::Missing;
  cell.button->ClearBitmap();
  SetPainted(*cell.button, false);
}

void TImageDBPreview::PictureDecoded(int index, const QImage& picture) {
  if (index < 0 || index >= FCount) return;
  TPreviewCell& cell = FButtons[static_cast<std::size_t>(index)];
  if (cell.picture != TPreviewPicture::Decoding) return;
  // A file that is no readable picture leaves the cell without one.
  cell.button->SetBitmap(picture);
  cell.picture = TPreviewPicture::Shown;
}

void TImageDBPreview::CellClick(TvxBitmapButton* cell) {
  const std::string category = Narrow(cell->Text());
  FHost.CategoryChosen(category);
  if (FCellGeometry.kind == 1) {
    // Without a movie the grid stays as it is.
    if (!PlayCategoryMovie(category)) return;
  } else if (FCellGeometry.kind == 0) {
    FHost.ShowCategoryPictures();
  }
  FHost.CategoryShown();
}

bool TImageDBPreview::PlayCategoryMovie(const std::string& category) {
  if (!FDatabase.Open(FDbPath)) return false;
  // A query that fails finds no rows.
  FRecordset.Query(MovieUrlStatement(FHost.OpenBlockName(), category));
  const bool found = FRecordset.RecordCount > 0;
  const std::string url = found ? FRecordset.FieldAsString("URLT") : std::string();
  FRecordset.Close();
  FDatabase.Close();
  if (found) FHost.PlayMovie(url);
  return found;
}

}  // namespace tessivar
