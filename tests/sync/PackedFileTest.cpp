/*
 * Exercises PackFile and UnpackFile on real files in a temporary folder: a round trip, two
 * fixtures from another encoder, and packed files damaged on purpose. A packed file is a four-byte
 * little-endian size, five bytes of LZMA properties, then the stream. The damage is done by
 * editing those bytes, so the offsets used here depend on that layout. Failures fall into two
 * groups: a header refused up front leaves the destination as it was, while a stream that fails in
 * decoding leaves it empty.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "support/TempFolder.h"
#include "sync/PackedFile.h"

namespace tessivar {

using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

namespace {

// The build defines the macro. The tests append "/plain.txt" and the like, so the folder needs no
// trailing slash.
const std::string kFixtures = TESSIVAR_SYNC_FIXTURES;

std::string NoiseBytes(std::size_t size) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated. Random bytes
  // hardly compress, which covers the case where packing gains nothing.
  std::mt19937 random(20240611);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// Rows of the kind a catalogue holds: repetitive, with numbers that vary.
std::string CatalogueText(std::size_t size) {
  static const char* const kWords[] = {"harbour", "street", "dusk", "stone", "door", "lantern",
                                       "bridge",  "market", "rain", "tower", "quay", "garden"};
  std::mt19937 random(7);
  std::string text;
  // The loop ends on the first row that reaches `size`, and a row is shorter than 200 bytes, so
  // the overshoot fits without another allocation.
  text.reserve(size + 200);
  for (int row = 0; text.size() < size; ++row) {
    text += "INSERT INTO pic_new VALUES(" + std::to_string(row) + ",'" + kWords[random() % 12] +
            "','" + kWords[random() % 12] + "','http://127.0.0.1/pics/" +
            std::to_string(random() % 100000) + ".jpg');\n";
  }
  // Cuts the last row wherever `size` falls, because callers rely on the exact length.
  text.resize(size);
  return text;
}

// Overwrites the declared size in place, lowest byte first, and leaves the stream alone: 5000 is
// 0x1388 and becomes 88 13 00 00. The file must already hold at least four bytes.
void SetSizeField(const std::string& path, std::uint32_t size) {
  std::string packed = ReadFileBytes(path);
  for (int i = 0; i < 4; ++i) packed[i] = static_cast<char>(size >> (8 * i));
  WriteFileBytes(path, packed);
}

class PackedFileTest : public ::testing::Test {
 protected:
  // Packs `plain` through a file and answers the packed file's path.
  std::string Packed(const std::string& plain) {
    WriteFileBytes(folder / "plain", plain);
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value.
    // Each call overwrites the same two files, so an earlier result must be read or used before
    // the next call.
    EXPECT_TRUE(PackFile(folder / "plain", folder / "packed"));
    return folder / "packed";
  }

  TempFolder folder;
  // Built from `folder`, so it must stay declared after it. The file does not exist until a test
  // or UnpackFile makes it.
  const std::string destination = folder / "out";
};

TEST_F(PackedFileTest, RoundTripsEveryKindOfContent) {
  const struct {
    const char* name;
    std::string plain;
  } cases[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"1 MiB random", NoiseBytes(1 << 20)},
      {"10 MiB text", CatalogueText(10 << 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string packed = ReadFileBytes(Packed(c.plain));
    // Four size bytes plus five property bytes; the indexing below needs them to be there.
    ASSERT_GE(packed.size(), 9u);
    // Each byte goes through uint8_t because a plain char may be signed and would smear its sign
    // over the higher bits. The top byte is widened before the shift, as 0x80 << 24 does not fit
    // an int.
    const std::uint32_t sizeField =
        static_cast<std::uint8_t>(packed[0]) | static_cast<std::uint8_t>(packed[1]) << 8 |
        static_cast<std::uint8_t>(packed[2]) << 16 |
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(packed[3])) << 24;
    EXPECT_EQ(sizeField, c.plain.size());
    // The byte is (pb * 5 + lp) * 9 + lc, here (2 * 5 + 0) * 9 + 3 = 93 = 0x5D.
    EXPECT_EQ(static_cast<std::uint8_t>(packed[4]), 0x5D);  // lc=3, lp=0, pb=2

    ASSERT_TRUE(UnpackFile(folder / "packed", destination));
    // Compared inside EXPECT_TRUE so that a mismatch does not print up to 10 MiB.
    EXPECT_TRUE(ReadFileBytes(destination) == c.plain);
  }
}

TEST_F(PackedFileTest, UnpacksAFileFromAnotherEncoderWithoutEndMarker) {
  ASSERT_TRUE(UnpackFile(kFixtures + "/plain.pak", destination));
  EXPECT_EQ(ReadFileBytes(destination), ReadFileBytes(kFixtures + "/plain.txt"));
}

TEST_F(PackedFileTest, EndMarkerAtOrBeforeTheDeclaredSizeEndsTheOutput) {
  const std::string plain = ReadFileBytes(kFixtures + "/plain.txt");
  const std::string packed = folder / "marked.pak";
  // A copy, because SetSizeField below rewrites the file and the fixture must stay as it is.
  std::filesystem::copy_file(kFixtures + "/plain-end-marker.pak", packed);

  ASSERT_TRUE(UnpackFile(packed, destination));
  EXPECT_EQ(ReadFileBytes(destination), plain);

  // The header now promises 1000 bytes more than the stream yields; the marker makes the shorter
  // output a success.
  SetSizeField(packed, static_cast<std::uint32_t>(plain.size() + 1000));
  ASSERT_TRUE(UnpackFile(packed, destination));
  EXPECT_EQ(ReadFileBytes(destination), plain);
}

TEST_F(PackedFileTest, StopsAtTheDeclaredSizeWhenTheStreamHoldsMore) {
  const std::string plain = CatalogueText(100000);
  const std::string packed = Packed(plain);
  SetSizeField(packed, 5000);
  ASSERT_TRUE(UnpackFile(packed, destination));
  EXPECT_EQ(ReadFileBytes(destination), plain.substr(0, 5000));
}

// Like the files the content server has always served, ours end without an
// end marker: one byte more than the stream holds cannot be decoded.
TEST_F(PackedFileTest, PackedStreamEndsWithoutEndMarker) {
  const std::string plain = CatalogueText(10000);
  const std::string packed = Packed(plain);
  SetSizeField(packed, static_cast<std::uint32_t>(plain.size() + 1));
  EXPECT_FALSE(UnpackFile(packed, destination));
}

TEST_F(PackedFileTest, BadStreamFailsAndLeavesAnEmptyDestination) {
  const std::string plain = CatalogueText(1 << 20);
  const std::string good = ReadFileBytes(Packed(plain));
  const struct {
    const char* name;
    std::string packed;
  } cases[] = {
      {"unusable properties",
       [&] {
         std::string p = good;
         // 0xE1 is 225, one above the largest valid value, (4 * 5 + 4) * 9 + 8 = 224.
         p[4] = static_cast<char>(0xE1);  // lc/lp/pb byte out of range
         return p;
       }()},
      {"range coder not starting at zero",
       [&] {
         std::string p = good;
         // Offset 9 is the first stream byte after the header, which LZMA requires to be zero.
         p[9] = 0x55;
         return p;
       }()},
      {"garbage in the middle",
       [&] {
         std::string p = good;
         p.replace(p.size() / 2, 64, 64, static_cast<char>(0xFF));
         return p;
       }()},
      {"cut short", good.substr(0, good.size() / 2)},
      {"header only", good.substr(0, 9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(folder / "bad.pak", c.packed);
    // Old content shows that the destination is emptied, not merely left alone.
    WriteFileBytes(destination, "the previous content");
    EXPECT_FALSE(UnpackFile(folder / "bad.pak", destination));
    EXPECT_TRUE(std::filesystem::exists(destination));
    EXPECT_EQ(std::filesystem::file_size(destination), 0u);
  }
}

TEST_F(PackedFileTest, RefusedHeaderLeavesTheDestinationUntouched) {
  const std::string packed = ReadFileBytes(Packed(CatalogueText(1000)));
  std::string hugeSize = packed;
  // Declares 4294967295 bytes, which the default bound refuses before the destination is opened.
  hugeSize.replace(0, 4, "\xFF\xFF\xFF\xFF");
  const struct {
    const char* name;
    std::string packed;
  } cases[] = {
      {"empty file", ""},
      {"8 bytes", packed.substr(0, 8)},
      {"size field of 4 GiB - 1", hugeSize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(folder / "bad.pak", c.packed);
    WriteFileBytes(destination, "the previous content");
    EXPECT_FALSE(UnpackFile(folder / "bad.pak", destination));
    EXPECT_EQ(ReadFileBytes(destination), "the previous content");
  }
}

TEST_F(PackedFileTest, SizeBoundIsInclusiveAndAdjustable) {
  const std::string plain = CatalogueText(4096);
  const std::string packed = Packed(plain);
  // A declared 4096 against a bound of 4095 is refused from the header, so no file is created; a
  // bound of 4096 lets it through.
  EXPECT_FALSE(UnpackFile(packed, destination, plain.size() - 1));
  EXPECT_FALSE(std::filesystem::exists(destination));
  ASSERT_TRUE(UnpackFile(packed, destination, plain.size()));
  EXPECT_EQ(ReadFileBytes(destination), plain);
}

// The decoder's memory follows the dictionary the header asks for (never more
// than the declared size): one that needs more than the limit fails cleanly,
// however small the limit is next to the size bound.
TEST_F(PackedFileTest, DictionaryBeyondTheMemoryLimitFailsTheUnpack) {
  const std::string plain = CatalogueText(std::size_t{2} << 20);  // packed with a 2 MiB dictionary
  const std::string packed = Packed(plain);
  WriteFileBytes(destination, "earlier");

  EXPECT_FALSE(UnpackFile(packed, destination, kMaxUnpackedSize, std::uint64_t{1} << 20));
  EXPECT_EQ(std::filesystem::file_size(destination), 0u);

  // 3 MiB holds the 2 MiB dictionary and the decoder's own tables; the 1 MiB above could not hold
  // even the dictionary.
  ASSERT_TRUE(UnpackFile(packed, destination, kMaxUnpackedSize, std::uint64_t{3} << 20));
  EXPECT_EQ(ReadFileBytes(destination), plain);
}

// With the bound lifted, a size field of 4 GiB - 1 over a short stream must
// be met by decoding what is there, not by reserving the declared size first.
TEST_F(PackedFileTest, HugeSizeFieldWithoutBoundFailsOnTheShortStream) {
  const std::string packed = Packed(CatalogueText(1000));
  SetSizeField(packed, UINT32_MAX);
  // The bound equals the declared size and is inclusive, so the header passes and the failure
  // comes from decoding, which is why the destination exists and is empty.
  EXPECT_FALSE(UnpackFile(packed, destination, UINT32_MAX));
  EXPECT_EQ(std::filesystem::file_size(destination), 0u);
}

TEST_F(PackedFileTest, MissingSourceOrUnwritableDestinationFails) {
  WriteFileBytes(destination, "the previous content");
  // The source is opened before the destination, so a missing one neither empties an existing file
  // nor creates a new one.
  EXPECT_FALSE(UnpackFile(folder / "missing.pak", destination));
  EXPECT_EQ(ReadFileBytes(destination), "the previous content");
  EXPECT_FALSE(UnpackFile(folder / "missing.pak", folder / "never-made"));
  EXPECT_FALSE(std::filesystem::exists(folder / "never-made"));

  const std::string packed = Packed("some text");
  EXPECT_FALSE(UnpackFile(packed, folder / "no-such-folder/out"));
  EXPECT_FALSE(PackFile(packed, folder / "no-such-folder/out"));
  EXPECT_FALSE(PackFile(folder / "missing", destination));
}

TEST_F(PackedFileTest, PackRefusesSourcesOver4GiB) {
  const std::string sparse = folder / "sparse";
  WriteFileBytes(sparse, "");
  // 4294967296 bytes, one more than the four-byte size field can express.
  std::filesystem::resize_file(sparse, std::uint64_t{1} << 32);  // no data blocks
  EXPECT_FALSE(PackFile(sparse, destination));
}

}  // namespace

}  // namespace tessivar
