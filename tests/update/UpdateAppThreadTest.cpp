/*
 * Runs the update worker against a local content server and checks what it leaves behind. A test
 * writes the directory file df.rar into the program folder, launches the worker with a recording
 * window, and drives the dispatcher until the worker reports its end. Results are then read from
 * four places: the settings in korrin.xn, the folder's entries, the window's record of texts and
 * pictures, and the server's list of requests. Several tests run the worker repeatedly over the
 * same folder, because what one run records decides what the next one fetches.
 */
#include "update/UpdateAppThread.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/Environment.h"
#include "app/Version.h"
#include "platform/IniFile.h"
#include "support/ContentServer.h"
#include "support/LogCapture.h"
#include "support/QueueDispatcher.h"
#include "support/TempFolder.h"
#include "update/PendingUpdate.h"
#include "update/UpdateTestSupport.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;
using testsupport::ContentServer;
using testsupport::FolderEntries;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;
using updatetest::RecordingUpdateWindow;
using updatetest::SignatureFor;
using updatetest::SignatureKind;
using updatetest::TestKey;

// The zero byte is appended as a char because a literal converted to std::string would end there.
// Together with the 0xff after it, it makes a comparison fail if the download is cut at a zero or
// treated as text.
const std::string kUpdaterBytes = std::string("#!/bin/sh\necho updater\n") + '\0' + "\xff";
// The literal is split after \x7f because a hex escape takes in all the hex digits that follow,
// and the E of ELF is one.
const std::string kProgramBytes = std::string(
                                      "\x7f"
                                      "ELF new program") +
                                  '\0' + "\x01\x02";
// Passed as the default when a setting is read, so a key that was never written can be told from
// one written with an empty value.
const std::string kMissing = "<missing>";

// The signature that fits each program file as offered.
std::string UpdaterSig(int ver) {
  return SignatureFor(SignatureKind::Good, kUpdaterBytes, UpdateSection::Update, ver);
}
std::string ProgramSig(int ver) {
  return SignatureFor(SignatureKind::Good, kProgramBytes, UpdateSection::App, ver);
}

// No pause: the tests do not wait for a window's start-up.
UpdateOptions Options(const std::string& publicKey) {
  // The `stopped` callback keeps its default here; the tests of a stop set it, and where needed
  // the pause, on the returned options.
  UpdateOptions options;
  options.pause = std::chrono::milliseconds(0);
  options.publicKey = publicKey;
  return options;
}

// The program folder is `app` inside the temporary folder, with the server's files in `site`
// beside it. AppEntries() therefore lists nothing but what the test and the worker put into the
// program folder, and a file escaping through `..` would show up one level higher.
class UpdateAppThreadTest : public ::testing::Test {
 protected:
  UpdateAppThreadTest() {
    fs::create_directories(folder.Path() / "app");
    AppFolder = folder / "app/";
  }

  std::string App(const std::string& name) const { return folder / ("app/" + name); }
  std::set<std::string> AppEntries() const { return FolderEntries(folder.Path() / "app"); }
  void WriteDirectory(const std::string& text) const { WriteFileBytes(App("df.rar"), text); }
  // Opens the file anew on each call, so it reads what the worker last wrote to disk.
  std::string Setting(const char* section, const char* key) const {
    return platform::IniFile(App("korrin.xn")).ReadString(section, key, kMissing);
  }

  // Runs the worker once with the test window and waits until it is gone.
  void Run(const std::string& publicKey = TestKey().PublicKeyBase64()) {
    RunWith(Options(publicKey));
  }

  // The same with `options`; `meanwhile` runs once the worker has started.
  void RunWith(const UpdateOptions& options, const std::function<void()>& meanwhile = {}) {
    // An earlier run leaves this true; unless it is reset before the launch, the wait below would
    // end at once and the test would look at a half-done run.
    finished = false;
    UpdateAppThread::Launch(window, App("df.rar"), options, [this] { finished = true; });
    // Runs on the test's own thread, after the launch and before the wait, which lets a test stop
    // the worker while it is busy.
    if (meanwhile) meanwhile();
    ASSERT_TRUE(dispatcher.RunUntil([this] { return finished.load(); }));
  }

  // An [update] section offering `bytes` as the updater, signed by `sig`.
  std::string UpdaterSection(int ver, const std::string& sig,
                             const std::string& name = "update.exe") {
    // Building the section also publishes the file, so a test that expects no request proves that
    // the worker chose not to ask, not that nothing was there. The signature is written as given,
    // right or wrong.
    server.AddFile("up/updater", kUpdaterBytes);
    return "[update]\nver=" + std::to_string(ver) + "\nurl=" + server.Url("up/updater") +
           "\nname=" + name + "\nsig=" + sig + "\n";
  }
  // Offers the new program in the same way, but with no name: the tests expect it as korrin.new
  // whatever the directory file says.
  std::string AppSection(int ver, const std::string& sig) {
    server.AddFile("up/program", kProgramBytes);
    return "[app]\nver=" + std::to_string(ver) + "\nurl=" + server.Url("up/program") +
           "\nsig=" + sig + "\n";
  }

  // Declared first, so it is built before the constructor body changes AppFolder and destroyed
  // after the other members.
  const apptest::SavedEnvironment savedEnvironment;
  TempFolder folder;
  // Its root lies inside `folder`, which must therefore be declared before it.
  ContentServer server{folder.Path() / "site"};
  testsupport::QueueDispatcher dispatcher;
  RecordingUpdateWindow window;
  // Set by the callback given to Launch and polled by the dispatcher's wait.
  std::atomic<bool> finished{false};
};

TEST_F(UpdateAppThreadTest, CopiesStartupValuesHandsOverTextsAndShowsTheFirstPicture) {
  server.AddFile("pics/first.jpg", "the first picture");
  WriteDirectory("[FIRST_PIC]\nname=first.jpg\ntext=Hello\nurl=" + server.Url("pics/first.jpg") +
                 "\n[DDF]\nurl=http://next.invalid/ddf.txt\n"
                 "[status]\ntext0=one\ntext1=two\ntext2=three\n");

  Run();

  // The directory file calls this value `name`; the settings keep it as `FILE`.
  EXPECT_EQ(Setting("FIRST_PIC", "FILE"), "first.jpg");
  EXPECT_EQ(Setting("FIRST_PIC", "text"), "Hello");
  EXPECT_EQ(Setting("DDF", "url"), "http://next.invalid/ddf.txt");
  // The outer list has one entry for each hand-over, so this also checks that the three texts came
  // in a single call.
  EXPECT_EQ(window.StatusTexts(), (std::vector<std::vector<std::string>>{{"one", "two", "three"}}));
  EXPECT_EQ(window.Pictures(), (std::vector<RecordingUpdateWindow::Shown>{
                                   {App("first.jpg"), "Hello", "the first picture"}}));
  // The validators are kept in a file beside the picture, under its name with a suffix. The exact
  // set also shows that no temporary file is left.
  EXPECT_EQ(AppEntries(),
            (std::set<std::string>{"df.rar", "korrin.xn", "first.jpg", "first.jpg:validators"}));
}

// Once on https the program never follows a directory file back to plain
// HTTP: the address it came from stays.
TEST_F(UpdateAppThreadTest, ANextDirectoryUrlThatLeavesHttpsIsRefused) {
  const testsupport::LogCapture log(std::nullopt);
  WriteFileBytes(App("korrin.xn"), "[DDF]\nurl=https://content.test/ddf.txt\n");
  WriteDirectory("[DDF]\nurl=http://content.test/ddf.txt\n");
  Run();
  EXPECT_EQ(Setting("DDF", "url"), "https://content.test/ddf.txt");
  EXPECT_TRUE(log.Find("http://content.test/ddf.txt refused"));

  // A move to another host is accepted as long as it stays on https, so the refusal above was
  // about the scheme and not about the address changing.
  WriteDirectory("[DDF]\nurl=https://mirror.test/ddf.txt\n");
  Run();
  EXPECT_EQ(Setting("DDF", "url"), "https://mirror.test/ddf.txt");
}

// A first picture that looks whole is revalidated: unchanged, it is not sent
// again and is shown as after a download; changed, it replaces the copy. One
// that does not look whole is fetched whole, whatever validators it keeps.
TEST_F(UpdateAppThreadTest, TheFirstPictureIsFetchedOnlyWhenItChanged) {
  // The bytes open and close with JPEG's start and end markers, which lets the stored copy pass as
  // whole.
  const std::string picture = "\xFF\xD8\xFF\xE0 the first picture \xFF\xD9";
  server.AddFile("pics/first.jpg", picture);
  WriteDirectory("[FIRST_PIC]\nname=first.jpg\ntext=Hello\nurl=" + server.Url("pics/first.jpg") +
                 "\n");
  Run();
  const std::uint64_t firstBytes = server.BodyBytesSent();

  Run();
  // No further body bytes were sent, yet the request was made and carried the validator, so the
  // server was asked and the copy on disk was kept.
  EXPECT_EQ(server.BodyBytesSent(), firstBytes);
  EXPECT_FALSE(server.Requests().back().ifNoneMatch.empty());

  const std::string changed = "\xFF\xD8\xFF\xE0 a newer, longer first picture \xFF\xD9";
  server.AddFile("pics/first.jpg", changed);
  Run();
  // Ten bytes keep the four opening ones and " the f" but lose the end marker. The validators file
  // is still there, so the empty ifNoneMatch below shows that the worker passed over it on account
  // of the damaged copy.
  WriteFileBytes(App("first.jpg"), picture.substr(0, 10));
  Run();
  EXPECT_TRUE(server.Requests().back().ifNoneMatch.empty());

  const RecordingUpdateWindow::Shown shown{App("first.jpg"), "Hello", picture};
  const RecordingUpdateWindow::Shown shownChanged{App("first.jpg"), "Hello", changed};
  // Four runs give four showings: downloaded, unchanged, changed, and fetched again after the
  // damage. Each record holds the bytes as they were when shown, so the first two still have the
  // old picture.
  EXPECT_EQ(window.Pictures(),
            (std::vector<RecordingUpdateWindow::Shown>{shown, shown, shownChanged, shownChanged}));
  EXPECT_EQ(AppEntries(),
            (std::set<std::string>{"df.rar", "korrin.xn", "first.jpg", "first.jpg:validators"}));
}

TEST_F(UpdateAppThreadTest, StatusTextsStopAtTheFirstGapAndAtTen) {
  struct Case {
    const char* name;
    std::string section;
    std::vector<std::vector<std::string>> handedOver;
  };
  // Builds text0=t0 up to text11=t11, while the expected list stops at t9.
  std::string twelve = "[status]\n";
  std::vector<std::string> firstTen;
  for (int i = 0; i < 12; ++i) {
    twelve += "text" + std::to_string(i) + "=t" + std::to_string(i) + "\n";
    if (i < 10) firstTen.push_back("t" + std::to_string(i));
  }
  // In the first case text3 is dropped because text2 is missing. In the last, an empty text0
  // counts as a gap at the very start, and the expected value is no hand-over at all rather than
  // one empty list.
  const Case cases[] = {
      {"a gap after text1", "[status]\ntext0=a\ntext1=b\ntext3=d\n", {{"a", "b"}}},
      {"twelve texts", twelve, {firstTen}},
      {"an empty text0", "[status]\ntext0=\ntext1=b\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A window for each case keeps the hand-overs from adding up. Run() is tied to the fixture's
    // window, so the launch and the wait are written out here.
    RecordingUpdateWindow caseWindow;
    WriteDirectory(c.section);
    finished = false;
    UpdateAppThread::Launch(caseWindow, App("df.rar"), Options(""), [this] { finished = true; });
    ASSERT_TRUE(dispatcher.RunUntil([this] { return finished.load(); }));
    EXPECT_EQ(caseWindow.StatusTexts(), c.handedOver);
  }
}

TEST_F(UpdateAppThreadTest, FirstPictureWithoutUrlOrUsableNameShowsNothingButSettingsAreWritten) {
  struct Case {
    const char* name;
    std::string section;
    // What FIRST_PIC/FILE must hold afterwards. A usable name is stored even when there is no url
    // to fetch from; a refused one is stored as empty.
    std::string storedFile;
  };
  server.AddFile("pics/p.jpg", "picture");
  const std::string url = server.Url("pics/p.jpg");
  // Korrin.New differs from korrin.new in case alone, so the check on reserved names has to ignore
  // case. The last case depends on this test executable being called test_update.
  const Case cases[] = {
      {"no url", "[FIRST_PIC]\nname=p.jpg\ntext=Caption\n", "p.jpg"},
      {"an empty name", "[FIRST_PIC]\nname=\ntext=Caption\nurl=" + url + "\n", ""},
      {"a name leaving the folder", "[FIRST_PIC]\nname=../p.jpg\ntext=Caption\nurl=" + url + "\n",
       ""},
      // A refused name is missing for the next start too.
      {"the name of the program file waiting for the hand-over",
       "[FIRST_PIC]\nname=Korrin.New\ntext=Caption\nurl=" + url + "\n", ""},
      {"the name of this program", "[FIRST_PIC]\nname=test_update\ntext=Caption\nurl=" + url + "\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDirectory(c.section);
    Run();
    EXPECT_EQ(Setting("FIRST_PIC", "FILE"), c.storedFile);
    EXPECT_EQ(Setting("FIRST_PIC", "text"), "Caption");
    // The directory file had no DDF url: the next start reads an empty one.
    EXPECT_EQ(Setting("DDF", "url"), "");
  }
  EXPECT_TRUE(window.Pictures().empty());
  // The picture is on the server, so the empty list shows that the names were refused before any
  // request and not after a download.
  EXPECT_TRUE(server.RequestedPaths().empty());
  EXPECT_EQ(AppEntries(), (std::set<std::string>{"df.rar", "korrin.xn"}));
  // This is where `../p.jpg` would have landed, seen from the program folder.
  EXPECT_FALSE(fs::exists(folder.Path() / "p.jpg"));
}

TEST_F(UpdateAppThreadTest, FirstPictureWithoutNameIsFetchedAsSpJpgAndAFailedOneKeepsTheEarlier) {
  server.AddFile("pics/p.jpg", "fresh picture");
  WriteDirectory("[FIRST_PIC]\nurl=" + server.Url("pics/p.jpg") + "\n");
  Run();
  // With the name key absent, the picture goes to sp.jpg while the stored name stays empty. An
  // empty name that is present, as in the test above, shows no picture.
  EXPECT_EQ(Setting("FIRST_PIC", "FILE"), "");
  EXPECT_EQ(window.Pictures(),
            (std::vector<RecordingUpdateWindow::Shown>{{App("sp.jpg"), "", "fresh picture"}}));

  server.FailWith("pics/p.jpg", 404);
  Run();
  // Still the one picture of the first run: a failed download shows nothing, not even the earlier
  // copy, which stays on disk untouched.
  EXPECT_EQ(window.Pictures().size(), 1u);
  EXPECT_EQ(ReadFileBytes(App("sp.jpg")), "fresh picture");
  EXPECT_EQ(AppEntries(),
            (std::set<std::string>{"df.rar", "korrin.xn", "sp.jpg", "sp.jpg:validators"}));
}

TEST_F(UpdateAppThreadTest, NoDirectoryFileChangesNothing) {
  Run();
  // Not even the settings file is created.
  EXPECT_TRUE(AppEntries().empty());
  EXPECT_TRUE(window.StatusTexts().empty());
}

TEST_F(UpdateAppThreadTest, SignedNewerUpdaterIsInstalledRunnableAndRecorded) {
  // An updater of another spelling left by an earlier program goes.
  WriteFileBytes(App("Update.exe"), "old updater");
  const std::string sig = UpdaterSig(3);
  WriteDirectory(UpdaterSection(3, sig));

  Run();

  EXPECT_EQ(ReadFileBytes(App("update.exe")), kUpdaterBytes);
  struct stat status {};
  ASSERT_EQ(::stat(App("update.exe").c_str(), &status), 0);
  // The mask leaves the permission bits: the owner may write, and everybody may read and run the
  // file.
  EXPECT_EQ(status.st_mode & 0777, 0755u);
  EXPECT_EQ(Setting("update", "ver"), "3");
  EXPECT_EQ(Setting("update", "sig"), sig);
  EXPECT_EQ(Setting("update", "sigver"), "3");
  // Update.exe is gone, and the exact set rules out a leftover temporary file.
  EXPECT_EQ(AppEntries(), (std::set<std::string>{"df.rar", "korrin.xn", "update.exe"}));
}

TEST_F(UpdateAppThreadTest, UpdaterOfTheInstalledVersionIsNotFetched) {
  // The settings record version 3 with its signed version, but no update.exe exists. The worker
  // goes by the record and not by the file, so it fetches nothing and the file stays absent.
  WriteFileBytes(App("korrin.xn"), "[update]\nver=3\nsig=" + UpdaterSig(3) + "\nsigver=3\n");
  WriteDirectory(UpdaterSection(3, UpdaterSig(3)));
  Run();
  EXPECT_TRUE(server.RequestedPaths().empty());
  EXPECT_FALSE(fs::exists(App("update.exe")));
}

// An updater installed when signatures covered the bytes alone has no version
// recorded beside its signature; the hand-over would refuse it for good, so
// the same version is fetched again and recorded whole.
TEST_F(UpdateAppThreadTest, UpdaterRecordedWithoutItsSignedVersionIsFetchedAgain) {
  WriteFileBytes(App("update.exe"), "updater of the same version");
  // There is no sigver line here, and that alone makes the offer of the same version 3 worth
  // fetching.
  WriteFileBytes(App("korrin.xn"), "[update]\nver=3\nsig=c2ln\n");
  WriteDirectory(UpdaterSection(3, UpdaterSig(3)));
  Run();
  EXPECT_EQ(ReadFileBytes(App("update.exe")), kUpdaterBytes);
  EXPECT_EQ(Setting("update", "sigver"), "3");
  Run();
  // One request over both runs: the first run recorded sigver, so the second found version 3
  // complete.
  EXPECT_EQ(server.RequestedPaths(), std::vector<std::string>{"/up/updater"});
}

TEST_F(UpdateAppThreadTest, UpdaterThatCannotBePutInPlaceRecordsNoVersion) {
  // A directory with something in it can be neither replaced by a file nor removed by a plain
  // remove, so the last step, putting the download under its final name, fails.
  fs::create_directories(App("upd/inside"));
  WriteDirectory(UpdaterSection(3, UpdaterSig(3), "upd"));
  Run();
  EXPECT_EQ(Setting("update", "ver"), kMissing);
  EXPECT_EQ(AppEntries(), (std::set<std::string>{"df.rar", "korrin.xn", "upd"}));
}

TEST_F(UpdateAppThreadTest, SignedNewerProgramWaitsForTheHandOver) {
  // The other spelling must go, or the folder would hold two candidates for the hand-over; the
  // exact set at the end checks this.
  WriteFileBytes(App("Korrin.new"), "an older download");
  const std::string sig = ProgramSig(AppVersion + 1);
  WriteDirectory(AppSection(AppVersion + 1, sig));

  Run();

  EXPECT_EQ(ReadFileBytes(App("korrin.new")), kProgramBytes);
  EXPECT_EQ(Setting("app", "sig"), sig);
  EXPECT_EQ(Setting("app", "sigver"), std::to_string(AppVersion + 1));
  // The new program stays beside the settings as korrin.new; this run does not start it.
  EXPECT_EQ(AppEntries(), (std::set<std::string>{"df.rar", "korrin.xn", "korrin.new"}));
}

// The statement names the version the program reads, in decimal, however
// the directory file spells it.
TEST_F(UpdateAppThreadTest, TheSignedVersionIsTheDecimalOfTheNumberRead) {
  // If ver were 12, the two spellings would be 012 and 0xc, both signed as 12. Read as octal, 012
  // would be 10 and the signature would no longer fit, so a leading zero must not change the base.
  const int ver = AppVersion + 1;
  std::ostringstream hex;
  hex << "0x" << std::hex << ver;
  for (const std::string& spelling : {"0" + std::to_string(ver), hex.str()}) {
    SCOPED_TRACE(spelling);
    // Otherwise the file installed for the first spelling would make the second pass succeed
    // whatever the worker did.
    fs::remove(App("korrin.new"));
    server.AddFile("up/program", kProgramBytes);
    WriteDirectory("[app]\nver=" + spelling + "\nurl=" + server.Url("up/program") +
                   "\nsig=" + ProgramSig(ver) + "\n");
    Run();
    EXPECT_EQ(ReadFileBytes(App("korrin.new")), kProgramBytes);
  }
}

TEST_F(UpdateAppThreadTest, ProgramIsFetchedOnlyWhenNewerAndAgainAtEveryStart) {
  WriteDirectory("[app]\nurl=" + server.Url("up/program") + "\nsig=" + ProgramSig(1000) + "\n");
  server.AddFile("up/program", kProgramBytes);
  Run();
  // Equal is not newer: the offered version has to exceed AppVersion.
  WriteDirectory(AppSection(AppVersion, ProgramSig(AppVersion)));
  Run();
  // No version was offered (1000), then this very version: nothing fetched.
  EXPECT_TRUE(server.RequestedPaths().empty());

  WriteDirectory(AppSection(AppVersion + 1, ProgramSig(AppVersion + 1)));
  Run();
  // The running program is still at AppVersion after the first download, so the same offer counts
  // as newer again. The updater differs: its recorded version stops a second fetch.
  Run();
  EXPECT_EQ(server.RequestedPaths(), (std::vector<std::string>{"/up/program", "/up/program"}));
}

// A signature counts only for the file, the section and the version it was
// made for; the hand-over at the next start accepts exactly what the thread
// installed.
TEST_F(UpdateAppThreadTest, ProgramFilesAreInstalledOnlyForTheSectionAndVersionSigned) {
  const int updaterVersion = 3;
  const int programVersion = AppVersion + 1;
  for (const updatetest::SignatureCase& c : updatetest::kSignatureCases) {
    SCOPED_TRACE(c.name);
    // Starting from an empty folder drops the versions and files of the previous case. After the
    // good case, the recorded updater version would otherwise keep the next case from fetching the
    // updater at all.
    fs::remove_all(folder.Path() / "app");
    fs::create_directories(folder.Path() / "app");
    WriteDirectory(
        UpdaterSection(updaterVersion,
                       SignatureFor(c.kind, kUpdaterBytes, UpdateSection::Update, updaterVersion)) +
        AppSection(programVersion,
                   SignatureFor(c.kind, kProgramBytes, UpdateSection::App, programVersion)));
    Run();
    if (c.kind == SignatureKind::Good) {
      EXPECT_EQ(ReadFileBytes(App("update.exe")), kUpdaterBytes);
      EXPECT_EQ(ReadFileBytes(App("korrin.new")), kProgramBytes);
      // AppFolder still points at the folder the worker has just filled, so this checks the
      // worker's files and its recorded signatures together.
      EXPECT_TRUE(FindPendingUpdate(TestKey().PublicKeyBase64()));
      continue;
    }
    // A refused download leaves neither the file nor a temporary one, and the settings below stay
    // unwritten, so the next start would not take it for installed.
    EXPECT_EQ(AppEntries(), (std::set<std::string>{"df.rar", "korrin.xn"}));
    EXPECT_EQ(Setting("update", "ver"), kMissing);
    EXPECT_EQ(Setting("update", "sig"), kMissing);
    EXPECT_EQ(Setting("app", "sig"), kMissing);
  }
}

TEST_F(UpdateAppThreadTest, ProgramFilesWithoutAUsableSignatureOrKeyAreNeverInstalled) {
  struct Case {
    const char* name;
    std::string updaterSig;
    std::string programSig;
    std::string publicKey;
  };
  const std::string key = TestKey().PublicKeyBase64();
  // The two malformed signatures fail differently: the first has characters outside base64, while
  // the second is well-formed base64 but holds just five bytes.
  const Case cases[] = {
      {"no signatures", "", "", key},
      {"malformed signatures", "not base64!", "c2hvcnQ=", key},
      {"no key configured", UpdaterSig(3), ProgramSig(AppVersion + 1), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDirectory(UpdaterSection(3, c.updaterSig) + AppSection(AppVersion + 1, c.programSig));
    Run(c.publicKey);
    EXPECT_EQ(AppEntries(), (std::set<std::string>{"df.rar", "korrin.xn"}));
    EXPECT_EQ(Setting("update", "ver"), kMissing);
    EXPECT_EQ(Setting("update", "sig"), kMissing);
    EXPECT_EQ(Setting("app", "sig"), kMissing);
  }
  // Without a key there is nothing to check against, so nothing is fetched.
  EXPECT_EQ(server.RequestedPaths().size(), 4u);
}

// A deployment key that is no key is read as none: no start downloads a
// program file only to refuse it, and the log says why once.
TEST_F(UpdateAppThreadTest, AMalformedDeploymentKeyFetchesNoProgramFile) {
  const testsupport::LogCapture log(std::nullopt);
  // Dropping the first four base64 characters takes away three bytes, so the value still has the
  // form of base64 but is too short for a key. The variable must be set before
  // LoadDeploymentSettings() reads it.
  const apptest::ScopedEnvironmentVariable key("TESSIVAR_UPDATE_PUBLIC_KEY",
                                               TestKey().PublicKeyBase64().substr(4).c_str());
  LoadDeploymentSettings();
  WriteDirectory(UpdaterSection(3, UpdaterSig(3)) +
                 AppSection(AppVersion + 1, ProgramSig(AppVersion + 1)));
  // UpdatePublicKey is the global that LoadDeploymentSettings() has filled. Running twice shows
  // that the warning counted below is not repeated at each run.
  Run(UpdatePublicKey);
  Run(UpdatePublicKey);

  EXPECT_TRUE(server.RequestedPaths().empty());
  EXPECT_EQ(AppEntries(), (std::set<std::string>{"df.rar", "korrin.xn"}));
  const auto warnings = log.Entries();
  EXPECT_EQ(std::ranges::count_if(warnings,
                                  [](const auto& entry) {
                                    return entry.text.find("update public key") !=
                                           std::string::npos;
                                  }),
            1);
}

TEST_F(UpdateAppThreadTest, TemporaryFileThatCannotBeCreatedEndsTheRun) {
  // The updater is first downloaded under its name with the last letter replaced by a tilde. A
  // non-empty directory of that name keeps the file from being created.
  fs::create_directories(App("update.ex~/inside"));
  WriteDirectory(UpdaterSection(3, UpdaterSig(3)) +
                 AppSection(AppVersion + 1, ProgramSig(AppVersion + 1)));
  Run();
  // Neither the updater nor, after it, the program was fetched.
  EXPECT_TRUE(server.RequestedPaths().empty());
  EXPECT_EQ(Setting("update", "ver"), kMissing);
  EXPECT_FALSE(fs::exists(App("korrin.new")));
}

// The window's going stops the run: in its pause it ends at once, before
// anything is written or fetched.
TEST_F(UpdateAppThreadTest, AStopInThePauseEndsTheRunBeforeItsFirstStep) {
  server.AddFile("pics/first.jpg", "the first picture");
  WriteDirectory("[FIRST_PIC]\nname=first.jpg\ntext=Hello\nurl=" + server.Url("pics/first.jpg") +
                 "\n");
  std::atomic<bool> stop{false};
  UpdateOptions options = Options(TestKey().PublicKeyBase64());
  // The pause is far longer than a test can wait, so the run can end in time only if the stop cuts
  // it short.
  options.pause = std::chrono::hours(1);
  options.stopped = [&stop] { return stop.load(); };

  // The options refer to the local `stop`, which outlives the worker's use of it because RunWith()
  // returns after the worker has reported its end.
  RunWith(options, [&stop] { stop = true; });

  // Even korrin.xn is missing, so the settings are written after the pause and not before it.
  EXPECT_EQ(AppEntries(), std::set<std::string>{"df.rar"});
  EXPECT_TRUE(server.RequestedPaths().empty());
  EXPECT_TRUE(window.Pictures().empty());
}

// Mid-transfer on a stalled server it ends as soon as the transfer notices,
// and fetches neither the updater nor the program after it.
TEST_F(UpdateAppThreadTest, AStopMidTransferEndsTheRunWithNoFurtherFetch) {
  server.AddFile("pics/first.jpg", std::string(256 * 1024, 'x'));
  server.StallMidBody("pics/first.jpg");
  WriteDirectory("[FIRST_PIC]\nname=first.jpg\ntext=Hello\nurl=" + server.Url("pics/first.jpg") +
                 "\n" + UpdaterSection(3, UpdaterSig(3)) +
                 AppSection(AppVersion + 1, ProgramSig(AppVersion + 1)));
  std::atomic<bool> stop{false};
  UpdateOptions options = Options(TestKey().PublicKeyBase64());
  options.stopped = [&stop] { return stop.load(); };

  RunWith(options, [&] {
    // Waits until the server is answering the picture request. A stop set earlier could end the
    // run before the transfer began, and the test would then not cover a stop in the middle of
    // one.
    ASSERT_TRUE(server.WaitForRunning(1));
    stop = true;
  });

  EXPECT_EQ(server.RequestedPaths(), std::vector<std::string>{"/pics/first.jpg"});
  EXPECT_TRUE(window.Pictures().empty());
  // The part that did arrive must not appear under the picture's final name.
  EXPECT_FALSE(fs::exists(App("first.jpg")));
  EXPECT_FALSE(fs::exists(App("update.exe")));
}

}  // namespace

}  // namespace tessivar
