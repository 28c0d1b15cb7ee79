#include <QColor>
#include <QImage>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "MainFormTestSupport.h"
#include "scene/SceneTestSupport.h"
#include "scene/TdxScene.h"
#include "scene/TvxAniIndicator.h"
#include "scene/TvxBitmapButton.h"
#include "scene/TvxButton.h"
#include "scene/TvxFlashPlayer.h"
#include "scene/TvxFramedScrollBox.h"
#include "scene/TvxHudPanel.h"
#include "scene/TvxImageViewer.h"
#include "scene/TvxLayout.h"
#include "scene/TvxScrollArrow.h"
#include "scene/TvxText.h"
#include "scene/TvxThumbnailLoader.h"
#include "support/CatalogueFixture.h"
#include "ui/BlockBarPage.h"
#include "ui/TImageDBPreview.h"

namespace tessivar {

namespace {

using scenetest::PicturePipe;
using testsupport::WriteFileBytes;
using uitest::RunLoopUntil;

struct Row {
  int id;
  std::string t1;
  std::string t2;
  std::optional<std::string> durl;
  std::optional<std::string> urlt = std::nullopt;
};

// A catalogue file with the table the program reads, written with SQLite
// itself so the grid's own reading is what is under test.
void WriteCatalogue(const std::string& path, const std::vector<Row>& rows) {
  fixture::CatalogueWriter writer(path);
  for (const Row& row : rows)
    writer.Add({.id = row.id, .t1 = row.t1, .t2 = row.t2, .durl = row.durl, .urlt = row.urlt});
  writer.Commit();
}

// Decodes run on idle processor time only: a busy machine may hold them long.
constexpr int kDecodeBoundMs = 60000;

// A preview image address where nothing listens: an open block's
// preview pass gets no picture from it.
std::string Unreachable(int id) {
  return "http://127.0.0.1:1/" + std::to_string(id);
}

// `count` cells, IDs 1..count, each with a preview image address.
std::vector<Row> Cells(int count) {
  std::vector<Row> rows;
  for (int id = 1; id <= count; ++id)
    rows.push_back({id, "Scenery", "c" + std::to_string(id), Unreachable(id)});
  return rows;
}

// The geometry's figures, the cell's height first.
auto HeightFirst(const PreviewCellGeometry& g) {
  return std::make_tuple(g.cellHeight, g.cellWidth, g.marginLeft, g.marginTop, g.spacing,
                         g.bitmapSize, g.kind);
}

std::vector<bool> Visibility(const TImageDBPreview& grid) {
  std::vector<bool> shown;
  for (const TPreviewCell& cell : grid.Cells()) shown.push_back(cell.button->Visible());
  return shown;
}

QPointF PositionOf(const TPreviewCell& cell) {
  return {cell.button->X(), cell.button->Y()};
}

QColor CentreOf(const QImage& picture) {
  return picture.pixelColor(picture.rect().center());
}

// Where a cell is in the box's own coordinates, as scrolled.
QRectF InBox(const TPreviewCell& cell, const TvxFramedScrollBox& box) {
  return cell.button->mapRectToItem(&box, cell.button->boundingRect());
}

bool InView(const TPreviewCell& cell, const TvxFramedScrollBox& box) {
  const QRectF shown = InBox(cell, box);
  return shown.bottom() > 0 && shown.top() < box.Height();
}

// The window at its designed size with nothing started; the grid is the
// window's own.
class PreviewGridTest : public uitest::MainFormTest {
 protected:
  PreviewGridTest() {
    // An open block's preview pass keeps what it fetches here.
    CacheFolder = cache.Slashed();
    WriteSettings("[DDF]\nurl=\n");
    window = MakeWindow();
    // Shown, so that resizing runs the window's resize handling at once.
    window->show();
    EXPECT_TRUE(uitest::RunIdles());
  }

  TImageDBPreview& Grid() const { return *Probe(*window).Grid(); }

  std::string Catalogue(const std::string& name, const std::vector<Row>& rows) const {
    std::string path = folder / name;
    WriteCatalogue(path, rows);
    return path;
  }

  // Built on screen, as opening a block builds it: the cells in view decode
  // their pictures.
  void BuildGrid(const std::string& catalogue) const {
    Probe(*window).ShowPreviewGrid();
    Grid().Build(catalogue, Probe(*window).Design().LayoutPreview,
                 Probe(*window).Design().PreviewScrollBox);
  }

  // A bar of `blocks` blocks reading one catalogue, the last of them with
  // `blockKeys`: the last block's catalogue arrives and the block is opened
  // as a click opens it.
  void OpenBlock(const std::string& blockKeys, const std::vector<Row>& rows, int blocks = 1) {
    Catalogue("cat.db", rows);
    std::string directory = "[BLOCK]\nnum=" + std::to_string(blocks) + "\ntop=5\n";
    for (int n = 1; n <= blocks; ++n)
      directory += "[bk" + std::to_string(n) + "]\ntxt=Scenery\ndb=cat.db\n";
    WriteFileBytes(folder / "df.rar", directory + blockKeys);
    window->ContentPort().BuildBlockBar(folder / "df.rar");
    BlockBarPage& bar = Probe(*window).BlockBar();
    ASSERT_EQ(bar.BlockButtons().size(), static_cast<std::size_t>(blocks));
    // The catalogue download's step once the file is in place.
    window->ContentPort().CatalogueArrived(blocks - 1, folder / "cat.db");
    bar.OpenBlock(bar.BlockButtons().back());
  }

  std::string Picture(const std::string& name, QSize size,
                      const QColor& colour = QColor(200, 30, 30)) const {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    std::string path = folder / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
  }

  // Whether the window as drawn in `drawn` shows the caption of `cell`: light
  // pixels on the cell's darker face.
  bool CaptionDrawn(const QImage& drawn, const TvxBitmapButton& cell) const {
    const QRectF caption = cell.CaptionRect();
    const double ratio = drawn.devicePixelRatio();
    const QRect area(Probe(*window).InView(cell, caption.topLeft()) * ratio,
                     Probe(*window).InView(cell, caption.bottomRight()) * ratio);
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (drawn.pixelColor(x, y).red() > 0xA0) return true;
    return false;
  }

  // Waits until cell `index` shows what was decoded from its file.
  bool Shown(std::size_t index) const {
    return RunLoopUntil([&] { return Grid().Cells().at(index).picture == TPreviewPicture::Shown; },
                        kDecodeBoundMs);
  }

  // Every cell of the first `cells` that shows in the box has a picture.
  bool EveryCellInViewShown(std::size_t cells) const {
    for (std::size_t i = 0; i < cells; ++i) {
      const TPreviewCell& cell = Grid().Cells()[i];
      if (InView(cell, *Probe(*window).Design().PreviewScrollBox) && cell.button->Bitmap().isNull())
        return false;
    }
    return true;
  }

  // `cells` cells, all given the same picture.
  void BuildGridWithPictures(int cells) const {
    BuildGrid(Catalogue("cat.db", Cells(cells)));
    const std::string picture = Picture("p.png", {60, 40});
    for (int id = 1; id <= cells; ++id) Grid().SetImage(id, picture);
  }

  testsupport::TempFolder cache;
  std::unique_ptr<TFormMain> window;
};

TEST_F(PreviewGridTest, StartsWithTheConstructionGeometryAndNoCells) {
  const TImageDBPreview& grid = Grid();
  EXPECT_EQ(HeightFirst(grid.CellGeometry()), std::make_tuple(100, 100, 30, 30, 15, 80, 0));
  EXPECT_TRUE(grid.Cells().empty());
  EXPECT_EQ(grid.Layer(), Probe(*window).Design().GUIObjectLayerImage);
  // 860 / 130 = 6.6 in a box 920 wide.
  const PreviewGridGeometry geometry = grid.Geometry(920, 13);
  EXPECT_EQ(geometry.stepWidth, 130);
  EXPECT_EQ(geometry.stepHeight, 130);
  EXPECT_EQ(geometry.columns, 6);
}

// Builds a grid of `cells` rows in a box of its own, then checks the layout
// and one cell against figures worked out by hand.
TEST_F(PreviewGridTest, PlacesCellsRowByRowForTheBoxWidth) {
  struct Case {
    const char* name;
    double boxWidth;
    int margin, cellWidth, cellHeight, spacing, cells;
    int columns, rows;
    QRectF layout;
    int probe;
    QPointF probeAt;
  };
  const Case cases[] = {
      // 860 / 140 = 6.14: six columns, 13 cells in three rows.
      {"wide cells", 920, 30, 100, 120, 20, 13, 6, 3, {30, 30, 840, 480}, 6, {20, 180}},
      {"twelve fill two rows", 920, 30, 100, 120, 20, 12, 6, 2, {30, 30, 840, 320}, 11, {720, 180}},
      // Construction values: step 130, 860 / 130 = 6.6.
      {"construction values", 920, 30, 100, 100, 15, 13, 6, 3, {30, 30, 780, 390}, 6, {15, 145}},
      {"other margin", 500, 10, 80, 80, 10, 7, 4, 2, {10, 10, 400, 200}, 5, {110, 110}},
      // Narrower than one step (90 / 140 = 0.6): one column.
      {"narrower than a step", 150, 30, 100, 120, 20, 3, 1, 3, {30, 30, 140, 480}, 2, {20, 340}},
      {"narrower than the margins",
       40,
       30,
       100,
       120,
       20,
       2,
       1,
       2,
       {30, 30, 140, 320},
       1,
       {20, 180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TvxFramedScrollBox box;
    box.SetSize(c.boxWidth, 400);
    auto* layout = new TvxLayout(box.Content());  // owned by the box
    TImageDBPreview grid(Probe(*window).GridHost(), Probe(*window).Design().GUIObjectLayerImage);
    grid.SetCellGeometry({.cellWidth = c.cellWidth,
                          .cellHeight = c.cellHeight,
                          .marginLeft = c.margin,
                          .marginTop = c.margin,
                          .spacing = c.spacing});

    grid.Build(Catalogue(std::string(c.name) + ".db", Cells(c.cells)), layout, &box);

    const PreviewGridGeometry geometry = grid.Geometry(c.boxWidth, c.cells);
    EXPECT_EQ(geometry.columns, c.columns);
    EXPECT_EQ(geometry.rows, c.rows);
    ASSERT_EQ(grid.Cells().size(), static_cast<std::size_t>(c.cells));
    EXPECT_EQ(QRectF(layout->X(), layout->Y(), layout->Width(), layout->Height()), c.layout);
    EXPECT_EQ(PositionOf(grid.Cells()[c.probe]), c.probeAt);
    EXPECT_EQ(PositionOf(grid.Cells()[0]), QPointF(c.spacing, c.spacing));

    // Arranging again for the same box changes nothing.
    grid.Arrange(layout, &box);
    EXPECT_EQ(QRectF(layout->X(), layout->Y(), layout->Width(), layout->Height()), c.layout);
    EXPECT_EQ(PositionOf(grid.Cells()[c.probe]), c.probeAt);
  }
}

TEST_F(PreviewGridTest, OneCellPerRowWithAnImageAddressNewestFirst) {
  BuildGrid(Catalogue("cat.db", {{3, "Scenery", "Lakes", "http://h/3"},
                                 {9, "Scenery", "Hills", "http://h/9"},
                                 {5, "Scenery", "No image", ""},
                                 {7, "Scenery", "No image either", std::nullopt},
                                 {4, "Scenery", "Rivers", "http://h/4"}}));

  const TImageDBPreview& grid = Grid();
  ASSERT_EQ(grid.Cells().size(), 3u);
  const std::tuple<int, QString> expected[] = {{9, "Hills"}, {4, "Rivers"}, {3, "Lakes"}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TPreviewCell& cell = grid.Cells()[i];
    EXPECT_EQ(std::make_tuple(cell.tag, cell.button->Text()), expected[i]);
    EXPECT_TRUE(cell.button->Visible());
    EXPECT_EQ(cell.button->parentItem(), Probe(*window).Design().LayoutPreview);
    EXPECT_EQ(cell.button->Width(), 100);
    EXPECT_EQ(cell.button->Height(), 100);
    EXPECT_EQ(cell.button->BitmapSize(), 80);
    EXPECT_TRUE(cell.button->Bitmap().isNull());
    EXPECT_LE(cell.button->BitmapRect().bottom(), cell.button->CaptionRect().top());
  }
  EXPECT_EQ(grid.CataloguePath(), folder / "cat.db");
}

TEST_F(PreviewGridTest, ASmallerBlockReusesCellsAndHiddenOnesStillCountInArrange) {
  TImageDBPreview& grid = Grid();
  grid.SetCellGeometry({.cellWidth = 100, .cellHeight = 120, .spacing = 20});
  BuildGrid(Catalogue("big.db", Cells(20)));
  ASSERT_EQ(grid.Cells().size(), 20u);
  std::vector<TvxBitmapButton*> first;
  for (const TPreviewCell& cell : grid.Cells()) first.push_back(cell.button);
  grid.Cells()[0].button->SetBitmap(QImage(10, 10, QImage::Format_RGB32));
  // A reused cell keeps the size it was made with.
  grid.SetCellGeometry({.cellWidth = 60, .cellHeight = 120, .spacing = 20});

  BuildGrid(Catalogue("small.db", Cells(5)));

  ASSERT_EQ(grid.Cells().size(), 20u);
  for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(grid.Cells()[i].button, first[i]);
  std::vector<bool> expected(20, false);
  std::fill_n(expected.begin(), 5, true);
  EXPECT_EQ(Visibility(grid), expected);
  EXPECT_EQ(grid.Cells()[0].tag, 5);
  EXPECT_EQ(grid.Cells()[0].button->Text(), "c5");
  EXPECT_EQ(grid.Cells()[0].button->Width(), 100);
  EXPECT_TRUE(grid.Cells()[0].button->Bitmap().isNull());

  const double boxWidth = Probe(*window).Design().PreviewScrollBox->Width();
  const PreviewGridGeometry forFive = grid.Geometry(boxWidth, 5);
  const PreviewGridGeometry forTwenty = grid.Geometry(boxWidth, 20);
  ASSERT_LT(forFive.rows, forTwenty.rows) << "the box is too wide for this check";
  EXPECT_EQ(Probe(*window).Design().LayoutPreview->Height(), forFive.layoutHeight);
  // Resizing arranges all twenty: the layout keeps the rows of the hidden cells.
  window->resize(window->width() + 1, window->height());
  EXPECT_EQ(Probe(*window).Design().LayoutPreview->Height(), forTwenty.layoutHeight);
}

TEST_F(PreviewGridTest, ACatalogueThatCannotBeReadLeavesEveryCellHidden) {
  BuildGrid(Catalogue("cat.db", Cells(4)));
  ASSERT_EQ(Visibility(Grid()), std::vector<bool>(4, true));
  WriteFileBytes(folder / "broken.db", "not a catalogue");
  for (const std::string& path :
       {folder / "missing.db", folder / "broken.db", Catalogue("empty.db", {})}) {
    SCOPED_TRACE(path);
    BuildGrid(path);
    EXPECT_EQ(Visibility(Grid()), std::vector<bool>(4, false));
    BuildGrid(folder / "cat.db");
  }
}

TEST_F(PreviewGridTest, OpeningABlockBuildsItsGridAndResizingReArrangesIt) {
  OpenBlock("w=100\nh=120\nleft=30\nspace=20\nsize=90\n", Cells(13));

  const TImageDBPreview& grid = Grid();
  EXPECT_EQ(HeightFirst(grid.CellGeometry()), std::make_tuple(120, 100, 30, 30, 20, 90, 0));
  EXPECT_EQ(grid.CataloguePath(), folder / "cat.db");
  ASSERT_EQ(Visibility(grid), std::vector<bool>(13, true));
  EXPECT_EQ(grid.Cells()[0].button->BitmapSize(), 90);

  // Laid out for whatever width the box has after each resize.
  for (const int windowWidth : {1200, 700, 1000}) {
    SCOPED_TRACE(windowWidth);
    window->resize(windowWidth, window->height());
    const double boxWidth = Probe(*window).Design().PreviewScrollBox->Width();
    const int columns = std::max(1, static_cast<int>((boxWidth - 60) / 140));
    // Whole rows: 13 cells take this many, and cell 12 stands in this one.
    const int rows = (13 + columns - 1) / columns;
    const int rowOfLast = 12 / columns;
    const TvxLayout* layout = Probe(*window).Design().LayoutPreview;
    EXPECT_EQ(QRectF(layout->X(), layout->Y(), layout->Width(), layout->Height()),
              QRectF(30, 30, 140 * columns, 160 * rows));
    EXPECT_EQ(PositionOf(grid.Cells()[12]),
              QPointF(20 + (12 % columns) * 140, 20 + rowOfLast * 160));
  }
}

// Larger pictures are fitted down and smaller ones up to the cell's square.
TEST_F(PreviewGridTest, AnImageGoesIntoTheFirstCellWithItsIdAtTheSizeItIsShown) {
  BuildGrid(Catalogue("cat.db", {{7, "Scenery", "Lakes", "http://h/7a"},
                                 {7, "Scenery", "Lakes again", "http://h/7b"},
                                 {2, "Scenery", "Hills", "http://h/2"}}));
  const TImageDBPreview& grid = Grid();
  ASSERT_EQ(grid.Cells().size(), 3u);

  for (const QSize size : {QSize(1600, 1200), QSize(20, 15)}) {
    SCOPED_TRACE(size.width());
    Grid().SetImage(7, Picture("p" + std::to_string(size.width()) + ".png", size));
    ASSERT_TRUE(Shown(0));

    const QImage shown = grid.Cells()[0].button->Bitmap();
    ASSERT_FALSE(shown.isNull());
    const QSizeF square = grid.Cells()[0].button->BitmapRect().size();
    EXPECT_LE(shown.width(), square.width());
    EXPECT_LE(shown.height(), square.height());
    EXPECT_GE(shown.width(), square.width() - 1);
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(200, 30, 30));
    EXPECT_TRUE(grid.Cells()[1].file.empty());
    EXPECT_TRUE(grid.Cells()[1].button->Bitmap().isNull());
  }

  // No cell shows picture 99.
  Grid().SetImage(99, Picture("other.png", {20, 20}));
  EXPECT_TRUE(grid.Cells()[2].file.empty());
}

// The worker gives a cell its file again when the file was fetched anew
// under the same name: the cell shows what the file holds now, or nothing
// once it holds no picture. A file is read for what its bytes are, whatever
// its name says.
TEST_F(PreviewGridTest, AFileGivenAgainIsDecodedAgainAndOneThatIsNoPictureLeavesTheCellEmpty) {
  BuildGrid(Catalogue("cat.db", Cells(2)));
  WriteFileBytes(folder / "fake.jpg", "<html>not found</html>");
  struct Step {
    const char* name;
    std::string file;
    std::optional<QColor> shown;
  };
  const Step steps[] = {
      {"a picture", "preview.png", QColor(Qt::red)},
      {"the same file replaced", "preview.png", QColor(Qt::green)},
      {"no picture", "fake.jpg", std::nullopt},
      {"a picture again", "preview.png", QColor(Qt::blue)},
      {"a PNG under a JPEG name", "misnamed.jpg", QColor(Qt::yellow)},
      {"a missing file", "missing.png", std::nullopt},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.shown) Picture(step.file, {40, 30}, *step.shown);
    Grid().SetImage(2, folder / step.file);
    ASSERT_TRUE(Shown(0));
    const QImage shown = Grid().Cells()[0].button->Bitmap();
    if (step.shown) {
      ASSERT_FALSE(shown.isNull());
      EXPECT_EQ(CentreOf(shown), *step.shown);
    } else {
      EXPECT_TRUE(shown.isNull());
    }
  }
}

TEST_F(PreviewGridTest, SetPreviewImageTakesOnlyImagesOfTheOpenBlockAndAlwaysGoesOn) {
  // The second of two blocks is open.
  OpenBlock("", Cells(2), 2);
  const std::string picture = Picture("p.png", {40, 40});

  EXPECT_TRUE(window->ContentPort().SetPreviewImage(0, 2, picture));
  EXPECT_TRUE(Grid().Cells()[0].file.empty());

  EXPECT_TRUE(window->ContentPort().SetPreviewImage(1, 2, picture));
  ASSERT_TRUE(Shown(0));
  EXPECT_FALSE(Grid().Cells()[0].button->Bitmap().isNull());
  EXPECT_TRUE(Grid().Cells()[1].button->Bitmap().isNull());
}

// A grid many screens tall, scrolled a screen at a time as the wheel or the
// keys would: each screen shows its cells' pictures, and cells left more
// than the kept margin behind hold none.
TEST_F(PreviewGridTest, ScrollingThroughTheGridShowsTheCellsComingIntoViewAndReleasesTheRest) {
  constexpr int kCells = 200;
  BuildGridWithPictures(kCells);

  const TvxFramedScrollBox& box = *Probe(*window).Design().PreviewScrollBox;
  const double screen = box.ViewSize().height();
  ASSERT_GT(screen, 0);
  // A cell whose row reaches into the margin may keep its picture.
  const double kept = TImageDBPreview::kScreensKeptAroundView * screen +
                      Grid().Geometry(box.Width(), kCells).stepHeight;
  ASSERT_GT(box.ContentSize().height(), 2 * (screen + kept)) << "too few cells to scroll far";
  const auto everyCellInViewShown = [&] { return EveryCellInViewShown(kCells); };

  std::vector<bool> seen(kCells, false);
  for (double top = 0;; top += screen) {
    SCOPED_TRACE(top);
    Probe(*window).Design().PreviewScrollBox->ScrollTo({0, top});
    ASSERT_TRUE(RunLoopUntil(everyCellInViewShown, kDecodeBoundMs));
    for (std::size_t i = 0; i < kCells; ++i) {
      const TPreviewCell& cell = Grid().Cells()[i];
      const QRectF shown = InBox(cell, box);
      if (InView(cell, box)) seen[i] = true;
      if (shown.bottom() < -kept || shown.top() > box.Height() + kept) {
        EXPECT_TRUE(cell.button->Bitmap().isNull()) << "cell " << i;
      }
    }
    // Scrolled no further: the last screen.
    if (box.ScrollPosition().y() < top) break;
  }
  EXPECT_EQ(seen, std::vector<bool>(kCells, true));

  // The first cells, released on the way down, are decoded again.
  Probe(*window).Design().PreviewScrollBox->ScrollTo({0, 0});
  EXPECT_TRUE(RunLoopUntil(everyCellInViewShown, kDecodeBoundMs));
  EXPECT_TRUE(Grid().Cells().back().button->Bitmap().isNull());
}

// A taller window shows more rows: their cells are decoded too.
TEST_F(PreviewGridTest, ResizingTheWindowShowsThePicturesOfTheCellsComingIntoView) {
  constexpr int kCells = 200;
  BuildGridWithPictures(kCells);
  const auto everyCellInViewShown = [&] { return EveryCellInViewShown(kCells); };
  ASSERT_TRUE(RunLoopUntil(everyCellInViewShown, kDecodeBoundMs));
  const TvxFramedScrollBox& box = *Probe(*window).Design().PreviewScrollBox;
  const double screen = box.ViewSize().height();
  // The first cell below the view and the kept margin under it.
  const double kept = (1 + TImageDBPreview::kScreensKeptAroundView) * screen +
                      Grid().Geometry(box.Width(), kCells).stepHeight;
  const auto farBelow =
      std::find_if(Grid().Cells().begin(), Grid().Cells().end(),
                   [&](const TPreviewCell& c) { return InBox(c, box).top() > kept; });
  ASSERT_NE(farBelow, Grid().Cells().end());
  EXPECT_TRUE(farBelow->button->Bitmap().isNull());

  window->resize(window->width(), window->height() + static_cast<int>(2 * kept));
  ASSERT_TRUE(InView(*farBelow, box));
  EXPECT_TRUE(RunLoopUntil(everyCellInViewShown, kDecodeBoundMs));
}

// Cells far from the view are left out of painting; whichever way a cell
// comes into view, the window as drawn shows its picture and its caption.
TEST_F(PreviewGridTest, TheWindowDrawsEveryCellThatComesIntoView) {
  constexpr int kCells = 200;
  const QColor colour(30, 140, 220);
  BuildGrid(Catalogue("cat.db", Cells(kCells)));
  const std::string picture = Picture("p.png", {60, 60}, colour);
  for (int id = 1; id <= kCells; ++id) Grid().SetImage(id, picture);
  TvxFramedScrollBox& box = *Probe(*window).Design().PreviewScrollBox;
  const double screen = box.ViewSize().height();

  struct Move {
    const char* name;
    std::function<void()> make;
  };
  const Move moves[] = {
      {"opened", [] {}},
      {"scrolled three screens down",
       [&] {
         box.ScrollTo({0, 3 * screen});
       }},
      {"scrolled back to the top",
       [&] {
         box.ScrollTo({0, 0});
       }},
      {"made taller",
       [&] { window->resize(window->width(), window->height() + static_cast<int>(3 * screen)); }},
      {"scrolled to the end",
       [&] {
         box.ScrollTo({0, box.ContentSize().height()});
       }},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    move.make();
    ASSERT_TRUE(RunLoopUntil([&] { return EveryCellInViewShown(kCells); }, kDecodeBoundMs));
    const QImage drawn = Probe(*window).Design().dxSceneMain->grab().toImage();
    int checked = 0;
    for (const TPreviewCell& cell : Grid().Cells()) {
      const QRectF shown = InBox(cell, box);
      if (shown.top() < 0 || shown.bottom() > box.Height()) continue;
      const QPointF centre = cell.button->BitmapRect().center();
      const QPoint at = Probe(*window).InView(*cell.button, centre) * drawn.devicePixelRatio();
      EXPECT_EQ(drawn.pixelColor(at), colour) << cell.button->Text().toStdString();
      EXPECT_TRUE(CaptionDrawn(drawn, *cell.button)) << cell.button->Text().toStdString();
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
}

// Every cell's file is a pipe, so the order the decodes open them in is seen:
// the cells in view go ahead of those above and below it, but for the
// decodes the pool's threads took up before the rest were asked for.
TEST_F(PreviewGridTest, TheCellsInViewGetTheirPicturesFirst) {
  constexpr int kCells = 200;
  BuildGrid(Catalogue("cat.db", Cells(kCells)));
  TvxFramedScrollBox& box = *Probe(*window).Design().PreviewScrollBox;
  box.ScrollTo({0, 3 * box.ViewSize().height()});
  std::vector<std::unique_ptr<PicturePipe>> pipes;
  for (int i = 0; i < kCells; ++i) {
    pipes.push_back(std::make_unique<PicturePipe>(folder / ("cell" + std::to_string(i) + ".png")));
    // Cell i shows ID kCells - i.
    Grid().SetImage(kCells - i, pipes.back()->Path().toStdString());
  }
  const auto isDecoding = [&](int i) {
    return Grid().Cells()[i].picture == TPreviewPicture::Decoding;
  };
  std::vector<int> requested;
  for (int i = 0; i < kCells; ++i)
    if (isDecoding(i)) requested.push_back(i);
  const auto isInView = [&](int i) { return InView(Grid().Cells()[i], box); };
  ASSERT_TRUE(std::any_of(requested.begin(), requested.end(), isInView));
  ASSERT_FALSE(std::all_of(requested.begin(), requested.end(), isInView));
  ASSERT_LT(requested.size(), static_cast<std::size_t>(kCells)) << "every cell kept its picture";

  // One decode is let go at a time, and the next only once the one let go
  // has opened its next file: two opened between two looks would be seen in
  // no particular order. Once every cell in view has been opened the order
  // no longer matters, and a thread for the cells in view then has nothing
  // more to open.
  std::vector<int> opened;
  std::deque<int> held;
  std::vector<bool> seen(kCells, false);
  bool awaitingNext = false;
  ASSERT_TRUE(RunLoopUntil(
      [&] {
        for (const int i : requested) {
          if (seen[i] || !pipes[i]->HasReader()) continue;
          seen[i] = true;
          opened.push_back(i);
          held.push_back(i);
          awaitingNext = false;
        }
        const bool viewOpened = std::all_of(requested.begin(), requested.end(),
                                            [&](int i) { return seen[i] || !isInView(i); });
        if (!held.empty() && (!awaitingNext || viewOpened)) {
          pipes[held.front()]->Feed(Qt::green);
          held.pop_front();
          awaitingNext = true;
        }
        return std::none_of(requested.begin(), requested.end(), isDecoding);
      },
      kDecodeBoundMs));
  EXPECT_EQ(opened.size(), requested.size());

  const auto lastOfView = std::find_if(opened.rbegin(), opened.rend(), isInView).base();
  const auto othersBefore =
      std::count_if(opened.begin(), lastOfView, [&](int i) { return !isInView(i); });
  EXPECT_LE(othersBefore, std::max(2, QThread::idealThreadCount()));
}

// The cells are reused by the next block: a decode still running for the
// block before must not put its picture on the cell now showing another.
TEST_F(PreviewGridTest, ANewBlockDropsTheDecodesOfTheBlockBefore) {
  BuildGrid(Catalogue("old.db", Cells(3)));
  PicturePipe held(folder / "held.png");
  Grid().SetImage(3, held.Path().toStdString());
  ASSERT_TRUE(scenetest::WaitFor([&] { return held.HasReader(); }, kDecodeBoundMs));

  BuildGrid(Catalogue("new.db", Cells(2)));
  Grid().SetImage(1, Picture("new.png", {40, 30}, Qt::green));
  ASSERT_TRUE(Shown(1));
  held.Feed(Qt::red);
  ASSERT_TRUE(TvxThumbnailLoader::WaitForDone(kDecodeBoundMs));
  EXPECT_TRUE(uitest::RunIdles());

  EXPECT_TRUE(Grid().Cells()[0].button->Bitmap().isNull());
  EXPECT_EQ(Grid().Cells()[0].picture, TPreviewPicture::Missing);
  EXPECT_EQ(CentreOf(Grid().Cells()[1].button->Bitmap()), QColor(Qt::green));
}

using ScheduleTask = std::tuple<std::string, std::string, std::string, std::string, std::string>;

TEST_F(PreviewGridTest, ClickingACellOfAPictureBlockOpensTheViewerAndSchedulesItsPictures) {
  std::vector<ScheduleTask> tasks;
  window->workers.assignScheduleTask = [&](const std::string& catalogFile, const std::string& table,
                                           const std::string& t1, const std::string& t2,
                                           const std::string& t3) {
    tasks.emplace_back(catalogFile, table, t1, t2, t3);
  };
  OpenBlock("", {{1, "Scenery", "Lakes", Unreachable(1)}});
  Probe(*window).SetSelectedCategory("before");
  Probe(*window).Viewer().Controls().PanelText->SetVisible(true);
  Probe(*window).Viewer().Controls().ScrollArrowLeft1->SetOpacity(1);

  // A real click on the cell.
  const TvxBitmapButton* cell = Grid().Cells().at(0).button;
  Probe(*window).ClickCentre(*cell);

  EXPECT_EQ(tasks,
            (std::vector<ScheduleTask>{{folder / "cat.db", "pic_new", "Scenery", "Lakes", ""}}));
  EXPECT_EQ(Probe(*window).SelectedCategory(), "Lakes");
  EXPECT_TRUE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_FALSE(Probe(*window).Design().PreviewScrollBox->Visible());
  EXPECT_FALSE(Probe(*window).Viewer().Controls().PanelText->Visible());
  EXPECT_FALSE(Probe(*window).Viewer().Controls().ImageText->Visible());
  EXPECT_FALSE(Probe(*window).Design().AniIndicator1->Visible());
  EXPECT_EQ(Probe(*window).Design().TextGuid->Text(), "Scenery >> Lakes");
  EXPECT_EQ(Probe(*window).Design().TextGuid->Width(),
            Probe(*window).Design().TextGuid->TextWidth() + 10);
  EXPECT_EQ(Probe(*window).Viewer().Controls().ScrollArrowLeft1->Opacity(), 0);
  EXPECT_TRUE(Probe(*window).Design().BtnReturn->Visible());
}

// A name wider than its cell ends in an ellipsis inside it instead of being
// cut off at both sides; a short one shows whole.
TEST_F(PreviewGridTest, ACategoryNameShowsInsideItsCell) {
  OpenBlock("", {{1, "Scenery", "Lakes", Unreachable(1)},
                 {2, "Scenery", "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", Unreachable(2)}});
  for (const TPreviewCell& cell : Grid().Cells()) {
    SCOPED_TRACE(cell.button->Text().toStdString());
    // The caption is drawn light on the cell's darker face.
    const QRectF caption =
        scenetest::PaintedArea(*cell.button, [](const QColor& c) { return c.red() > 0xA0; });
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_GE(caption.left(), 2);
    EXPECT_LE(caption.right(), cell.button->Width() - 2);
  }
}

TEST_F(PreviewGridTest, WithoutASchedulerAPictureCellStillOpensTheViewer) {
  OpenBlock("", {{1, "Scenery", "Lakes", Unreachable(1)}});
  Grid().CellClick(Grid().Cells().at(0).button);
  EXPECT_TRUE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
  EXPECT_TRUE(Probe(*window).Design().BtnReturn->Visible());
}

TEST_F(PreviewGridTest, ClickingACellOfAMovieBlockPlaysItsMovieWhenTheCatalogueNamesOne) {
  OpenBlock("type=1\n",
            {{1, "Scenery", "Lakes", Unreachable(1), "http://127.0.0.1:1/movies/lakes.swf"},
             {2, "Scenery", "Bob's river", Unreachable(2), "http://127.0.0.1:1/movies/bob.swf"},
             // Listed under another block: no movie for this one.
             {3, "Elsewhere", "Hills", Unreachable(3), "http://127.0.0.1:1/movies/hills.swf"}});
  ASSERT_EQ(Grid().Cells().size(), 3u);
  ASSERT_EQ(Grid().CellGeometry().kind, 1);

  Grid().CellClick(Grid().Cells()[0].button);
  EXPECT_EQ(Probe(*window).SelectedCategory(), "Hills");
  EXPECT_EQ(Probe(*window).FlashPlayer(), nullptr);
  EXPECT_TRUE(Probe(*window).Design().PreviewScrollBox->Visible());
  EXPECT_FALSE(Probe(*window).Design().BtnReturn->Visible());

  for (const auto& [cell, movie] : {std::make_tuple(1, "http://127.0.0.1:1/movies/bob.swf"),
                                    std::make_tuple(2, "http://127.0.0.1:1/movies/lakes.swf")}) {
    SCOPED_TRACE(movie);
    Grid().CellClick(Grid().Cells()[cell].button);
    const QPointer<TvxFlashPlayer> player = Probe(*window).FlashPlayer();
    ASSERT_FALSE(player.isNull());
    EXPECT_EQ(player->Movie(), QUrl(movie));
    EXPECT_FALSE(Probe(*window).Design().PreviewScrollBox->Visible());
    EXPECT_TRUE(Probe(*window).Design().BtnReturn->Visible());
    EXPECT_FALSE(Probe(*window).Viewer().Controls().ImageViewer1->Visible());
    Probe(*window).ShowPreviewGrid();
  }
}

}  // namespace

}  // namespace tessivar
