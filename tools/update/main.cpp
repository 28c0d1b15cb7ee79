// tessivar-update: puts a downloaded new program in place of the old one and
// starts it, once the old one has ended.

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "ProgramLock.h"
#include "ProgramReplacement.h"
#include "UpdateOptions.h"
#include "common/ToolMain.h"
#include "platform/FileNameCase.h"
#include "platform/ProcessLauncher.h"

using namespace tessivar;

namespace {

int Update(const UpdateOptions& options) {
  const std::string folder = std::filesystem::current_path().string();
  const std::optional<std::string> newFile = platform::FindFileAnyCase(folder, options.newFile);
  if (!newFile)
    throw std::runtime_error("no file \"" + options.newFile + "\" in " + folder +
                             "; nothing replaced");

  // Held while the program is replaced, so that a start in the meantime finds
  // it taken and quits instead of running a program half put in place.
  std::unique_ptr<platform::SingleInstance> lock = WaitForProgramLock(
      std::chrono::seconds(options.waitSeconds),
      [&options] { std::cout << "waiting for " << options.program << " to end" << std::endl; });
  if (lock == nullptr)
    throw std::runtime_error(options.program + " still runs after " +
                             std::to_string(options.waitSeconds) + " seconds; nothing replaced");

  const std::string program = (std::filesystem::path(folder) / options.program).string();
  ReplaceProgram(program, *newFile);
  // The new program takes the lock itself, and quits if it cannot.
  lock.reset();
  if (!platform::LaunchDetached(program, {}, folder))
    throw std::runtime_error(program + " is in place but could not be started");
  std::cout << "started " << program << std::endl;
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool<UpdateOptions>("tessivar-update", argc, argv, ParseCommandLine, PrintUsage,
                                Update);
}
