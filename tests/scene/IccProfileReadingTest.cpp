/*
 * Checks how ICC profiles are read out of JPEG and PNG bytes, with the files assembled in memory.
 * Small builders nest: a payload gets its length and becomes a segment or chunk, and these become
 * a file that ends in picture data. The JPEG reader's answer has three forms: the profile, an
 * empty array when there is none, and nullopt when the bytes stop too early to tell.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <QByteArray>

#include <optional>
#include <vector>

#include "scene/JpegIccProfile.h"
#include "scene/PngChunks.h"
#include "scene/PngIccProfile.h"

namespace tessivar {

namespace {

// Gives the lowest `bytes` bytes, highest first: BigEndian(6, 2) is 00 06. Higher bytes are
// dropped.
QByteArray BigEndian(quint32 value, int bytes) {
  QByteArray out;
  for (int n = bytes - 1; n >= 0; --n) out.append(static_cast<char>((value >> (8 * n)) & 0xFF));
  return out;
}

// The length counts its own two bytes but not the marker, so "JFIF" is stored with length 6. A
// payload over 65533 bytes would wrap it.
QByteArray JpegSegment(unsigned char marker, const QByteArray& payload) {
  return QByteArray("\xFF", 1)
      .append(static_cast<char>(marker))
      .append(BigEndian(static_cast<quint32>(payload.size() + 2), 2) + payload);
}

// The part follows 14 bytes: the name with its closing zero, then the chunk's number and the
// total.
QByteArray IccChunk(int number, int count, const QByteArray& part) {
  return JpegSegment(0xE2, QByteArray("ICC_PROFILE\0", 12)
                               .append(static_cast<char>(number))
                               .append(static_cast<char>(count))
                               .append(part));
}

// A JPEG's start, its segments, then the start of its picture data.
QByteArray JpegOf(const std::vector<QByteArray>& segments) {
  QByteArray jpeg("\xFF\xD8", 2);
  for (const QByteArray& segment : segments) jpeg.append(segment);
  // Start of scan ends the headers. Without it the answer would be nullopt, since a profile could
  // still follow.
  return jpeg.append(JpegSegment(0xDA, QByteArray(10, '\0')));
}

// The chunks lie as 2, 1, 3 with another segment among them, so their numbers must decide. In the
// second file sliced(1) drops the chunk's own 0xFF, which leaves one fill byte and one marker
// start.
TEST(JpegIccProfile, PutsTheChunksTogetherInTheirOrder) {
  const QByteArray app0 = JpegSegment(0xE0, "JFIF");
  EXPECT_EQ(JpegIccProfile(JpegOf({app0, IccChunk(2, 3, "BB"), IccChunk(1, 3, "AA"),
                                   JpegSegment(0xE1, "Exif"), IccChunk(3, 3, "CC")})),
            QByteArray("AABBCC"));
  // Fill bytes ahead of a marker are allowed.
  EXPECT_EQ(JpegIccProfile(QByteArray("\xFF\xD8\xFF\xFF", 4) + IccChunk(1, 1, "P").sliced(1) +
                           JpegSegment(0xDA, "")),
            QByteArray("P"));
}

// The expected value is an empty array, not nullopt: more bytes would not change the answer.
TEST(JpegIccProfile, ChunksThatMakeNoWholeProfileGiveNone) {
  const std::vector<std::vector<QByteArray>> broken = {
      {IccChunk(1, 2, "A")},                        // one missing
      {IccChunk(1, 2, "A"), IccChunk(1, 2, "A")},   // one twice
      {IccChunk(1, 2, "A"), IccChunk(2, 3, "B")},   // counts disagree
      {IccChunk(0, 1, "A")},                        // numbers start at 1
      {IccChunk(2, 1, "A")},                        // a number past the count
      {JpegSegment(0xE2, "ICC_PROFILE")},           // too short for the numbers
      {JpegSegment(0xE2, "OTHER_PROFILE\1\1abc")},  // another kind of APP2
      {},
  };
  for (const auto& segments : broken) EXPECT_EQ(JpegIccProfile(JpegOf(segments)), QByteArray());
  EXPECT_EQ(JpegIccProfile("GIF89a"), QByteArray());
  // A length under its own two bytes.
  EXPECT_EQ(JpegIccProfile(QByteArray("\xFF\xD8\xFF\xE2\x00\x01\x00\x00", 8)), QByteArray());
}

TEST(JpegIccProfile, BytesEndingAheadOfThePictureDataMayHoldMore) {
  // The start marker and the Exif segment take 2 + 304 = 306 bytes, the profile's segment 19 and
  // the last one 14, so 339 in all. The cut at size - 20 is 319, inside the profile's segment.
  const QByteArray jpeg = JpegOf({JpegSegment(0xE1, QByteArray(300, 'x')), IccChunk(1, 1, "P")});
  EXPECT_EQ(JpegIccProfile(jpeg), QByteArray("P"));
  // Cut inside the Exif segment, inside the profile's, and between segments.
  for (const qsizetype cut : {qsizetype(1), qsizetype(100), jpeg.size() - 20, qsizetype(306)})
    EXPECT_EQ(JpegIccProfile(jpeg.first(cut)), std::nullopt) << cut;
}

// The length counts the data alone, while the checksum covers type and data but not the length.
QByteArray PngChunk(const QByteArray& type, const QByteArray& data) {
  const QByteArray typeAndData = type + data;
  const auto checksum =
      static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()),
                                 static_cast<uInt>(typeAndData.size())));
  return BigEndian(static_cast<quint32>(data.size()), 4) + typeAndData + BigEndian(checksum, 4);
}

QByteArray Compressed(const QByteArray& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  QByteArray out(static_cast<qsizetype>(size), '\0');
  // compress takes the room available in `size` and puts the length used back there, so the slack
  // can be cut off.
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
           static_cast<uLong>(data.size()));
  return out.first(static_cast<qsizetype>(size));
}

// A name, its closing zero, then compression method 0.
QByteArray IccpData(const QByteArray& compressed) {
  return QByteArray("profile\0\0", 9) + compressed;
}

QByteArray PngOf(const std::vector<QByteArray>& chunks) {
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  png.append(PngChunk("IHDR", QByteArray(13, '\1')));
  for (const QByteArray& chunk : chunks) png.append(chunk);
  return png.append(PngChunk("IDAT", "x")).append(PngChunk("IEND", ""));
}

TEST(PngIccProfile, InflatesTheProfileOfTheIccpChunk) {
  const QByteArray profile = QByteArray(5000, 'p') + "end";
  const QByteArray iccp = PngChunk("iCCP", IccpData(Compressed(profile)));
  EXPECT_EQ(PngIccProfile(PngOf({PngChunk("gAMA", "1234"), iccp})), profile);
  EXPECT_TRUE(IsPng(PngOf({})));
  EXPECT_FALSE(IsPng("\xFF\xD8\xFF"));
}

TEST(PngIccProfile, ADamagedOrMissingChunkGivesNone) {
  const QByteArray good = IccpData(Compressed("profile bytes"));
  QByteArray wrongChecksum = PngChunk("iCCP", good);
  wrongChecksum[wrongChecksum.size() - 1] = static_cast<char>(wrongChecksum.back() ^ 1);
  const QByteArray bomb = Compressed(QByteArray(kMaxPngIccProfileBytes + 1, '\0'));
  // Where the data inside a chunk is spoiled, PngChunk wraps it afterwards, so length and checksum
  // still agree and the fault must be noticed in the data itself. The bomb inflates to one byte
  // over the limit.
  const std::vector<QByteArray> broken = {
      PngOf({}),
      PngOf({wrongChecksum}),
      PngOf({PngChunk("iCCP", QByteArray("profile\0\0", 9) + Compressed("abc").chopped(3))}),
      PngOf({PngChunk("iCCP", QByteArray("profile\0\1", 9) + "not zlib")}),
      PngOf({PngChunk("iCCP", QByteArray("\0\0", 2) + Compressed("abc"))}),  // no name
      PngOf({PngChunk("iCCP", QByteArray(100, 'n') + Compressed("abc"))}),   // name too long
      PngOf({PngChunk("iCCP", IccpData(bomb))}),
      // After the picture data the chunk is no profile.
      QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IDAT", "x") + PngChunk("iCCP", good),
      // A length past the end of the file.
      QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("iCCP", good).chopped(1),
      QByteArray("\x89PNG\r\n\x1a\n\xFF\xFF\xFF\xFFiCCP", 16),
  };
  for (const QByteArray& png : broken) EXPECT_EQ(PngIccProfile(png), QByteArray());
}

}  // namespace

}  // namespace tessivar
