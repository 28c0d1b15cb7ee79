#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/TSDatabase.h"
#include "catalogue/TSRecordset.h"
#include "scene/TvxThumbnailLoader.h"
#include "ui/PreviewGridHost.h"

namespace tessivar {

class TdxGUIObjectLayer;
class TvxBitmapButton;
class TvxFramedScrollBox;
class TvxLayout;

// Where the cells of a grid go: `columns` cells per row, rows counted for
// `cells` cells, each cell in a step of stepWidth x stepHeight.
struct PreviewGridGeometry {
  std::int32_t stepWidth = 0;
  std::int32_t stepHeight = 0;
  std::int32_t columns = 1;
  std::int32_t rows = 0;
  std::int32_t layoutWidth = 0;
  std::int32_t layoutHeight = 0;
};

// What a block sets of its grid: the size of its cells and of the picture in
// each, the grid's margins and the spacing around each cell, and the block's
// kind, which decides what a click on a cell opens. The defaults are the
// grid's before any block set it.
struct PreviewCellGeometry {
  std::int32_t cellWidth = 100;
  std::int32_t cellHeight = 100;
  std::int32_t marginLeft = 30;
  std::int32_t marginTop = 30;
  std::int32_t spacing = 15;
  std::int32_t bitmapSize = 80;
  std::int32_t kind = 0;  // 0 picture block, 1 movie block
};

// Where a cell's picture is: not held (none given yet, released, or its file
// replaced), being decoded, or shown as decoded from the cell's file (no
// picture when the file is unreadable).
enum class TPreviewPicture { Missing, Decoding, Shown };

// One cell of the grid: a bitmap button owned by the grid's layout, the
// picture ID of the catalogue row it shows, and its preview image file.
struct TPreviewCell {
  TvxBitmapButton* button = nullptr;
  std::int32_t tag = 0;
  std::string file;
  TPreviewPicture picture = TPreviewPicture::Missing;
};

// Cell numbers first to last; empty when last < first.
struct TPreviewCellRange {
  std::int32_t first = 0;
  std::int32_t last = -1;
  bool Contains(std::int32_t cell) const { return cell >= first && cell <= last; }
};

// The category grid of an open block: one captioned cell per catalogue row
// that has a preview image, newest first. The cells are made when a block
// first needs them and afterwards only hidden and reused, so opening blocks
// over and over costs no new controls. Pictures are decoded off the window's
// thread, the cells in view first, and only the cells in view or near it
// hold theirs: a block of thousands of cells keeps a few screens of pictures.
// Only those cells are painted, too: the others lie outside the view.
class TImageDBPreview {
 public:
  // How far from the view, in heights of the view above and below it, cells
  // keep their pictures: a scroll back and forth within it decodes nothing.
  static constexpr double kScreensKeptAroundView = 1;
  // The most cells a grid shows; a catalogue's rows past them get none. Each
  // cell is a control of the scene, made once and kept for the window's life,
  // and a grid is built in one go on the window's thread: ten thousand cells
  // (a few hundred rows to scroll, far beyond any real block) build in about
  // a second and take some tens of MiB, where a million would hold the window
  // for minutes and take gigabytes.
  static constexpr std::int32_t kMostCells = 10000;

  TImageDBPreview(PreviewGridHost& host, TdxGUIObjectLayer* layer);
  TImageDBPreview(const TImageDBPreview&) = delete;
  TImageDBPreview& operator=(const TImageDBPreview&) = delete;

  // Shows one cell per row of the catalogue at `catalogFile`; a catalogue
  // that cannot be read leaves every cell hidden. Decodes for the block
  // before are dropped.
  void Build(const std::string& catalogFile, TvxLayout* layout, TvxFramedScrollBox* scrollBox);
  // Places every cell made so far (hidden ones too) for the box's width.
  void Arrange(TvxLayout* layout, TvxFramedScrollBox* scrollBox);
  // Gives the first cell showing picture `id` the image in `file`, decoded at
  // the size the cell draws it once the cell is in view or near it; a file
  // that is no readable image leaves the cell without a picture.
  void SetImage(std::int32_t id, const std::string& file);
  // Brings the pictures in line with what `scrollBox` shows: decodes those of
  // the cells in view and near it, and releases those of cells farther away.
  void KeepPicturesInView(TvxFramedScrollBox* scrollBox);
  // A click on a cell: the category's pictures, or its movie.
  void CellClick(TvxBitmapButton* cell);

  // The grid's geometry for `cells` cells in a box `boxWidth` wide. A box
  // narrower than one step gets one column.
  PreviewGridGeometry Geometry(double boxWidth, std::int32_t cells) const;

  // Takes the block's geometry and kind for the next Build and the clicks
  // after it. Cells made already keep the cell and picture sizes they were
  // made with.
  void SetCellGeometry(const PreviewCellGeometry& geometry) { FCellGeometry = geometry; }
  const PreviewCellGeometry& CellGeometry() const { return FCellGeometry; }
  // Every cell made so far, hidden ones of an earlier, larger block too;
  // position = cell number.
  const std::vector<TPreviewCell>& Cells() const { return FButtons; }
  // The catalogue the last Build read; "" before the first.
  const std::string& CataloguePath() const { return FDbPath; }
  // The layer the grid shows on.
  TdxGUIObjectLayer* Layer() const { return FLayer; }

 private:
  // The cell at position `index`, made (on the layout) when there is none yet.
  TPreviewCell& CellAt(std::size_t index, TvxLayout* layout);
  // Sets the layout's bounds and puts the first `count` cells in their places.
  void Place(const PreviewGridGeometry& grid, std::size_t count, TvxLayout* layout);
  // The cells of the open block in rows that reach between content heights
  // `top` and `bottom` of a box `boxWidth` wide.
  TPreviewCellRange CellsBetween(double top, double bottom, double boxWidth) const;
  // Plays the movie of `category` in the open block; false when the
  // catalogue names none.
  bool PlayCategoryMovie(const std::string& category);
  // Starts decoding the file of cell `index` unless it has none or its
  // picture is shown or under way.
  void RequestPicture(std::int32_t index);
  // Lets go of the picture of cell `index` and of any decode for it; the cell
  // is left out of painting until it comes near the view again.
  void ReleasePicture(std::int32_t index);
  void PictureDecoded(int index, const QImage& picture);

  PreviewCellGeometry FCellGeometry;
  std::vector<TPreviewCell> FButtons;
  TdxGUIObjectLayer* FLayer;
  TSDatabase FDatabase;
  TSRecordset FRecordset{&FDatabase};
  std::string FDbPath;
  PreviewGridHost& FHost;
  // Cells of the open block: the first FCount of FButtons.
  std::int32_t FCount = 0;
  // The first cell of the open block showing each picture ID.
  std::unordered_map<std::int32_t, std::int32_t> FCellOfId;
  // The cells that may hold pictures now.
  TPreviewCellRange FKept;
  TvxThumbnailLoader FLoader;
};

}  // namespace tessivar
