// tessivar-publish: makes a content site (directory file, catalogues, preview
// and button pictures, the pictures) from a folder tree of pictures.

#include <exception>
#include <iostream>

#include "CommandLine.h"
#include "PublishError.h"
#include "SitePublisher.h"
#include "common/ToolVersion.h"

using namespace tessivar;

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

}  // namespace

int main(int argc, char** argv) {
  if (AnswerVersion("tessivar-publish", argc, argv, std::cout)) return kOk;
  try {
    const std::optional<PublishOptions> options = ParseCommandLine(argc, argv);
    if (!options) {
      PrintUsage(std::cout);
      return kOk;
    }
    const PublishSummary summary = PublishSite(*options, std::cerr);
    std::cout << "published " << summary.blocks << " blocks, " << summary.categories
              << " categories, " << summary.pictures << " pictures into " << options->out.string()
              << "\ndirectory file: " << summary.ddfUrl << "\n";
    if (!summary.updatePublicKey.empty())
      std::cout << "program files signed by the update key " << summary.updatePublicKey << "\n";
    return kOk;
  } catch (const UsageError& error) {
    std::cerr << "tessivar-publish: " << error.what() << "\n\n";
    PrintUsage(std::cerr);
    return kUsage;
  } catch (const std::exception& error) {  // PublishError and anything else that ends the run
    std::cerr << "tessivar-publish: " << error.what() << "\n";
    return kFailed;
  }
}
