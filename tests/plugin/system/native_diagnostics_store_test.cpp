/*
 * Tests the log store on real files in temporary folders, mostly with clocks that move only by
 * hand so that whole lines can be compared. Write queues a record for a writer thread, and Flush
 * is called before the file is read. native-0.log is the current file, and rotation shifts it to 1
 * and 1 to 2. Tests of rotation and clean-up put files in place before the store is created, with
 * time stamps chosen relative to kNow.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "plugin/system/native_diagnostics_store.h"
#include "tests/plugin/system/log_files.h"

namespace native_diagnostics {
namespace {

using testing::ReadFile;
using testing::ReadLines;
using testing::TempFolder;
using testing::WriteFile;

constexpr std::int64_t kNow = 1700000000000;
constexpr std::int64_t kHourMs = 3600000;
constexpr std::int64_t kDayMs = 24 * kHourMs;

// Time that moves only when a test moves it.
struct FakeTime {
  // Atomic because the store's writer thread reads the clock while the test thread may be changing
  // it.
  std::atomic<std::int64_t> wall{kNow};
  std::atomic<std::int64_t> monotonic{0};

  Clock clock() {
    // The functions keep a pointer to this object, so a FakeTime must be declared before the Store
    // that uses it and so outlive it.
    return {[this] { return wall.load(); }, [this] { return monotonic.load(); }};
  }
};

std::filesystem::path LogFile(const TempFolder& folder, int n) {
  return folder.path / ("native-" + std::to_string(n) + ".log");
}

// A file's content of exactly `size` bytes that starts with the given time stamp.
std::string Dated(std::int64_t timestamp, std::size_t size) {
  std::string content = std::to_string(timestamp) + " ";
  // One byte is left for the LF. Size 20 gives 13 digits, a space, five x and the LF; a size below
  // 15 would cut into the stamp.
  content.resize(size - 1, 'x');
  return content + "\n";
}

TEST(StoreTest, WritesOneBinaryLinePerRecord) {
  TempFolder folder;
  FakeTime time;
  time.monotonic = 42;
  Store store(folder.path, 2097152, time.clock());
  store.Write("TesselVless", "route", "route_failure");
  store.Flush();
  EXPECT_EQ(ReadFile(LogFile(folder, 0)), "1700000000000 42 source=TesselVless phase=route event=route_failure\n");
}

TEST(StoreTest, StampsLinesWithTheSystemClocks) {
  TempFolder folder;
  Store store(folder.path, 2097152);
  store.Write("VpnService", "start", "started");
  store.Flush();
  // regex_match must cover the whole file, so a CR or a second line would fail too.
  const std::regex line("[0-9]{13} [0-9]+ source=VpnService phase=start event=started\n");
  EXPECT_TRUE(std::regex_match(ReadFile(LogFile(folder, 0)), line)) << ReadFile(LogFile(folder, 0));
}

TEST(StoreTest, KeepsTheSameRecordAtMostOncePerFiveSeconds) {
  TempFolder folder;
  FakeTime time;
  Store store(folder.path, 2097152, time.clock());
  // Monotonic times of successive writes; the window restarts at each accepted one.
  for (const std::int64_t at : {1000, 5000, 5999, 6000, 10999, 11000}) {
    time.monotonic = at;
    store.Write("ProxyService", "stop", "stopped");
  }
  time.monotonic = 11001;
  store.Write("ProxyService", "stop", "warning");  // another record is not held back
  store.Flush();
  EXPECT_EQ(ReadLines(LogFile(folder, 0)), (std::vector<std::string>{
                                                "1700000000000 1000 source=ProxyService phase=stop event=stopped",
                                                "1700000000000 6000 source=ProxyService phase=stop event=stopped",
                                                "1700000000000 11000 source=ProxyService phase=stop event=stopped",
                                                "1700000000000 11001 source=ProxyService phase=stop event=warning",
                                            }));
}

TEST(StoreTest, RotatesWhenTheNextLineWouldPassTheLimit) {
  const std::string line = "1700000000000 0 source=VpnService phase=start event=started\n";
  struct Case {
    std::size_t currentSize;
    bool rotates;
  };
  // The line is 60 bytes long. A current file of 196 bytes grows to exactly 256 and stays, while
  // 197 would make 257 and rotates.
  for (const Case c : {Case{256 - line.size(), false}, Case{257 - line.size(), true}}) {
    TempFolder folder;
    FakeTime time;
    const std::string current = Dated(kNow, c.currentSize);
    const std::string previous = Dated(kNow, 20);
    WriteFile(LogFile(folder, 0), current);
    WriteFile(LogFile(folder, 1), previous);
    // Its 30 bytes differ from the 20 of file 1, so the check below can tell that file 1 replaced
    // it.
    WriteFile(LogFile(folder, 2), Dated(kNow, 30));
    {
      Store store(folder.path, 256, time.clock());
      store.Write("VpnService", "start", "started");
      store.Flush();
    }
    if (c.rotates) {
      EXPECT_EQ(ReadFile(LogFile(folder, 0)), line);
      EXPECT_EQ(ReadFile(LogFile(folder, 1)), current);
      EXPECT_EQ(ReadFile(LogFile(folder, 2)), previous);
    } else {
      EXPECT_EQ(ReadFile(LogFile(folder, 0)), current + line);
      EXPECT_EQ(ReadFile(LogFile(folder, 1)), previous);
    }
  }
}

TEST(StoreTest, ClampsATinyLimitTo256Bytes) {
  TempFolder folder;
  FakeTime time;
  Store store(folder.path, 10, time.clock());
  // 64-byte lines: four fill 256 bytes exactly, the fifth starts a new file.
  for (const std::int64_t at : {10000, 20000, 30000, 40000, 50000}) {
    time.monotonic = at;
    store.Write("VpnService", "start", "started");
  }
  store.Flush();
  EXPECT_EQ(ReadLines(LogFile(folder, 1)).size(), 4U);
  EXPECT_EQ(ReadLines(LogFile(folder, 0)), std::vector<std::string>{"1700000000000 50000 source=VpnService phase=start event=started"});
}

TEST(StoreTest, StartsAFreshFileWhenTheCurrentOneIsADayOld) {
  struct Case {
    std::int64_t age;
    bool rotates;
  };
  // The limit is exclusive: a first stamp exactly 24 hours old still lets the file grow, to two
  // lines, while 25 hours starts a new file with one.
  for (const Case c : {Case{25 * kHourMs, true}, Case{kDayMs, false}}) {
    TempFolder folder;
    FakeTime time;
    const std::string current = Dated(kNow - c.age, 40);
    WriteFile(LogFile(folder, 0), current);
    {
      Store store(folder.path, 2097152, time.clock());
      store.Write("V2rayManager", "process", "process_failure");
      store.Flush();
    }
    EXPECT_EQ(ReadLines(LogFile(folder, 0)).size(), c.rotates ? 1U : 2U) << c.age;
    EXPECT_EQ(std::filesystem::exists(LogFile(folder, 1)), c.rotates) << c.age;
  }
}

TEST(StoreTest, DeletesOldUndatedAndOversizedFilesBeforeWriting) {
  struct Case {
    const char* name;
    std::string content;
    bool kept;
  };
  // Age is judged by the number at the start of the content, after any white space, not by the
  // file's own date. Exactly seven days is still kept, and 257 bytes is one over the limit of 256.
  const Case cases[] = {
      {"eight days old", Dated(kNow - 8 * kDayMs, 40), false},
      {"exactly seven days old", Dated(kNow - 7 * kDayMs, 40), true},
      {"no number", "source=VpnService phase=start event=started\n", false},
      {"empty", "", false},
      {"space before a recent stamp", "  \n " + Dated(kNow, 40), true},
      {"over the limit", Dated(kNow, 257), false},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    FakeTime time;
    // There is no native-0.log, so the write below cannot rotate, and a missing file 1 or 2 means
    // that it was deleted rather than moved.
    WriteFile(LogFile(folder, 1), c.content);
    WriteFile(LogFile(folder, 2), c.content);
    {
      Store store(folder.path, 256, time.clock());
      store.Write("VpnService", "stop", "stopped");
      store.Flush();
    }
    EXPECT_EQ(std::filesystem::exists(LogFile(folder, 1)), c.kept) << c.name;
    EXPECT_EQ(std::filesystem::exists(LogFile(folder, 2)), c.kept) << c.name;
  }
}

TEST(StoreTest, DropsAnOversizedCurrentFileInsteadOfRotatingIt) {
  TempFolder folder;
  FakeTime time;
  // At 300 bytes the file is already over the limit of 256, so it must be deleted; rotating it
  // would leave an oversized native-1.log.
  WriteFile(LogFile(folder, 0), Dated(kNow, 300));
  {
    Store store(folder.path, 256, time.clock());
    store.Write("VpnService", "stop", "stopped");
    store.Flush();
  }
  EXPECT_EQ(ReadFile(LogFile(folder, 0)), "1700000000000 0 source=VpnService phase=stop event=stopped\n");
  EXPECT_FALSE(std::filesystem::exists(LogFile(folder, 1)));
}

TEST(StoreTest, DropsLinesWhile256Wait) {
  TempFolder folder;
  FakeTime time;
  // The writer reads the wall clock for every line; holding it there the
  // first time keeps the queue from draining while the test fills it.
  const auto testThread = std::this_thread::get_id();
  std::atomic<bool> held{false};
  std::promise<void> writerHeld;
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  Clock clock{[&] {
                // The exchange lets just the first read on the writer thread wait; its later reads
                // and those on the test thread pass straight through.
                if (std::this_thread::get_id() != testThread && !held.exchange(true)) {
                  writerHeld.set_value();
                  released.wait();
                }
                return time.wall.load();
              },
              [&] { return time.monotonic.load(); }};
  // Declared after the promises and the clock's other captures, so the store is destroyed before
  // the things its writer uses.
  Store store(folder.path, 2097152, clock);
  store.Write("VpnService", "start", "started");
  // Once the writer is held it has already taken the first line off the queue, so the next 256
  // writes fill the queue exactly.
  writerHeld.get_future().wait();
  for (std::int64_t i = 1; i <= 256; ++i) {
    // Writes 5000 ms apart are just far enough apart to pass the five-second rule, so the queue's
    // size is the only limit at work.
    time.monotonic = i * 5000;
    store.Write("VpnService", "start", "started");
  }
  time.monotonic = 257 * 5000;
  store.Write("VpnService", "stop", "stopped");
  // The release has to come before Flush, since the queue cannot drain while the writer is held.
  release.set_value();
  store.Flush();

  std::vector<std::string> lines = ReadLines(LogFile(folder, 0));
  // One line held by the writer plus 256 waiting makes 257; the stop record found no room.
  EXPECT_EQ(lines.size(), 257U);
  EXPECT_NE(lines.back().find("event=started"), std::string::npos);

  // A record dropped for want of room does not count as recently kept.
  store.Write("VpnService", "stop", "stopped");
  store.Flush();
  lines = ReadLines(LogFile(folder, 0));
  ASSERT_EQ(lines.size(), 258U);
  // The clock has not moved since the dropped write at 257 * 5000 = 1285000, so had that write
  // been remembered, this one would have been held back.
  EXPECT_EQ(lines.back(), "1700000000000 1285000 source=VpnService phase=stop event=stopped");
}

}  // namespace
}  // namespace native_diagnostics
