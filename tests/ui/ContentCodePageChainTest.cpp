// A site published the way the demo is, with Chinese block and category names
// in a GBK directory file, read by the window through its real workers. Its
// ctest entry runs it under a UTF-8 locale with no code-page variable (see
// CMakeLists.txt): the names must still read right.
#include <gtest/gtest.h>

#include <QString>

#include <set>

#include "SiteChainTest.h"
#include "ui/TImageDBPreview.h"

namespace tessivar {

namespace {

using uitest::RunLoopUntil;
using uitest::SourcePicture;

// The demo's tree: blocks "1晨", "2暮", "3夜", each of the categories 山, 海, 沙.
const SourcePicture kDemoTree[] = {
    {"1晨/山/山1.png", 8, 6, Qt::green},  {"1晨/海/海1.png", 8, 6, Qt::blue},
    {"1晨/沙/沙1.png", 8, 6, Qt::yellow}, {"2暮/山/山1.png", 8, 6, Qt::green},
    {"2暮/海/海1.png", 8, 6, Qt::blue},   {"2暮/沙/沙1.png", 8, 6, Qt::yellow},
    {"3夜/山/山1.png", 8, 6, Qt::green},  {"3夜/海/海1.png", 8, 6, Qt::blue},
    {"3夜/沙/沙1.png", 8, 6, Qt::yellow},
};

class ContentCodePageChainTest : public uitest::SiteChainTest {
 protected:
  // In the publishing tool's own code page, GBK, as a content server of this
  // system publishes, whatever this process reads names in.
  void PublishWithTheToolsCodePage() const {
    const testsupport::ChildProcess::Ended published = testsupport::RunProgram(
        TESSIVAR_PUBLISH,
        {.arguments = {"--source", source.Path().string(), "--out", server->Root().string(),
                       "--base-url", server->Url(""), "--bar-top", "5"}});
    ASSERT_EQ(published.exitCode, 0) << published.errors;
  }

  static std::set<QString> ShownCellCaptions(const TImageDBPreview& grid) {
    std::set<QString> captions;
    for (const TPreviewCell& cell : grid.Cells())
      if (cell.button->Visible()) captions.insert(cell.button->Text());
    return captions;
  }
};

TEST_F(ContentCodePageChainTest, TheDemoSitesChineseNamesReadRightInTheBarAndTheGrid) {
  DrawSource(kDemoTree);
  PublishWithTheToolsCodePage();
  PointSettingsAt(server->Url("ddf.txt"));
  TFormMain& window = StartWindow();
  ASSERT_TRUE(RunLoopUntil([&] { return StartEnded(window); }));

  ASSERT_EQ(Probe(window).BlockBar().BlockButtons().size(), 3u);
  EXPECT_EQ(Probe(window).BlockBar().BlockButtons()[0]->Text(), "1晨");
  EXPECT_EQ(Probe(window).BlockBar().BlockButtons()[1]->Text(), "2暮");
  EXPECT_EQ(Probe(window).BlockBar().BlockButtons()[2]->Text(), "3夜");

  // Opened, the block's name is the guide; its categories' names come from the
  // catalogue through the code page and back.
  ClickBlock(window, 1);
  ASSERT_EQ(Probe(window).BlockBar().LastOpenedBlock(), Probe(window).BlockBar().BlockButtons()[1]);
  EXPECT_EQ(Probe(window).Design().TextGuid->Text(), "2暮");
  EXPECT_EQ(ShownCellCaptions(*Probe(window).Grid()), (std::set<QString>{"山", "海", "沙"}));
}

}  // namespace

}  // namespace tessivar
