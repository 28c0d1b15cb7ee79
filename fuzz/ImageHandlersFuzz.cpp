// The input is a picture file for the HEIF and JPEG XL handlers of the image
// readers' plug-in, read as the program's readers do: the size and format
// from the header, then the picture whole or scaled. A picture that reads is
// as large as asked for and within the allocation limit.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "imageformats/HeifImageHandler.h"
#include "imageformats/JxlImageHandler.h"

using namespace tessivar;

namespace {

// The readers' ceiling, lowered so that a run keeps to libFuzzer's memory limit.
constexpr int kAllocationLimitMib = 64;

void ReadWith(QImageIOHandler& handler, const QByteArray& bytes, bool scaled) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  handler.setDevice(&buffer);
  const QSize size = handler.option(QImageIOHandler::Size).toSize();
  handler.option(QImageIOHandler::ImageFormat);
  const QSize wanted = size.scaled(48, 48, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  if (scaled) handler.setOption(QImageIOHandler::ScaledSize, wanted);
  QImage picture;
  if (!handler.read(&picture)) return;
  FUZZ_CHECK(!picture.isNull());
  FUZZ_CHECK(picture.size() == (scaled ? wanted : size));
  FUZZ_CHECK(picture.sizeInBytes() <= qsizetype(kAllocationLimitMib) << 20);
}

}  // namespace

// libheif's AV1 decoder leaves the 40 bytes of an empty data packet behind
// when a damaged AVIF hands it one (heif-convert does the same with such a
// file): a leak of the libraries', not of the handlers.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdav1d.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool configured = [] {
    QImageReader::setAllocationLimit(kAllocationLimitMib);
    // A broken file is the rule here: its warning would only slow the run.
    QLoggingCategory::setFilterRules(QStringLiteral("tessivar.imageformats.warning=false"));
    return true;
  }();
  (void)configured;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const bool scaled = size % 2 == 1;
  imageformats::HeifImageHandler heif;
  ReadWith(heif, bytes, scaled);
  imageformats::JxlImageHandler jxl;
  ReadWith(jxl, bytes, scaled);
  return 0;
}
