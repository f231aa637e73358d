// The printer device and the writer in front of it: events become the
// configured bytes in order, short sequences copied whole, long pieces and
// fills across the block's end; another device gets the same events.
#include "output/text_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/listing_writer.h"
#include "support/test_run.h"

namespace {

ControlSequence sequence(const std::string& bytes) {
  ControlSequence s;
  s.length = static_cast<std::int8_t>(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) s.bytes[i] = static_cast<unsigned char>(bytes[i]);
  return s;
}

TEST(TextDevice, EventsBecomeTheConfiguredBytesInOrder) {
  TestRun t;
  t.run.set.BDARK = sequence("\x1bG");
  t.run.set.EDARK = sequence("\x1bH");
  t.run.set.VLINE = sequence("|");
  t.run.set.HLINE = sequence("<>");
  ListingWriter& out = t.run.output.listing;
  out.text("ab", 2);
  out.text('c');
  out.sequence(Sequence::BeginDark);
  out.blanks(3);
  out.repeat(Sequence::HLine, 2);
  out.repeat(Sequence::VLine, 3);
  out.overstrike('k');
  out.sequence(Sequence::EndDark);
  out.line_end();
  out.device().listing_begins("A.C");  // structure: no bytes
  out.device().reference(3, 4);
  out.text("x", 1);
  out.page_end(1);
  EXPECT_EQ(t.out(), "abc\x1bG   <><>|||k\bk\x1bH\nx\f");
}

TEST(TextDevice, EmptyAndNegativeSequencesPutNothing) {
  TestRun t;
  t.run.set.BCNTL = sequence("xy");
  t.run.set.BCNTL.length = -1;
  t.run.set.ECNTL = sequence("");
  t.run.set.HLINE = sequence("ab");
  ListingWriter& out = t.run.output.listing;
  out.sequence(Sequence::BeginControl);
  out.sequence(Sequence::EndControl);
  out.repeat(Sequence::BeginControl, 4);
  out.repeat(Sequence::HLine, 0);
  out.blanks(0);
  out.blanks(-2);
  out.text("q", 1);
  EXPECT_EQ(t.out(), "q");
}

TEST(TextDevice, PiecesLargerThanTheBlockKeepTheirPlace) {
  TestRun t;
  const std::string big(10000, 'b');
  t.run.set.TCRNR = sequence(std::string(60, 's'));  // longer than a short copy
  ListingWriter& out = t.run.output.listing;
  out.text("<", 1);
  out.text(big);
  out.text(">", 1);
  out.blanks(9000);
  out.repeat(Sequence::TopCorner, 100);
  out.text(".", 1);
  EXPECT_EQ(t.out(), "<" + big + ">" + std::string(9000, ' ') + std::string(6000, 's') + ".");
}

// Runs of cells of several bytes (a UTF-8 graph's), of every length up to
// a dozen, at every place of the block: each run's bytes whole and in
// order wherever the block ends, for cells up to a short copy's length
// and beyond it.
TEST(TextDevice, RunsOfLongCellsKeepTheirBytesAcrossTheBlockEnd) {
  for (const std::string& cell : {std::string("ab"), std::string("\xE2\x94\x82"), std::string(16, 'v'),
                                 std::string(17, 'w')}) {
    TestRun t;
    t.run.set.VLINE = sequence(cell);
    ListingWriter& out = t.run.output.listing;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
      const int count = i % 13;
      out.text('.');
      out.repeat(Sequence::VLine, count);
      expected += '.';
      for (int k = 0; k < count; ++k) expected += cell;
    }
    EXPECT_EQ(t.out(), expected) << cell.size() << "-byte cells";
  }
}

TEST(TextDevice, AFailedWriteIsReported) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);
  Settings set = default_settings();
  {
    TextDevice device(full, set);
    EXPECT_TRUE(device.flush());  // nothing to write
    EXPECT_FALSE(device.failed());
    device.text("x", 1);
    EXPECT_FALSE(device.flush());
    EXPECT_TRUE(device.failed());
    EXPECT_FALSE(device.finish());
  }
  std::fclose(full);
}

// Blocks handed on one by one (a flush after each piece) to streams of
// every buffering, with a small stream buffer that the pieces fit, fill
// exactly and overrun: every byte arrives, in order.
TEST(TextDevice, BlocksReachStreamsOfEveryBufferingWhole) {
  for (const int mode : {_IOFBF, _IOLBF, _IONBF}) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // 128 bytes at least, or the C library writes most pieces past it.
    char buffer[256];
    std::setvbuf(file, buffer, mode, sizeof buffer);
    Settings set = default_settings();
    std::string expected;
    {
      TextDevice device(file, set);
      for (int n = 1; n <= 70; ++n) {
        std::string piece(static_cast<std::size_t>(n), static_cast<char>('a' + n % 26));
        if (n % 7 == 0) piece.back() = '\n';
        device.text(piece.data(), piece.size());
        ASSERT_TRUE(device.flush()) << "mode " << mode << ", piece " << n;
        expected += piece;
      }
      EXPECT_TRUE(device.finish());
    }
    std::rewind(file);
    std::string got;
    for (int c; (c = std::fgetc(file)) != EOF;) got += static_cast<char>(c);
    std::fclose(file);
    EXPECT_EQ(got, expected) << "mode " << mode;
  }
}

// A fully buffered stream that cannot be written fails when its buffer is
// written out: the flush that hands on the byte beyond the buffer says so,
// and every flush after it.
TEST(TextDevice, AFailedBufferedWriteIsReportedWhenTheBufferGoesOut) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  char buffer[256];
  std::setvbuf(full, buffer, _IOFBF, sizeof buffer);
  Settings set = default_settings();
  const std::string piece(100, 'p');
  {
    TextDevice device(full, set);
    device.text(piece.data(), piece.size());
    EXPECT_TRUE(device.flush());  // 100 bytes in a buffer of 256
    device.text(piece.data(), piece.size());
    EXPECT_TRUE(device.flush());  // 200
    EXPECT_FALSE(device.failed());
    device.text(piece.data(), piece.size());
    EXPECT_FALSE(device.flush());  // 300: the full buffer was written, and failed
    EXPECT_TRUE(device.failed());
    device.text("x", 1);
    EXPECT_FALSE(device.flush());
  }
  std::fclose(full);
}

// A device that notes every event it gets, as a word each.
struct EventLog final : ListingDevice {
  std::vector<std::string> events;
  void text(const char* bytes, std::size_t n) override { events.push_back("text:" + std::string(bytes, n)); }
  void sequence(Sequence s) override { events.push_back("seq:" + std::to_string(static_cast<int>(s))); }
  void overstrike(char c) override { events.push_back(std::string("over:") + c); }
  void line_end() override { events.push_back("lf"); }
  void page_end(std::int32_t n) override { events.push_back("ff:" + std::to_string(n)); }
  bool flush() override { return true; }
  bool failed() const override { return false; }
};

TEST(ListingWriter, AnotherDeviceGetsTheEventsThemselves) {
  TestRun t;
  EventLog log;
  t.run.output.listing.text("before", 6);
  t.run.output.listing.use(log);
  EXPECT_EQ(t.out(), "before");  // handed on when the device changed
  ListingWriter& out = t.run.output.listing;
  out.text("ab", 2);
  out.blanks(3);
  out.repeat(Sequence::VLine, 2);
  out.overstrike('k');
  out.line_end();
  out.page_end(7);
  const std::vector<std::string> expected = {"text:ab", "text:   ", "seq:7", "seq:7", "over:k", "lf", "ff:7"};
  EXPECT_EQ(log.events, expected);
  EXPECT_EQ(t.out(), "before");  // nothing more as bytes
  t.run.output.listing.use(t.run.output.text_device);
}

}  // namespace
