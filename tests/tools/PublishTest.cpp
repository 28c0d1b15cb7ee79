/*
 * Runs the tessivar-publish program as a child process on a small picture tree and reads back the
 * site it wrote. The fixture draws the tree before each test, Publish adds a test's own options to
 * the three required ones, and ReadDirectoryFile and Catalogue unpack what was published into the
 * temporary folder, outside the site. The expected blocks stand in name order, so a block's
 * position plus one is its number in file names such as b2.db. Program files are signed with a
 * fresh key pair from tessivar-sign, and the signatures read back are checked against its public
 * key. Failures run from a table outside the fixture, with a new folder for each case.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <set>

#include "catalogue/DirectoryFile.h"
#include "catalogue/PlainFileName.h"
#include "platform/CodePage.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "tools/SampleTree.h"
#include "tools/SiteReading.h"
#include "update/UpdateSignature.h"

namespace tessivar {

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::RunProgram;

namespace {

// The trailing slash is needed: expected URLs are built by appending a relative path directly, as
// in "blocks/b1.db".
constexpr const char* kBaseUrl = "http://127.0.0.1:8080/mirvale/";

// Texts read from the directory file are compared as raw code page bytes, so expected values pass
// through here first. Catalogue texts are compared in UTF-8 and must not be converted.
std::string Gbk(std::string_view utf8) {
  return platform::CodePage("CP936").FromUtf8(utf8);
}

// A file that is missing or cannot be decoded gives a null QImage, whose size is 0 x 0, so such a
// preview fails the size comparison without a check of its own.
QSize PictureSize(const fs::path& file) {
  return QImage(QString::fromStdString(file.string())).size();
}

// Names are in UTF-8, without any path. The order of the pictures matters, because the catalogue
// test compares them by index.
struct ExpectedCategory {
  std::string name;
  std::vector<std::string> pictures;  // file names, in order
};

struct ExpectedBlock {
  std::string name;
  std::vector<ExpectedCategory> categories;
};

// What the sample tree publishes as, blocks and categories in name order.
const std::vector<ExpectedBlock>& SampleBlocks() {
  // Built on the first call and kept for the whole run, so references into it stay valid. The
  // lists leave out 空, .hidden and 说明.txt, but keep 0坏.png: a picture that cannot be decoded is
  // still published and listed, it just cannot serve as a preview.
  static const std::vector<ExpectedBlock> blocks = {
      {"人物", {{"肖像", {"0坏.png", "a.jpeg"}}}},
      {"风景", {{"城市", {"三.png"}}, {"山水", {"一.png", "二.jpg"}}}},
  };
  return blocks;
}

std::string PictureUrl(const std::string& block, const std::string& category,
                       const std::string& file) {
  // The segments are encoded one by one so that the slashes between them stay separators.
  return std::string(kBaseUrl) + "pictures/" + PercentEncoded(block) + "/" +
         PercentEncoded(category) + "/" + PercentEncoded(file);
}

// A new update key pair made by tessivar-sign in `secretKey`; the public key.
std::string MakeUpdateKey(const fs::path& secretKey) {
  // The program writes the secret key to the given file and prints the public key, which is how
  // the two halves reach the tests separately.
  const ChildProcess::Ended run = RunProgram(
      TESSIVAR_SIGN_PROGRAM, {.arguments = {"keygen", "--secret-key", secretKey.string()}});
  // A fatal assertion returns without a value and so cannot stand in a function that returns a
  // string. After a failure here the test goes on with whatever was printed.
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // Takes the first line without its line break. With no line break in the output, find gives npos
  // and the whole output is taken.
  return run.output.substr(0, run.output.find('\n'));
}

// Each test gets its own temporary folder with a source tree in it. The site folder is not made
// here: it appears when a test calls Publish, which must come before ReadDirectoryFile or
// Catalogue.
class PublishTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The catalogue texts arrive in the program's code page: this suite's is GBK.
    ASSERT_EQ(platform::CodePage::Ansi().Name(), "CP936");
    // The assertion before this ends the set-up under another code page, so no test body runs with
    // expected GBK bytes that could not match.
    WriteSampleTree(source);
  }

  // Gives back the exit code and both outputs without judging them, so each caller has to check
  // exitCode before reading the site. The options in `extra` follow the base arguments in the
  // order given.
  ChildProcess::Ended Publish(std::vector<std::string> extra = {}) const {
    std::vector<std::string> arguments = {"--source",    source.string(), "--out",
                                          site.string(), "--base-url",    kBaseUrl};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return RunProgram(TESSIVAR_PUBLISH_PROGRAM, {.arguments = arguments});
  }

  // The site's directory file, unpacked.
  DirectoryFile ReadDirectoryFile() const {
    // The unpacked copy stays at df.rar in the temporary folder.
    // DirectoryFileDescribesEveryBlockInGbk reads its raw bytes from there after this call.
    UnpackInto(site / "ddf.txt", temp / "df.rar");
    return DirectoryFile(temp / "df.rar");
  }

  // Numbers count from 1 in block order, so Catalogue(2) unpacks the site's blocks/b2.db, the
  // catalogue of 风景, to b2.db in the temporary folder. The packed file on the site has the same
  // name, hence the separate folder.
  fs::path Catalogue(int n) const {
    fs::path plain = temp.Path() / ("b" + std::to_string(n) + ".db");
    UnpackInto(site / "blocks" / plain.filename(), plain);
    return plain;
  }

  // Must stay declared before `source` and `site`: members are initialised in order of
  // declaration, and both paths are built from it.
  testsupport::TempFolder temp;
  const fs::path source = temp.Path() / "source";
  const fs::path site = temp.Path() / "site";
};

TEST_F(PublishTest, DirectoryFileDescribesEveryBlockInGbk) {
  // The name in capitals differs from the published first.png, so the checks below would notice if
  // the source's own name were passed on.
  const fs::path first = temp.Path() / "Start.PNG";
  DrawPicture(first, 20, 20, Qt::gray);
  const ChildProcess::Ended run = Publish({"--first-picture", first.string(), "--first-text",
                                           "欢迎", "--status", "第一条", "--status", "second"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  const DirectoryFile directory = ReadDirectoryFile();
  // Looks at the bytes themselves, since the parsed values do not show which line ends the file
  // uses or that the section header stands directly before its text. It depends on the unpacking
  // done by ReadDirectoryFile just before.
  EXPECT_NE(testsupport::ReadFileBytes(temp / "df.rar").find(Gbk("[bk2]\r\ntxt=风景")),
            std::string::npos);
  // With no size options given, everything but the number of blocks must equal a
  // default-constructed layout.
  BlockBarLayout bar;
  bar.num = 2;
  EXPECT_EQ(directory.BlockBar(), bar);

  // Two blocks with two names each make 4 entries. A name used twice would collapse in the set and
  // leave fewer.
  std::set<std::string> fileNames;
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    const BlockSection block = directory.Block(n);
    const std::string stem = "b" + std::to_string(n);
    EXPECT_EQ(block.txt, Gbk(SampleBlocks()[n - 1].name));
    EXPECT_EQ(block.type, 0);
    EXPECT_EQ(block.db, stem + ".db");
    EXPECT_EQ(block.img, stem + ".jpg");
    // This is the size written when --cell-picture-size is not given;
    // SiteHoldsThePicturesAndScaledPreviewsAtTheSizesAsked covers a chosen one.
    EXPECT_EQ(block.size, 100);
    EXPECT_EQ(block.durl, std::string(kBaseUrl) + "blocks/" + stem + ".db");
    EXPECT_EQ(block.murl, std::string(kBaseUrl) + "blocks/" + stem + ".jpg");
    fileNames.insert({block.db, block.img});
  }
  EXPECT_EQ(fileNames.size(), 4u) << "db and img names are unique";

  const FirstPictureSection start = directory.FirstPicture();
  EXPECT_EQ(start.name, "first.png");
  EXPECT_TRUE(IsPlainFileName(start.name));
  EXPECT_EQ(start.text, Gbk("欢迎"));
  EXPECT_EQ(start.url, std::string(kBaseUrl) + "first.png");
  // Equal bytes show that the first picture is copied as it is, not scaled or encoded anew like
  // the previews.
  EXPECT_EQ(testsupport::ReadFileBytes(site / "first.png"), testsupport::ReadFileBytes(first));
  // Without --ddf-url the directory file names its own place on the site as the next one to fetch.
  EXPECT_EQ(directory.NextDirectoryUrl(), std::string(kBaseUrl) + "ddf.txt");
  // Repeated --status options add up, and their order on the command line is kept.
  EXPECT_EQ(directory.StatusTexts(), (std::vector<std::string>{Gbk("第一条"), "second"}));
  // No program files were offered, so both sections must read back as default values.
  EXPECT_EQ(directory.App(), AppSection{});
  EXPECT_EQ(directory.Updater(), UpdaterSection{});
}

TEST_F(PublishTest, OffersProgramFilesSignedByTheUpdateKey) {
  const fs::path key = temp.Path() / "update.key";
  const std::string publicKey = MakeUpdateKey(key);
  const fs::path updater = temp.Path() / "new-updater.bin";
  const fs::path program = temp.Path() / "Tessivar 2.exe";
  // The explicit length of 13 counts ten characters of text and three bytes after them. Without it
  // the string would end at the first zero byte, and the test would no longer show that binary
  // content survives.
  testsupport::WriteFileBytes(updater, std::string("MZ updater\0\xff\0", 13));
  testsupport::WriteFileBytes(program, std::string(100000, '\x5a') + "end");
  // Mixes the two ways of giving a value: "--updater-version", "7" as two arguments and
  // "--app-version=1011" as one.
  const ChildProcess::Ended run = Publish(
      {"--secret-key", key.string(), "--updater", updater.string(), "--updater-version", "7",
       "--updater-name", "更新.exe", "--app-file", program.string(), "--app-version=1011"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.output.find("signed by the update key " + publicKey), std::string::npos)
      << run.output;

  const DirectoryFile directory = ReadDirectoryFile();
  const UpdaterSection offeredUpdater = directory.Updater();
  EXPECT_EQ(offeredUpdater.ver, 7);
  // The same name appears in two encodings: GBK bytes in the name field, and percent-encoded UTF-8
  // in the URL on the next line.
  EXPECT_EQ(offeredUpdater.name, Gbk("更新.exe"));
  EXPECT_EQ(offeredUpdater.url, std::string(kBaseUrl) + "update/" + PercentEncoded("更新.exe"));
  const fs::path servedUpdater = site / "update" / "更新.exe";
  EXPECT_EQ(testsupport::ReadFileBytes(servedUpdater), testsupport::ReadFileBytes(updater));
  // The check runs on the served copy, not on the source file, so it also covers what a client
  // would download.
  EXPECT_TRUE(VerifyUpdateSignature(servedUpdater, UpdateSection::Update, 7, offeredUpdater.sig,
                                    publicKey));

  const AppSection offeredApp = directory.App();
  EXPECT_EQ(offeredApp.ver, 1011);
  EXPECT_EQ(offeredApp.url, std::string(kBaseUrl) + "app/Tessivar%202.exe");
  const fs::path servedApp = site / "app" / "Tessivar 2.exe";
  EXPECT_EQ(testsupport::ReadFileBytes(servedApp), testsupport::ReadFileBytes(program));
  EXPECT_TRUE(
      VerifyUpdateSignature(servedApp, UpdateSection::App, 1011, offeredApp.sig, publicKey));
  // Each signature holds for its own file, section and version only.
  EXPECT_FALSE(
      VerifyUpdateSignature(servedApp, UpdateSection::App, 1011, offeredUpdater.sig, publicKey));
  // Differs from the accepted call in the section alone. The check after it differs in the version
  // alone, 1010 instead of 1011, so neither can pass because of some other mismatch.
  EXPECT_FALSE(
      VerifyUpdateSignature(servedApp, UpdateSection::Update, 1011, offeredApp.sig, publicKey));
  EXPECT_FALSE(
      VerifyUpdateSignature(servedApp, UpdateSection::App, 1010, offeredApp.sig, publicKey));
}

// The source file is called "updater", so the name update.exe can come only from the program's
// default. The options also stand in another order than in the test before.
TEST_F(PublishTest, OffersTheUpdaterAloneUnderItsDefaultName) {
  const fs::path key = temp.Path() / "update.key";
  const std::string publicKey = MakeUpdateKey(key);
  const fs::path updater = temp.Path() / "updater";
  testsupport::WriteFileBytes(updater, "MZ");
  const ChildProcess::Ended run = Publish(
      {"--updater", updater.string(), "--updater-version", "2", "--secret-key", key.string()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  const DirectoryFile directory = ReadDirectoryFile();
  EXPECT_EQ(directory.Updater().name, "update.exe");
  EXPECT_EQ(directory.Updater().url, std::string(kBaseUrl) + "update/update.exe");
  EXPECT_TRUE(VerifyUpdateSignature(site / "update" / "update.exe", UpdateSection::Update, 2,
                                    directory.Updater().sig, publicKey));
  EXPECT_EQ(directory.App(), AppSection{});
  // Without --app-file not even an empty app folder may appear.
  EXPECT_FALSE(fs::exists(site / "app"));
}

// Compares catalogues with SampleBlocks by position: block n is read from b<n>.db, and its grid
// cell m belongs to its category m. This makes the name order part of what is tested.
TEST_F(PublishTest, CataloguesListCategoriesAndTheirPictures) {
  const ChildProcess::Ended run = Publish();
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  for (std::size_t n = 1; n <= SampleBlocks().size(); ++n) {
    const ExpectedBlock& block = SampleBlocks()[n - 1];
    SCOPED_TRACE(block.name);
    const fs::path catalogue = Catalogue(static_cast<int>(n));

    const std::vector<GridCell> cells = ReadGridCells(catalogue);
    // Fatal, because the loop indexes block.categories by the number of cells and would run past
    // its end if there were more.
    ASSERT_EQ(cells.size(), block.categories.size());
    std::size_t pictureCount = 0;
    for (std::size_t m = 0; m < cells.size(); ++m) {
      const ExpectedCategory& category = block.categories[m];
      SCOPED_TRACE(category.name);
      EXPECT_EQ(cells[m].t2, category.name) << "the grid lists the categories in name order";
      // Previews are numbered by block and category, both from 1: with n = 2 and m = 0 this
      // expects previews/b2c1.jpg, the preview of 城市.
      EXPECT_EQ(cells[m].durl, std::string(kBaseUrl) + "previews/b" + std::to_string(n) + "c" +
                                   std::to_string(m + 1) + ".jpg");

      const std::vector<PictureEntry> pictures =
          ReadUncachedPictures(catalogue, block.name, category.name);
      ASSERT_EQ(pictures.size(), category.pictures.size());
      for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string& file = category.pictures[i];
        EXPECT_EQ(pictures[i].urlt, PictureUrl(block.name, category.name, file));
        // The caption is the file name without its extension, so a.jpeg is listed as "a".
        EXPECT_EQ(pictures[i].kt, fs::path(file).stem().string());
      }
      // The category's grid row is its first picture's row.
      EXPECT_EQ(pictures.front().id, cells[m].id);
      pictureCount += pictures.size();
    }
    // Reads the IDs of the entire catalogue to catch rows that no category lists. The expected
    // counts are 2 for 人物 and 1 + 2 = 3 for 风景.
    std::vector<int32_t> ids = ReadAllIds(catalogue);
    EXPECT_EQ(ids.size(), pictureCount) << "no rows beside the pictures";
    // adjacent_find compares neighbours only, so equal IDs have to be brought together first.
    // Uniqueness is checked within one catalogue, not across blocks.
    std::ranges::sort(ids);
    EXPECT_EQ(std::ranges::adjacent_find(ids), ids.end()) << "IDs are unique";
  }
}

TEST_F(PublishTest, SiteHoldsThePicturesAndScaledPreviewsAtTheSizesAsked) {
  // The cell and button sizes differ, 64 and 40, so that a mix-up of the two options shows in the
  // pictures and in the directory file.
  const ChildProcess::Ended run =
      Publish({"--cell-picture-size", "64", "--button-picture-size=40", "--button-width", "120",
               "--bar-top", "0", "--ddf-url", "http://mirror.invalid/ddf.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;

  // The pictures keep their names and bytes under pictures/, including 0坏.png, which cannot be
  // decoded.
  for (const ExpectedBlock& block : SampleBlocks())
    for (const ExpectedCategory& category : block.categories)
      for (const std::string& file : category.pictures)
        EXPECT_EQ(testsupport::ReadFileBytes(site / "pictures" / block.name / category.name / file),
                  testsupport::ReadFileBytes(source / block.name / category.name / file))
            << file;

  // The size asked bounds the longer side and fractions are dropped. For 64, 三.png of 120 x 400
  // gives 120 * 64 / 400 = 19.2, so 19 x 64, and 一.png of 300 x 200 gives 200 * 64 / 300 = 42.67,
  // so 64 x 42.
  struct Scaled {
    std::string file;
    QSize size;
  };
  // Proportions kept; a picture smaller than asked keeps its size; the
  // unreadable first picture of 肖像 gives way to the next one.
  const Scaled scaled[] = {
      {"previews/b1c1.jpg", {64, 48}}, {"previews/b2c1.jpg", {19, 64}},
      {"previews/b2c2.jpg", {64, 42}}, {"blocks/b1.jpg", {40, 30}},
      {"blocks/b2.jpg", {12, 40}},
  };
  for (const Scaled& picture : scaled)
    EXPECT_EQ(PictureSize(site / picture.file), picture.size) << picture.file;

  const DirectoryFile directory = ReadDirectoryFile();
  // The button picture size goes to the block bar, while the cell picture size goes to the block
  // sections, checked below as Block(1).size.
  EXPECT_EQ(directory.BlockBar().size, 40);
  EXPECT_EQ(directory.BlockBar().w, 120);
  EXPECT_EQ(directory.BlockBar().top, 0);
  EXPECT_EQ(directory.Block(1).size, 64);
  // --ddf-url changes the address written in the directory file, not where the file itself is put:
  // it was just read from the site's ddf.txt.
  EXPECT_EQ(directory.NextDirectoryUrl(), "http://mirror.invalid/ddf.txt");
}

// What is left out does not fail the run: the exit code stays 0, the remarks go to the error
// output and the summary to the standard output. A hidden folder is passed over without a remark.
TEST_F(PublishTest, TellsWhatItLeftOut) {
  const ChildProcess::Ended run = Publish();
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("空 holds no pictures"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("made from a.jpeg"), std::string::npos) << run.errors;
  EXPECT_EQ(run.errors.find(".hidden"), std::string::npos) << run.errors;
  // The 5 pictures are 2 + 1 + 2 and include the undecodable 0坏.png. The empty category 空 is not
  // among the 3 categories.
  EXPECT_NE(run.output.find("published 2 blocks, 3 categories, 5 pictures"), std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(site / "pictures" / "风景" / "城市" / "说明.txt"));
}

TEST_F(PublishTest, PublishingAgainReplacesTheSite) {
  ASSERT_EQ(Publish().exitCode, 0);
  // Added between the two runs, this takes 山水 from two pictures to three, so the count below tells
  // a rebuilt catalogue from one left by the first run.
  DrawPicture(source / "风景" / "山水" / "三.png", 30, 30, Qt::cyan);
  const ChildProcess::Ended run = Publish();
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(ReadUncachedPictures(Catalogue(2), "风景", "山水").size(), 3u);
}

// One row of the failure table. In the rows, exit code 2 goes with a command line refused for its
// options, and 1 with a source, key file, text or output folder that turns out unusable. The
// message is a part of the error output, not the whole of it.
struct FailureCase {
  const char* name;
  // Prepares the case in the test's folder and gives the arguments.
  std::vector<std::string> (*arguments)(const fs::path& folder);
  int exitCode;
  const char* message;
};

// Creates nothing on disk. A case that needs a source tree must write it itself.
std::vector<std::string> BaseArguments(const fs::path& source, const fs::path& out) {
  return {"--source", source.string(), "--out", out.string(), "--base-url", kBaseUrl};
}

// The sample tree, an updater file and the base arguments followed by `extra`.
std::vector<std::string> ProgramArguments(const fs::path& folder, std::vector<std::string> extra) {
  // With a valid tree and an updater file in place, the options in `extra` are the one thing left
  // that can make the run fail.
  WriteSampleTree(folder / "source");
  testsupport::WriteFileBytes(folder / "updater", "MZ");
  std::vector<std::string> arguments = BaseArguments(folder / "source", folder / "site");
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

// The lambdas capture nothing, which is what lets them convert to the plain function pointer in
// FailureCase. Anything a case needs must come from its folder argument.
const FailureCase kFailures[] = {
    {"missing source",
     [](const fs::path& folder) { return BaseArguments(folder / "nothing", folder / "site"); }, 1,
     "does not exist"},
    {"empty source",
     [](const fs::path& folder) {
       fs::create_directories(folder / "source");
       return BaseArguments(folder / "source", folder / "site");
     },
     1, "no blocks found"},
    {"folders without pictures",
     [](const fs::path& folder) {
       // Both folder levels exist, but a text file is no picture: the category drops out, then its
       // block, and nothing remains to publish.
       fs::create_directories(folder / "source" / "block" / "category");
       testsupport::WriteFileBytes(folder / "source" / "block" / "category" / "a.txt", "text");
       return BaseArguments(folder / "source", folder / "site");
     },
     1, "no blocks found"},
    {"output not writable",
     [](const fs::path& folder) {
       WriteSampleTree(folder / "source");
       // A plain file where a parent folder is needed stops the output from being created whatever
       // rights the user running the tests has, unlike a write-protected folder.
       testsupport::WriteFileBytes(folder / "file", "a file, not a folder");
       return BaseArguments(folder / "source", folder / "file" / "site");
     },
     1, "cannot write the site"},
    {"category name the code page cannot hold",
     [](const fs::path& folder) {
       // The four escaped bytes are one UTF-8 character that GBK has no code for. The picture
       // itself can be read, so the name alone is at fault.
       DrawPicture(folder / "source" / "block" / "smile \xF0\x9F\x98\x80" / "a.png", 8, 8, Qt::red);
       return BaseArguments(folder / "source", folder / "site");
     },
     1, "cannot be written in CP936"},
    {"category of unreadable pictures",
     [](const fs::path& folder) {
       fs::create_directories(folder / "source" / "block" / "category");
       // The extension makes this count as a picture, so the category is kept, but no preview can
       // be made from it. In the sample tree 0坏.png has a readable neighbour to fall back on.
       testsupport::WriteFileBytes(folder / "source" / "block" / "category" / "a.png", "junk");
       return BaseArguments(folder / "source", folder / "site");
     },
     1, "can be read"},
    {"status text with a line break",
     [](const fs::path& folder) {
       WriteSampleTree(folder / "source");
       std::vector<std::string> arguments = BaseArguments(folder / "source", folder / "site");
       // Written as it is, the text after the line break would read as the start of a [bk1]
       // section in the directory file.
       arguments.insert(arguments.end(), {"--status", "one\n[bk1]"});
       return arguments;
     },
     1, "cannot write [status] text0"},
    {"missing first picture",
     [](const fs::path& folder) {
       WriteSampleTree(folder / "source");
       std::vector<std::string> arguments = BaseArguments(folder / "source", folder / "site");
       // start.jpg is never created.
       arguments.insert(arguments.end(), {"--first-picture", (folder / "start.jpg").string()});
       return arguments;
     },
     1, "the first picture"},
    {"no arguments", [](const fs::path&) { return std::vector<std::string>{}; }, 2,
     "--source is missing"},
    {"unknown option",
     [](const fs::path& folder) {
       std::vector<std::string> arguments = BaseArguments(folder, folder / "site");
       arguments.push_back("--colour");
       return arguments;
     },
     2, "unknown option \"--colour\""},
    {"base URL that is not HTTP",
     [](const fs::path& folder) {
       return std::vector<std::string>{"--source",   folder.string(),
                                       "--out",      (folder / "site").string(),
                                       "--base-url", "ftp://host/"};
     },
     2, "--base-url must start with http"},
    {"output inside the source",
     [](const fs::path& folder) { return BaseArguments(folder, folder / "site"); }, 2,
     "--out must not be the source folder or inside it"},
    {"unknown code page",
     [](const fs::path& folder) {
       // The source folder does not exist here either, yet the code is 2 and not the 1 of the
       // missing source case: options are judged before the source is looked at. The next two
       // cases rely on the same order.
       std::vector<std::string> arguments = BaseArguments(folder / "source", folder / "site");
       arguments.insert(arguments.end(), {"--codepage", "NO-SUCH-SET"});
       return arguments;
     },
     2, "--codepage NO-SUCH-SET is unknown"},
    {"number out of range",
     [](const fs::path& folder) {
       std::vector<std::string> arguments = BaseArguments(folder / "source", folder / "site");
       // The smallest value allowed is 1, so 0 is just outside the range.
       arguments.insert(arguments.end(), {"--cell-picture-size", "0"});
       return arguments;
     },
     2, "--cell-picture-size wants a whole number from 1"},
    {"first text without a first picture",
     [](const fs::path& folder) {
       std::vector<std::string> arguments = BaseArguments(folder / "source", folder / "site");
       arguments.insert(arguments.end(), {"--first-text", "hello"});
       return arguments;
     },
     2, "--first-text needs --first-picture"},
    {"updater without its version",
     [](const fs::path& folder) {
       // The key file k does not exist, but the expected code is 2: the missing version has to be
       // noticed before the key is read, which would end with 1.
       return ProgramArguments(folder, {"--secret-key", (folder / "k").string(), "--updater",
                                        (folder / "updater").string()});
     },
     2, "--updater needs --updater-version"},
    {"updater without a secret key",
     [](const fs::path& folder) {
       return ProgramArguments(
           folder, {"--updater", (folder / "updater").string(), "--updater-version", "2"});
     },
     2, "--updater and --app-file need --secret-key"},
    {"application file without a secret key",
     [](const fs::path& folder) {
       // The updater file stands in for the application, as the run is refused before its content
       // could matter.
       return ProgramArguments(folder,
                               {"--app-file", (folder / "updater").string(), "--app-version", "2"});
     },
     2, "--updater and --app-file need --secret-key"},
    {"application file without its version",
     [](const fs::path& folder) {
       return ProgramArguments(folder, {"--secret-key", (folder / "k").string(), "--app-file",
                                        (folder / "updater").string()});
     },
     2, "--app-file needs --app-version"},
    {"updater version without the updater",
     [](const fs::path& folder) {
       return ProgramArguments(folder, {"--updater-version", "2"});
     },
     2, "--updater-version and --updater-name need --updater"},
    {"secret key with nothing to sign",
     [](const fs::path& folder) {
       return ProgramArguments(folder, {"--secret-key", (folder / "k").string()});
     },
     2, "--secret-key signs only --updater and --app-file"},
    {"version 0",
     [](const fs::path& folder) {
       return ProgramArguments(folder, {"--secret-key", (folder / "k").string(), "--updater",
                                        (folder / "updater").string(), "--updater-version", "0"});
     },
     2, "--updater-version wants a whole number from 1"},
    {"updater name with a folder",
     [](const fs::path& folder) {
       // There is no --updater here, yet the complaint expected is about the form of the name, not
       // the missing updater as in the case with --updater-version alone.
       return ProgramArguments(folder, {"--updater-name", "../update.exe"});
     },
     2, "--updater-name must be a plain file name"},
    {"updater name of the parent folder",
     [](const fs::path& folder) {
       // This name holds no separator, so a check that merely looks for slashes would let it
       // through.
       return ProgramArguments(folder, {"--updater-name", ".."});
     },
     2, "--updater-name must be a plain file name"},
    {"missing secret key file",
     [](const fs::path& folder) {
       return ProgramArguments(folder, {"--secret-key", (folder / "k").string(), "--updater",
                                        (folder / "updater").string(), "--updater-version", "2"});
     },
     1, "cannot read the secret key file"},
    {"missing updater",
     [](const fs::path& folder) {
       // The key must be a real one, or the run would end at the unreadable key file as in the
       // case before, also with code 1.
       MakeUpdateKey(folder / "k");
       return ProgramArguments(folder, {"--secret-key", (folder / "k").string(), "--updater",
                                        (folder / "nothing").string(), "--updater-version", "2"});
     },
     1, "the updater"},
    {"updater name the code page cannot hold",
     [](const fs::path& folder) {
       // The name passes as a plain file name, so the failure comes later, when it has to be
       // written in the code page. Key and updater are valid to let the run get that far.
       MakeUpdateKey(folder / "k");
       return ProgramArguments(folder, {"--secret-key", (folder / "k").string(), "--updater",
                                        (folder / "updater").string(), "--updater-version", "2",
                                        "--updater-name", "\xF0\x9F\x98\x80.exe"});
     },
     1, "cannot write [update] name"},
};

// Non-fatal checks let the remaining rows run after one fails, and the trace names the row.
TEST(PublishFailures, EndWithAMessageAndTheirExitCode) {
  for (const FailureCase& failure : kFailures) {
    SCOPED_TRACE(failure.name);
    // A new folder for each row keeps the files of one case from helping or spoiling the next.
    const testsupport::TempFolder folder;
    const ChildProcess::Ended run =
        RunProgram(TESSIVAR_PUBLISH_PROGRAM, {.arguments = failure.arguments(folder.Path())});
    EXPECT_EQ(run.exitCode, failure.exitCode) << run.errors;
    EXPECT_NE(run.errors.find(failure.message), std::string::npos) << run.errors;
    // The directory file is what leads to the rest of the site, so a failed run must not leave one
    // behind.
    EXPECT_FALSE(fs::exists(folder.Path() / "site" / "ddf.txt"));
  }
}

// Help that was asked for is a success and goes to the standard output, unlike the usage failures
// above.
TEST(PublishUsage, HelpDescribesTheOptions) {
  const ChildProcess::Ended run = RunProgram(TESSIVAR_PUBLISH_PROGRAM, {.arguments = {"--help"}});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find("Usage: tessivar-publish --source DIR --out DIR --base-url URL"),
            std::string::npos);
}

}  // namespace

}  // namespace tessivar
