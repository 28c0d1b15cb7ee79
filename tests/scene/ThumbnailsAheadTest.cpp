/*
 * Checks the cache that decodes a list of thumbnails in the background and hands them to callers
 * who ask for them. A test writes tiny files, passes the cache a fake decode that can be held
 * midway, calls Start with paths and a box, and then takes results by path and box. Since the fake
 * turns a file's first byte into a colour, the red value tells which content a thumbnail came
 * from. Call counts and thread ids show whether a decode was repeated and who ran it. Tests that
 * hold a decode do so before Start, so that the state they examine cannot slip past.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "scene/ThumbnailsAhead.h"
#include "support/TempFolder.h"

namespace tessivar {

namespace {

namespace fs = std::filesystem;

constexpr auto kBound = std::chrono::seconds(10);
const QSize kAheadBox(102, 110);

// A decode that counts its calls and can be held until it is let go: the
// thumbnail is one pixel whose colour is the file's first byte.
class CountedDecodes {
 public:
  ThumbnailsAhead::Decode Function() {
    // The function keeps a pointer to this object, so the object must outlive the cache that calls
    // it. The fixture ensures this: decodes is a member, while each cache is a local of the test
    // body and is destroyed first.
    return [this](const QString& path, const QSize& /*box*/) {
      std::unique_lock lock(mutex_);
      // Counted before the hold is looked at, so Began can return while the decode is still held.
      ++calls_[path];
      threads_[path] = std::this_thread::get_id();
      changed_.notify_all();
      // The wait gives up the mutex, so a held path does not stop other paths from being decoded,
      // counted or released.
      changed_.wait(lock, [&] { return !held_.contains(path); });
      lock.unlock();
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) return QImage();
      QImage pixel(1, 1, QImage::Format_RGB32);
      // The file must hold at least one byte. Content "\x10" gives red 16; the cast keeps bytes
      // above 0x7F from turning negative.
      pixel.fill(qRgb(static_cast<unsigned char>(file.read(1).at(0)), 0, 0));
      return pixel;
    };
  }

  void Hold(const QString& path) {
    const std::lock_guard lock(mutex_);
    held_.insert({path, true});
  }
  void Release(const QString& path) {
    const std::lock_guard lock(mutex_);
    held_.erase(path);
    // Held decodes and callers of Began wait on the same condition, so all are woken and each
    // checks its own predicate.
    changed_.notify_all();
  }
  // Waits until the decode of `path` has begun.
  bool Began(const QString& path) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kBound, [&] { return calls_.contains(path); });
  }
  int Calls(const QString& path) {
    const std::lock_guard lock(mutex_);
    return calls_.contains(path) ? calls_.at(path) : 0;
  }
  std::thread::id Thread(const QString& path) {
    const std::lock_guard lock(mutex_);
    // Throws if no decode of the path has begun, so ask only after one has.
    return threads_.at(path);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<QString, int> calls_;
  std::map<QString, std::thread::id> threads_;
  std::map<QString, bool> held_;
};

// Gives -1 for no thumbnail and for a null image alike, which no red value of 0 to 255 can equal.
int Red(const std::optional<QImage>& thumbnail) {
  return thumbnail && !thumbnail->isNull() ? qRed(thumbnail->pixel(0, 0)) : -1;
}

class ThumbnailsAheadTest : public ::testing::Test {
 protected:
  QString Write(const std::string& name, const std::string& bytes) const {
    const fs::path path = folder.Path() / name;
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return QString::fromStdString(path.string());
  }

  testsupport::TempFolder folder;
  CountedDecodes decodes;
};

TEST_F(ThumbnailsAheadTest, WhatWasDecodedAheadIsTakenWithoutDecodingAgain) {
  const QString first = Write("a.jpg", "\x10");
  const QString second = Write("b.jpg", "\x20");
  ThumbnailsAhead ahead(decodes.Function(), 2);
  ahead.Start({first, second}, kAheadBox);
  EXPECT_EQ(Red(ahead.Take(first, kAheadBox)), 0x10);
  EXPECT_EQ(Red(ahead.Take(second, kAheadBox)), 0x20);
  // Taken again, as a category opened twice offers its pictures twice.
  EXPECT_EQ(Red(ahead.Take(first, kAheadBox)), 0x10);
  EXPECT_EQ(decodes.Calls(first), 1);
  EXPECT_EQ(decodes.Calls(second), 1);
  // Not asked for, or asked for at another size: the taker decodes it itself.
  EXPECT_FALSE(ahead.Take(Write("c.jpg", "\x30"), kAheadBox));
  EXPECT_FALSE(ahead.Take(first, QSize(50, 50)));
}

TEST_F(ThumbnailsAheadTest, AFileChangedSinceItWasReadIsNotHandedOut) {
  struct Change {
    const char* name;
    void (*change)(const fs::path& path);
  };
  // The changes differ in what they leave alone, so that no single property of the file, such as
  // its length or its time, is enough to notice them all.
  const std::vector<Change> changes = {
      {"written anew, longer",
       [](const fs::path& path) { std::ofstream(path, std::ios::binary) << "\x50\x50"; }},
      {"written over in place, same length, later",
       [](const fs::path& path) {
         const auto before = fs::last_write_time(path);
         std::fstream(path, std::ios::binary | std::ios::in | std::ios::out) << "\x50";
         // The time is set from the one read before the write, as a write soon after the first
         // might otherwise leave too small a difference.
         fs::last_write_time(path, before + std::chrono::seconds(1));
       }},
      {"replaced by another file of the same length and time",
       [](const fs::path& path) {
         const auto before = fs::last_write_time(path);
         const fs::path other = path.string() + ".new";
         std::ofstream(other, std::ios::binary) << "\x50";
         // Set before the rename, which keeps the modification time: the path then has the old
         // length and time but is another file.
         fs::last_write_time(other, before);
         fs::rename(other, path);
       }},
      {"removed", [](const fs::path& path) { fs::remove(path); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const QString path = Write("changing.jpg", "\x10");
    ThumbnailsAhead ahead(decodes.Function(), 1);
    ahead.Start({path}, kAheadBox);
    // Shows that the thumbnail was there to be had, so the miss below is due to the change.
    ASSERT_EQ(Red(ahead.Take(path, kAheadBox)), 0x10);
    change.change(path.toStdString());
    EXPECT_FALSE(ahead.Take(path, kAheadBox));
  }
  // The picture schedule marks each cached file it offers as used: that is
  // no change.
  const QString marked = Write("marked.jpg", "\x10");
  ThumbnailsAhead ahead(decodes.Function(), 1);
  ahead.Start({marked}, kAheadBox);
  ASSERT_EQ(Red(ahead.Take(marked, kAheadBox)), 0x10);
  const timespec later[2] = {{.tv_sec = time(nullptr) + 5, .tv_nsec = 0},
                             {.tv_sec = time(nullptr) + 5, .tv_nsec = 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, marked.toStdString().c_str(), later, 0), 0);
  EXPECT_EQ(Red(ahead.Take(marked, kAheadBox)), 0x10);
}

TEST_F(ThumbnailsAheadTest, AnotherStartDropsWhatWasAskedBeforeAndReleasesItsTakers) {
  const QString old = Write("old.jpg", "\x10");
  const QString queued = Write("queued.jpg", "\x11");
  const QString fresh = Write("new.jpg", "\x20");
  ThumbnailsAhead ahead(decodes.Function(), 1);
  decodes.Hold(old);
  ahead.Start({old, queued}, kAheadBox);
  ASSERT_TRUE(decodes.Began(old));
  // A taker waiting for the decode under way.
  auto waiting = std::async(std::launch::async, [&] { return ahead.Take(old, kAheadBox); });
  // The old decode is still held here, so Start must return without waiting for it. Whether the
  // other thread is already inside Take or only gets there later, it must come back with nothing.
  ahead.Start({fresh}, kAheadBox);
  ASSERT_EQ(waiting.wait_for(kBound), std::future_status::ready);
  EXPECT_FALSE(waiting.get());
  // Let go only after the taker was answered, which proves that the answer did not depend on the
  // decode ending.
  decodes.Release(old);
  EXPECT_EQ(Red(ahead.Take(fresh, kAheadBox)), 0x20);
  EXPECT_FALSE(ahead.Take(old, kAheadBox));
  EXPECT_FALSE(ahead.Take(queued, kAheadBox));
  // The one not begun when its list was replaced is never decoded.
  EXPECT_EQ(decodes.Calls(queued), 0);
  // An empty list also drops results that were already decoded.
  ahead.Start({}, kAheadBox);
  EXPECT_FALSE(ahead.Take(fresh, kAheadBox));
}

TEST_F(ThumbnailsAheadTest, OneWhoseTurnHasNotComeIsDecodedByATakerThatWaits) {
  const QString busy = Write("busy.jpg", "\x10");
  const QString next = Write("next.jpg", "\x20");
  ThumbnailsAhead ahead(decodes.Function(), 1);
  decodes.Hold(busy);
  ahead.Start({busy, next}, kAheadBox);
  ASSERT_TRUE(decodes.Began(busy));
  // Asked only for what is done, neither is waited for nor decoded here.
  EXPECT_FALSE(ahead.TakeIfDecoded(busy, kAheadBox));
  EXPECT_FALSE(ahead.TakeIfDecoded(next, kAheadBox));
  EXPECT_EQ(decodes.Calls(next), 0);
  // The only background decode is stuck on the held file, so waiting for a turn would never end;
  // the caller's own thread has to do the work.
  EXPECT_EQ(Red(ahead.Take(next, kAheadBox)), 0x20);
  EXPECT_EQ(decodes.Thread(next), std::this_thread::get_id());
  // Needed before the next Take, which waits for the decode already under way.
  decodes.Release(busy);
  EXPECT_EQ(Red(ahead.Take(busy, kAheadBox)), 0x10);
  EXPECT_EQ(Red(ahead.TakeIfDecoded(next, kAheadBox)), 0x20);
  // What the taker decoded was kept for later callers, so the count stays at one.
  EXPECT_EQ(decodes.Calls(next), 1);
}

}  // namespace

}  // namespace tessivar
