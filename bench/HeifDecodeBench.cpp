// A 12-MP HEIC and a 12-MP AVIF decoded fitted to a 1600 x 1000 box, as the
// viewer decodes a picture, against libheif's own command (heif-convert,
// writing a JPEG) on the same file, in the same run.
//
//   HeifDecodeBench [RUNS]    (default 5)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchFailure.h"
#include "FigureReport.h"
#include "scene/ViewerPictureDecode.h"
#include "support/TempFolder.h"

using namespace tessivar;

namespace {

constexpr QSize kPictureSize(4000, 3000);
// The height binds a 4:3 picture fitted in this box: 3000 to 1000 is one third, so the width comes
// to about 1333.
constexpr QSize kBox(1600, 1000);
// Five minutes for each command, encoding included; QProcess would otherwise wait only 30 s.
constexpr int kProcessBoundMs = 300000;

// Something like a photograph to the encoders: smooth shading, edges and grain.
QImage PhotoLikePicture() {
  QImage picture(kPictureSize, QImage::Format_RGB32);
  // The fixed seed gives the same grain in every run, which keeps figures from different runs
  // comparable.
  QRandomGenerator random(12);
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      const double wave = std::sin(x / 97.0) * std::cos(y / 61.0);
      const int grain = int(random.bounded(24));
      // Tiles of 250 x 180 pixels step through 0, 40 and 80, which makes the hard edges: at x =
      // 250, y = 180 the band is (1 + 1) % 3 * 40 = 80.
      const int band = ((x / 250 + y / 180) % 3) * 40;
      // One grain value goes to all three channels, so it changes brightness more than hue. Blue
      // needs its clamp: it can reach 210 + 40 + 23 = 273.
      line[x] = qRgb(std::clamp(int(110 + 90 * wave) + grain, 0, 255),
                     std::clamp(70 + band + grain, 0, 255),
                     std::clamp(int(150 - 60 * wave) + band / 2 + grain, 0, 255));
    }
  }
  return picture;
}

void Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  // Error output is merged in so that the exception below carries what the command wrote to either
  // channel.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  // The wait also fails when the program could not be started or ran out of time, so the exit
  // status and code are looked at only after it has finished.
  if (!process.waitForFinished(kProcessBoundMs) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    throw std::runtime_error(program.toStdString() + " failed: " + process.readAll().toStdString());
  }
}

// Sorts its own copy, leaving the caller's order alone. `values` must not be empty; main sees to
// that by asking for at least one run.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs of both, taken in turns so that a slower moment of the machine costs both alike.
void Measure(const char* name, const QString& file, const QString& jpeg, int runs) {
  std::vector<double> ours;
  std::vector<double> theirs;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer elapsed;
    elapsed.start();
    const ViewerDecode decode = DecodeViewerPicture(file, kBox);
    // The time is taken before the result is checked, so the checks cost the decode nothing.
    ours.push_back(double(elapsed.nsecsElapsed()) / 1e6);
    if (decode.picture.isNull() || decode.fullSize != kPictureSize)
      throw std::runtime_error(std::string(name) + ": " + decode.failure.toStdString());
    // This time covers starting the process, decoding and writing the JPEG, which each run writes
    // to the same path.
    elapsed.restart();
    Run("heif-convert", {"--quiet", file, jpeg});
    theirs.push_back(double(elapsed.nsecsElapsed()) / 1e6);
  }
  std::printf("%s: fitted decode %.1f ms, heif-convert %.1f ms (medians of %d)\n", name,
              Median(ours), Median(theirs), runs);
  // The goal is on ours / theirs: 240 ms against 200 ms is 1.2 and just meets it.
  bench::ReportFigure({.name = std::string(name) + " fitted decode",
                       .value = Median(ours),
                       .unit = "ms",
                       .anchor = Median(theirs),
                       .goal = "ratio<=1.2"});
}

}  // namespace

int main(int argc, char** argv) try {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QCoreApplication application(argc, argv);
  const testsupport::TempFolder folder;
  // PNG is lossless, so both encoders start from exactly the pixels drawn.
  const QString png = QString::fromStdString(folder / "photo.png");
  if (!PhotoLikePicture().save(png)) throw std::runtime_error("cannot write " + png.toStdString());
  const QString heic = QString::fromStdString(folder / "photo.heic");
  const QString avif = QString::fromStdString(folder / "photo.avif");
  Run("heif-enc", {"-q", "80", png, "-o", heic});
  // -A makes heif-enc write AVIF. Both encodings are done before any timing starts.
  Run("heif-enc", {"-A", "-q", "80", png, "-o", avif});
  const QString jpeg = QString::fromStdString(folder / "converted.jpg");
  Measure("12-MP HEIC", heic, jpeg, runs);
  Measure("12-MP AVIF", avif, jpeg, runs);
  return 0;
} catch (const std::exception& failure) {
  return bench::FailedRun(failure);
}
