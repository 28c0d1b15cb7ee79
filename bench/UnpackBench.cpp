// Unpacking speed of a 50 MiB catalogue, in process.
//
//   UnpackBench                       runs the benchmark
//   UnpackBench --write-packed=PATH   only writes the packed catalogue to PATH
//                                     (bench/compare-unpack.sh times it against xz)

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>

#include "BenchFailure.h"
#include "sync/PackedFile.h"

using namespace tessivar;

namespace {

// Builds a synthetic catalogue, packs it once, and then times how fast it unpacks again.
// CatalogueLikeBytes makes the plain bytes in memory, and WritePackedCatalogue puts them through a
// temporary file into PackFile. The fixture keeps the packed result in a temporary folder of its
// own, from which the measured loop unpacks over the same destination file again and again. With
// the write option, main stops after the packing and no benchmark runs.
constexpr std::size_t kCatalogueBytes = 50 << 20;
constexpr std::size_t kPageBytes = 4096;

// Bytes laid out like a database file of picture rows: fixed-size pages, each
// with a small binary header, records of captions and URLs packed from the
// end of the page, and the unused middle left as zeros.
std::string CatalogueLikeBytes(std::size_t size) {
  static const char* const kWords[] = {"harbour", "street", "dusk",   "stone", "door",
                                       "lantern", "bridge", "market", "rain",  "tower",
                                       "quay",    "garden", "ferry",  "hill",  "window"};
  // The fixed seed makes the bytes the same in every run, so timings of different runs compare the
  // same input.
  std::mt19937 random(42);
  std::string bytes;
  bytes.reserve(size);
  std::uint32_t rowId = 0;
  while (bytes.size() < size) {
    std::string page(kPageBytes, '\0');
    std::size_t end = kPageBytes;
    std::size_t cells = 0;
    for (;;) {
      ++rowId;
      std::string record;
      // Seven bits per byte, the low ones first: row 300 gives 44 and then 2.
      record += static_cast<char>(rowId & 0x7F);
      record += static_cast<char>(rowId >> 7 & 0x7F);
      record += kWords[random() % 15];
      record += kWords[random() % 15];
      record += "http://127.0.0.1/pics/" + std::to_string(random() % 1000000) + ".jpg";
      record += "http://127.0.0.1/thumbs/" + std::to_string(random() % 1000000) + ".jpg";
      record += std::to_string(random() % 2);
      // Where the offset table would end with this record's two-byte slot added: 14 for the first
      // record.
      const std::size_t headerEnd = 12 + 2 * (cells + 1);
      // The sizes are added up on the right because subtracting them from the unsigned `end` could
      // wrap around. The record that does not fit is dropped, and its row number with it.
      if (end < headerEnd + record.size() + random() % 400) break;  // leave some free space
      end -= record.size();
      page.replace(end, record.size(), record);
      // The record's offset, high byte first: 4000 is stored as 15 and 160.
      page[12 + 2 * cells] = static_cast<char>(end >> 8);
      page[13 + 2 * cells] = static_cast<char>(end & 0xFF);
      ++cells;
    }
    page[0] = 0x0D;  // a leaf page
    page[3] = static_cast<char>(cells >> 8);
    page[4] = static_cast<char>(cells & 0xFF);
    page[5] = static_cast<char>(end >> 8);
    page[6] = static_cast<char>(end & 0xFF);
    bytes += page;
  }
  // Pages are added whole, so a size that is no multiple of 4096 is cut here. 50 MiB is exactly
  // 12800 pages and loses nothing.
  bytes.resize(size);
  return bytes;
}

void WritePackedCatalogue(const std::string& path) {
  const std::string plain = path + ".plain";
  {
    // The inner scope closes the stream, which flushes it before PackFile reads the file.
    std::ofstream out(plain, std::ios::binary | std::ios::trunc);
    const std::string bytes = CatalogueLikeBytes(kCatalogueBytes);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + plain);
  }
  const bool packed = PackFile(plain, path);
  // Removed before the result is looked at, so a failed packing does not leave the plain copy
  // behind.
  std::filesystem::remove(plain);
  if (!packed) throw std::runtime_error("cannot pack into " + path);
}

class PackedCatalogue : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State&) override {
    // The library may call SetUp again for further runs of the benchmark; a folder already set
    // means the catalogue is there.
    if (!folder.empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "unpack-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the folder's name can be taken from `pattern` only
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    WritePackedCatalogue(folder / "catalogue.pak");
  }
  ~PackedCatalogue() override {
    std::error_code ignored;  // a leftover folder in /tmp is harmless
    std::filesystem::remove_all(folder, ignored);
  }

 protected:
  std::filesystem::path folder;
};

BENCHMARK_DEFINE_F(PackedCatalogue, UnpackFile)(benchmark::State& state) {
  const std::string source = folder / "catalogue.pak";
  const std::string destination = folder / "catalogue.db";
  for (auto _ : state) {
    if (!UnpackFile(source, destination)) state.SkipWithError("UnpackFile failed");
  }
  // Counts unpacked bytes, so the rate printed is that of the output and not of the smaller packed
  // input.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCatalogueBytes));
}
BENCHMARK_REGISTER_F(PackedCatalogue, UnpackFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) try {
  constexpr const char* kWriteOption = "--write-packed=";
  if (argc == 2 && std::strncmp(argv[1], kWriteOption, std::strlen(kWriteOption)) == 0) {
    WritePackedCatalogue(argv[1] + std::strlen(kWriteOption));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the options it knows; whatever is left is unknown and ends the
  // program with 2.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
} catch (const std::exception& failure) {
  return bench::FailedRun(failure);
}
