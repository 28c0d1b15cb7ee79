// tessivar-soak-source: draws the folder tree the soak's site is published
// from. Every block, category and picture name carries its parents' names, so
// no two categories share a name and a picture's caption tells its category.
// Every picture differs (its own colour and number), so the cache holds
// as many files as the site has pictures.

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "common/CommandLineOptions.h"
#include "common/ToolMain.h"

using namespace tessivar;

namespace {

namespace fs = std::filesystem;

struct SourceOptions {
  fs::path out;
  int blocks = 50;
  int categories = 20;
  int pictures = 20;
};

// The file the drawing leaves last: a tree without it is incomplete.
constexpr const char* kCompleteMark = ".complete";

void PrintUsage(std::ostream& out) {
  out << "Usage: tessivar-soak-source --out DIR [--blocks N] [--categories N] [--pictures N]\n"
         "\n"
         "Draws a source tree for tessivar-publish: N blocks (default 50) of N categories\n"
         "(default 20) of N small JPEG pictures (default 20), each 160 x 120 of its own\n"
         "colour and number. DIR/"
      << kCompleteMark << " is written once every picture is in place.\n";
}

std::optional<SourceOptions> ParseCommandLine(int argc, char** argv) {
  SourceOptions options;
  constexpr int kMost = 999;
  const bool run = ReadOptions(argc, argv, {"--out", "--blocks", "--categories", "--pictures"},
                               [&options](std::string_view name, std::string_view value) {
                                 if (name == "--out")
                                   options.out = std::string(value);
                                 else if (name == "--blocks")
                                   options.blocks = ParseWholeNumber(name, value, kMost);
                                 else if (name == "--categories")
                                   options.categories = ParseWholeNumber(name, value, kMost);
                                 else
                                   options.pictures = ParseWholeNumber(name, value, kMost);
                               });
  if (!run) return std::nullopt;
  if (options.out.empty()) throw std::invalid_argument("--out is missing");
  return options;
}

std::string Numbered(const char* prefix, int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%03d", prefix, number);
  return text;
}

void DrawPicture(const fs::path& file, int number, int total) {
  QImage picture(160, 120, QImage::Format_RGB32);
  picture.fill(QColor::fromHsv((number - 1) * 360 / total, 160 + number % 80, 150 + number % 100));
  QPainter painter(&picture);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(28);
  painter.setFont(font);
  painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(number));
  painter.end();
  if (!picture.save(QString::fromStdString(file.string()), "JPEG", 85))
    throw std::runtime_error("cannot write " + file.string());
}

int Draw(const SourceOptions& options) {
  fs::remove(options.out / kCompleteMark);
  const int total = options.blocks * options.categories * options.pictures;
  int number = 0;
  for (int block = 1; block <= options.blocks; ++block) {
    const std::string blockName = Numbered("b", block);
    for (int category = 1; category <= options.categories; ++category) {
      const std::string categoryName = blockName + Numbered("-c", category);
      const fs::path folder = options.out / blockName / categoryName;
      fs::create_directories(folder);
      for (int picture = 1; picture <= options.pictures; ++picture)
        DrawPicture(folder / (categoryName + Numbered("-p", picture) + ".jpg"), ++number, total);
    }
  }
  std::ofstream(options.out / kCompleteMark) << total << "\n";
  std::printf("drew %d pictures in %s\n", total, options.out.c_str());
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  // Text is drawn through the font system, which needs a GUI application; no
  // screen is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const QGuiApplication application(argc, argv);
  return RunTool<SourceOptions>("tessivar-soak-source", argc, argv, ParseCommandLine, PrintUsage,
                                Draw);
}
