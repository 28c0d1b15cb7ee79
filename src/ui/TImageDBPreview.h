#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/TSDatabase.h"
#include "catalogue/TSRecordset.h"

class TdxGUIObjectLayer;
class TFormMain;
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

// One cell of the grid: a bitmap button owned by the grid's layout, and the
// picture ID of the catalogue row it shows.
struct TPreviewCell {
  TvxBitmapButton* Button = nullptr;
  std::int32_t Tag = 0;
};

// The category grid of an open block: one captioned cell per catalogue row
// that has a preview image, newest first. The cells are made when a block
// first needs them and afterwards only hidden and reused, so opening blocks
// over and over costs no new controls.
class TImageDBPreview {
 public:
  TImageDBPreview(TFormMain& window, TdxGUIObjectLayer* layer);
  TImageDBPreview(const TImageDBPreview&) = delete;
  TImageDBPreview& operator=(const TImageDBPreview&) = delete;

  // Shows one cell per row of the catalogue at `catalogFile`; a catalogue
  // that cannot be read leaves every cell hidden.
  void Build(const std::string& catalogFile, TvxLayout* layout, TvxFramedScrollBox* scrollBox);
  // Places every cell made so far (hidden ones too) for the box's width.
  void Arrange(TvxLayout* layout, TvxFramedScrollBox* scrollBox);
  // Gives the first cell showing picture `id` the image in `file`, decoded at
  // the size the cell draws it; a file that is no readable image leaves the
  // cell without a picture.
  void SetImage(std::int32_t id, const std::string& file);
  // A click on a cell: the category's pictures, or its movie.
  void CellClick(TvxBitmapButton* cell);

  // The grid's geometry for `cells` cells in a box `boxWidth` wide. A box
  // narrower than one step gets one column.
  PreviewGridGeometry Geometry(double boxWidth, std::int32_t cells) const;

  std::int32_t FCellHeight = 100;
  std::int32_t FCellWidth = 100;
  std::int32_t FMarginLeft = 30;
  std::int32_t FMarginTop = 30;
  std::int32_t FSpacing = 15;
  std::int32_t FBitmapSize = 80;
  std::int32_t FKind = 0;  // 0 picture block, 1 movie block
  // Every cell made so far; position = cell number.
  std::vector<TPreviewCell> FButtons;
  TdxGUIObjectLayer* FLayer;
  TSDatabase FDatabase;
  TSRecordset FRecordset{&FDatabase};
  std::string FDbPath;

 private:
  // The cell at position `index`, made (on the layout) when there is none yet.
  TPreviewCell& CellAt(std::size_t index, TvxLayout* layout);
  // Sets the layout's bounds and puts the first `count` cells in their places.
  void Place(const PreviewGridGeometry& grid, std::size_t count, TvxLayout* layout);
  // Plays the category's movie; false when the catalogue names none.
  bool PlayCategoryMovie();
  void ShowCategoryPictures();

  TFormMain& FWindow;
};
