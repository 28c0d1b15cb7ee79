#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/SingleInstance.h"
#include "support/ChildProcess.h"
#include "support/EnvironmentVariable.h"
#include "support/TempFolder.h"

namespace tessivar {

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

// A stand-in for the program: "--version" prints VERSION; a plain start
// leaves VERSION in the file "started" beside it (written whole, by rename).
std::string StandInProgram(const std::string& version) {
  return "#!/bin/sh\n"
         "if [ \"$1\" = --version ]; then echo " +
         version +
         "; exit 0; fi\n"
         "cd \"$(dirname \"$0\")\" && echo " +
         version + " >started.tmp && mv started.tmp started\n";
}

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Every entry under a folder with its contents ("" for a folder): what a run
// that must change nothing is compared by.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    entries[std::filesystem::relative(entry.path(), folder).string()] =
        entry.is_directory() ? "" : ReadFileBytes(entry.path());
  return entries;
}

// The updater's lock folder is private to each test, in the tool and in the
// test's own lock calls alike, so the test can play the running program.
class UpdaterTest : public testing::Test {
 protected:
  UpdaterTest() { testsupport::SetEnvironmentVariable("XDG_RUNTIME_DIR", runtime.Path().string()); }
  ~UpdaterTest() override { testsupport::SetEnvironmentVariable("XDG_RUNTIME_DIR", savedRuntime); }

  // A stand-in program of `version` in the application folder.
  static void Install(const TempFolder& app, const std::string& name, const std::string& version,
                      mode_t mode = 0755) {
    WriteFileBytes(app / name, StandInProgram(version));
    std::filesystem::permissions(app / name, static_cast<std::filesystem::perms>(mode));
  }

  ChildProcess::Options InApp(const TempFolder& app, std::vector<std::string> arguments) const {
    return {.arguments = std::move(arguments),
            .environment = {"XDG_RUNTIME_DIR=" + runtime.Path().string()},
            .workingFolder = app.Path()};
  }

  ChildProcess::Ended Update(const TempFolder& app, std::vector<std::string> arguments) const {
    return testsupport::RunProgram(TESSIVAR_UPDATE_PROGRAM, InApp(app, std::move(arguments)));
  }

  // What the program `name` in the folder says its version is.
  static std::string VersionOf(const TempFolder& app, const std::string& name) {
    return testsupport::RunProgram(app / name, {.arguments = {"--version"}}).output;
  }

  // The version a started stand-in left, once there is one (within 30 s).
  static std::optional<std::string> StartedVersion(const TempFolder& app) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!std::filesystem::exists(app / "started")) {
      if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(10ms);
    }
    return ReadFileBytes(app / "started");
  }

  // Plays the running program.
  static std::unique_ptr<platform::SingleInstance> HoldProgramLock() {
    return platform::SingleInstance::Acquire("_korrin_pro_");
  }

  static std::string StartedLine(const TempFolder& app) {
    return "started " + (std::filesystem::canonical(app.Path()) / "tessivar").string() + "\n";
  }

  const std::optional<std::string> savedRuntime =
      testsupport::EnvironmentVariable("XDG_RUNTIME_DIR");
  TempFolder runtime;
};

TEST_F(UpdaterTest, PutsTheNewProgramInPlaceKeepsTheOldOneAndStartsTheNewOne) {
  const struct {
    const char* newFile;
    bool programInstalled;
    std::optional<std::string> olderBackup;
    std::string backupAfter;  // the version tessivar.old holds afterwards
  } cases[] = {
      {"korrin.new", true, std::nullopt, "old\n"},
      // Another spelling, as an older download left it; the older backup
      // gives way to the program just replaced.
      {"Korrin.new", true, "older", "old\n"},
      // Nothing to keep: the only backup there is stays.
      {"korrin.new", false, "older", "older\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.newFile) + (c.programInstalled ? " over a program" : " alone"));
    const TempFolder app;
    if (c.programInstalled) Install(app, "tessivar", "old");
    if (c.olderBackup) Install(app, "tessivar.old", *c.olderBackup);
    // Downloaded files are not runnable yet.
    Install(app, c.newFile, "new", 0600);

    const ChildProcess::Ended run = Update(app, {"korrin.new"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output, StartedLine(app));
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(StartedVersion(app), "new\n");
    EXPECT_EQ(VersionOf(app, "tessivar"), "new\n");
    EXPECT_EQ(ModeOf(app / "tessivar"), 0755u);
    EXPECT_EQ(VersionOf(app, "tessivar.old"), c.backupAfter);
    // The new file is gone under its own name, and no temporary file is left.
    EXPECT_EQ(testsupport::FolderEntries(app.Path()),
              (std::set<std::string>{"started", "tessivar", "tessivar.old"}));
  }
}

TEST_F(UpdaterTest, WaitsForTheRunningProgramToEndBeforeReplacing) {
  const TempFolder app;
  Install(app, "tessivar", "old");
  Install(app, "korrin.new", "new");
  auto running = HoldProgramLock();
  ASSERT_NE(running, nullptr);

  ChildProcess updater(TESSIVAR_UPDATE_PROGRAM, InApp(app, {"korrin.new"}));
  updater.CloseInput();
  ASSERT_EQ(updater.ReadLine(30s), "waiting for tessivar to end");
  const auto whileRunning = Snapshot(app.Path());
  EXPECT_EQ(whileRunning.count("korrin.new"), 1u);
  EXPECT_EQ(whileRunning.count("tessivar.old"), 0u);
  EXPECT_EQ(VersionOf(app, "tessivar"), "old\n");

  running.reset();
  const std::optional<ChildProcess::Ended> ended = updater.Finish(30s);
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->exitCode, 0) << ended->errors;
  EXPECT_EQ(ended->output, StartedLine(app));
  EXPECT_EQ(StartedVersion(app), "new\n");
  EXPECT_EQ(VersionOf(app, "tessivar.old"), "old\n");
}

TEST_F(UpdaterTest, GivesUpWhenTheRunningProgramDoesNotEndInTime) {
  const TempFolder app;
  Install(app, "tessivar", "old");
  Install(app, "korrin.new", "new");
  const auto before = Snapshot(app.Path());
  const auto running = HoldProgramLock();
  ASSERT_NE(running, nullptr);

  const ChildProcess::Ended run = Update(app, {"--wait-seconds", "1", "korrin.new"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "waiting for tessivar to end\n");
  EXPECT_NE(run.errors.find("tessivar-update: tessivar still runs after 1 seconds"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(Snapshot(app.Path()), before);
  EXPECT_EQ(VersionOf(app, "tessivar"), "old\n");
}

TEST_F(UpdaterTest, AFailedUpdateLeavesTheOldProgramRunnableAndChangesNothing) {
  const struct {
    const char* what;
    void (*prepare)(const TempFolder& app);
    const char* says;
  } cases[] = {
      {"no new file", [](const TempFolder&) {}, "no file \"korrin.new\" in "},
      {"the new file is a folder",
       [](const TempFolder& app) { std::filesystem::create_directory(app / "korrin.new"); },
       "no file \"korrin.new\" in "},
      // A link would put whatever it points to in the program's place.
      {"the new file is a link",
       [](const TempFolder& app) {
         Install(app, "elsewhere", "new");
         std::filesystem::create_symlink(app / "elsewhere", app / "korrin.new");
       },
       "cannot open "},
      // The backup cannot be made: the program must not be touched either.
      {"the backup's name is taken by a folder",
       [](const TempFolder& app) {
         Install(app, "korrin.new", "new");
         std::filesystem::create_directory(app / "tessivar.old");
         WriteFileBytes(app / "tessivar.old/keep", "kept");
       },
       "cannot keep "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder app;
    Install(app, "tessivar", "old");
    c.prepare(app);
    const auto before = Snapshot(app.Path());

    const ChildProcess::Ended run = Update(app, {"korrin.new"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find(std::string("tessivar-update: ") + c.says), std::string::npos)
        << run.errors;
    EXPECT_EQ(Snapshot(app.Path()), before);
    EXPECT_EQ(VersionOf(app, "tessivar"), "old\n");
  }
}

TEST_F(UpdaterTest, WrongUsageChangesNothingAndExitsWithTwo) {
  const TempFolder app;
  Install(app, "tessivar", "old");
  Install(app, "korrin.new", "new");
  const auto before = Snapshot(app.Path());
  const struct {
    std::vector<std::string> arguments;
    const char* says;
  } cases[] = {
      {{}, "NEWFILE is missing"},
      {{"--wait-seconds", "2"}, "--wait-seconds wants a value"},
      {{"--wait-seconds", "soon", "korrin.new"}, "--wait-seconds wants a number from 0 to 86400"},
      {{"--wait-seconds", "86401", "korrin.new"}, "--wait-seconds wants a number from 0 to 86400"},
      {{"--wait-seconds=-1", "korrin.new"}, "--wait-seconds wants a number from 0 to 86400"},
      {{"--program", "../tessivar", "korrin.new"}, "--program wants a plain file name"},
      {{"--program=", "korrin.new"}, "--program wants a plain file name"},
      {{"../korrin.new"}, "NEWFILE wants a plain file name"},
      {{"Tessivar"}, "NEWFILE \"Tessivar\" would be taken for \"tessivar\""},
      {{"--program", "korrin", "KORRIN.old"},
       "NEWFILE \"KORRIN.old\" would be taken for \"korrin.old\""},
      {{"--verbose", "korrin.new"}, "unknown option \"--verbose\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const ChildProcess::Ended run = Update(app, c.arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("Usage: tessivar-update"), std::string::npos);
  }
  const ChildProcess::Ended help = Update(app, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: tessivar-update")) << help.output;
  EXPECT_EQ(Snapshot(app.Path()), before);
}

}  // namespace

}  // namespace tessivar
