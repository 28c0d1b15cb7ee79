/*
 * Runs tables of file names through the functions that decide which names from a server may be
 * used. The OrEmpty functions return an accepted name unchanged and a refused one as an empty
 * string, so callers need to test only for emptiness. The first table is about folders, the second
 * about names the program keeps for its own files, the third about start pictures.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catalogue/PlainFileName.h"

namespace tessivar {

namespace {

// The name this test runs under: the program's own file like the others.
std::string ExecutableName() {
  // Taken from the link to the running binary, so the table follows the test executable's real
  // name even if that changes.
  return std::filesystem::read_symlink("/proc/self/exe").filename().string();
}

}  // namespace

// "..a.db" is plain because its dots are just part of the name, while "C:x" is refused although it
// has no slash. No plain name in this table is reserved, so both functions must agree on every
// row.
TEST(PlainFileName, AcceptsOnlyANameWithoutFolders) {
  const struct {
    const char* name;
    bool plain;
  } cases[] = {
      {"a.db", true},     {"057a.jpg", true}, {"..a.db", true},  {"", false},
      {"../a.db", false}, {"/etc/x", false},  {"a/b.db", false}, {"C:\\x", false},
      {"C:x", false},     {"..", false},      {".", false},      {"a\\b.db", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
    EXPECT_EQ(DownloadFileNameOrEmpty(c.name), c.plain ? c.name : "") << c.name;
  }
}

// Each reserved name in several spellings, and names that merely look like
// one: which of them each kind of server name may use.
TEST(PlainFileName, TheProgramsOwnFilesAreRefusedInAnySpelling) {
  const std::string executable = ExecutableName();
  // The names are std::string because some rows are put together at run time from the executable's
  // name.
  const struct {
    std::string name;
    bool programs;
    bool updaterMayUse;
  } cases[] = {
      {"korrin.xn", true, false},
      {"KORRIN.XN", true, false},
      {"Korrin.New", true, false},
      {"korrin.etd", true, false},
      {"update.ex~", true, false},
      {"update.exe", true, true},
      {"UPDATE.EXE", true, true},
      {executable, true, false},
      {executable + ".old", true, false},
      {executable + ".OLD", true, false},
      // The message client's state file.
      {executable + ".xn", true, false},
      {"qt.conf", true, false},
      {"Qt.Conf", true, false},
      {"QT6.CONF", true, false},
      {"qt6.conf", true, false},
      {"qt.conf.jpg", false, true},
      {"korrin.xn~", false, true},
      {"my-update.exe", false, true},
      {executable + "2", false, true},
      {"b1.db", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsProgramFileName(c.name), c.programs);
    EXPECT_EQ(DownloadFileNameOrEmpty(c.name), c.programs ? "" : c.name);
    EXPECT_EQ(UpdaterFileNameOrEmpty(c.name), c.updaterMayUse ? c.name : "");
  }
  // The updater's exception for update.exe covers the bare name only; a path leading to it is
  // still refused.
  EXPECT_EQ(UpdaterFileNameOrEmpty("../update.exe"), "");
}

// Only the last extension counts, in any case, so "first.jpg.sh" is refused. The dot is needed but
// a stem is not: "jpg" fails and ".jpg" passes.
TEST(PlainFileName, TheStartPictureMustBeAPictureThatIsNoneOfTheProgramsFiles) {
  const struct {
    const char* name;
    bool usable;
  } cases[] = {
      {"sp.jpg", true},        {"first.JPEG", true}, {"a.b.png", true},    {"x.webp", true},
      {"x.Gif", true},         {"x.bmp", true},      {"x.tif", true},      {"x.tiff", true},
      {"qt.conf", false},      {"QT6.CONF", false},  {"korrin.xn", false}, {"first", false},
      {"first.jpg.sh", false}, {"jpg", false},       {".jpg", true},       {"first.", false},
      {"../first.jpg", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StartPictureFileNameOrEmpty(c.name), c.usable ? c.name : "");
  }
}

}  // namespace tessivar
