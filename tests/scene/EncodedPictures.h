#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace tessivar {

namespace scenetest {

// A picture of four flat quarters of different colours: what survives any
// encoder's losses and shows a turned or mirrored decode.
inline QImage QuarteredPicture(QSize size = {96, 64}) {
  QImage picture(size, QImage::Format_RGB32);
  const int halfWidth = size.width() / 2;
  const int halfHeight = size.height() / 2;
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      const bool right = x >= halfWidth;
      const bool bottom = y >= halfHeight;
      const QColor colour = bottom ? (right ? QColor(230, 210, 60) : QColor(40, 60, 200))
                                   : (right ? QColor(50, 170, 70) : QColor(200, 40, 40));
      picture.setPixelColor(x, y, colour);
    }
  }
  return picture;
}

// Runs one of Debian's encoders; true when it wrote its file.
inline bool RunEncoder(const QString& program, const QStringList& arguments) {
  QProcess encoder;
  encoder.setProcessChannelMode(QProcess::MergedChannels);
  encoder.start(program, arguments);
  if (!encoder.waitForFinished(120000) || encoder.exitStatus() != QProcess::NormalExit ||
      encoder.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << encoder.readAll().toStdString();
    return false;
  }
  return true;
}

// The encoders: heif-enc (libheif-examples) for HEIC and AVIF, cjxl
// (libjxl-tools) for JPEG XL, lossy and lossless.
enum class Encoding { Heic, Avif, JxlLossy, JxlLossless };

inline QString SuffixOf(Encoding encoding) {
  switch (encoding) {
    case Encoding::Heic:
      return "heic";
    case Encoding::Avif:
      return "avif";
    default:
      return "jxl";
  }
}

inline bool EncodePicture(Encoding encoding, const QString& png, const QString& out) {
  switch (encoding) {
    case Encoding::Heic:
      return RunEncoder("heif-enc", {"-q", "90", png, "-o", out});
    case Encoding::Avif:
      return RunEncoder("heif-enc", {"-A", "-q", "90", png, "-o", out});
    case Encoding::JxlLossy:
      return RunEncoder("cjxl", {"--quiet", "-d", "1", png, out});
    case Encoding::JxlLossless:
      return RunEncoder("cjxl", {"--quiet", "-d", "0", png, out});
  }
  return false;
}

// The offset of the first top-level box of `type` in a HEIF file.
inline std::optional<qsizetype> HeifBoxOffset(const QByteArray& file, const char* type) {
  qsizetype at = 0;
  while (at + 8 <= file.size()) {
    const quint32 size = qFromBigEndian<quint32>(file.constData() + at);
    if (file.mid(at + 4, 4) == type) return at;
    if (size < 8) return std::nullopt;
    at += size;
  }
  return std::nullopt;
}

// The file with every image's spatial extent (ispe) saying `size`.
inline QByteArray WithHeifSize(QByteArray file, QSize size) {
  for (qsizetype at = file.indexOf("ispe"); at >= 0; at = file.indexOf("ispe", at + 4)) {
    // The box type, its version and flags, then the width and the height.
    qToBigEndian<quint32>(quint32(size.width()), file.data() + at + 8);
    qToBigEndian<quint32>(quint32(size.height()), file.data() + at + 12);
  }
  return file;
}

// Reads and writes a JPEG XL codestream's bits, lowest bit of a byte first.
class CodestreamBits {
 public:
  explicit CodestreamBits(const QByteArray& bytes) : bytes_(bytes) {}
  bool AtEnd() const { return position_ >= quint64(bytes_.size()) * 8; }
  quint32 Read(int count) {
    quint32 value = 0;
    for (int i = 0; i < count; ++i, ++position_) {
      const auto byte = quint8(bytes_[qsizetype(position_ / 8)]);
      value |= quint32((byte >> (position_ % 8)) & 1) << i;
    }
    return value;
  }
  static void Write(QByteArray& out, quint64& written, quint32 value, int count) {
    for (int i = 0; i < count; ++i, ++written) {
      if (written % 8 == 0) out.append('\0');
      if ((value >> i) & 1) out.back() = char(quint8(out.back()) | (1 << (written % 8)));
    }
  }

 private:
  const QByteArray& bytes_;
  quint64 position_ = 0;
};

// A bare JPEG XL codestream whose size header says `size` (at most 2^30 a
// side), the rest of its bits as they were: the header reads, the frames
// after it no longer line up.
inline QByteArray WithJxlSize(const QByteArray& file, QSize size) {
  constexpr std::array<int, 4> kSizeBits = {9, 13, 18, 30};
  EXPECT_TRUE(file.startsWith("\xff\x0a")) << "not a bare codestream";
  const QByteArray body = file.mid(2);
  CodestreamBits bits(body);
  // The header as written: small sides in eighths, or a side in one of four
  // widths; the width given by a ratio to the height, or in full.
  const bool small = bits.Read(1) != 0;
  const auto readSide = [&] { small ? bits.Read(5) : bits.Read(kSizeBits[bits.Read(2)]); };
  readSide();
  if (bits.Read(3) == 0) readSide();
  QByteArray patched("\xff\x0a", 2);
  quint64 written = 16;
  const auto writeSide = [&](int side) {
    CodestreamBits::Write(patched, written, 3, 2);
    CodestreamBits::Write(patched, written, quint32(side - 1), 30);
  };
  CodestreamBits::Write(patched, written, 0, 1);
  writeSide(size.height());
  CodestreamBits::Write(patched, written, 0, 3);  // no ratio: the width follows
  writeSide(size.width());
  while (!bits.AtEnd()) CodestreamBits::Write(patched, written, bits.Read(1), 1);
  return patched;
}

// The mean difference of a channel between two pictures of one size; 255
// for pictures of different sizes.
inline double MeanDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 255;
  const QImage first = a.convertToFormat(QImage::Format_ARGB32);
  const QImage second = b.convertToFormat(QImage::Format_ARGB32);
  double total = 0;
  for (int y = 0; y < first.height(); ++y) {
    for (int x = 0; x < first.width(); ++x) {
      const QRgb p = first.pixel(x, y);
      const QRgb q = second.pixel(x, y);
      total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
               std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
    }
  }
  return total / (4.0 * first.width() * first.height());
}

}  // namespace scenetest

}  // namespace tessivar
