// ListingBuffer: pieces collected and handed to the stream in order, short
// sequences copied whole, long pieces and fills across the block's end.
#include "output/listing_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_run.h"

namespace {

ControlSequence sequence(const std::string& bytes) {
  ControlSequence s;
  s.length = static_cast<std::int8_t>(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) s.bytes[i] = static_cast<unsigned char>(bytes[i]);
  return s;
}

TEST(ListingBuffer, WritesItsPiecesInOrderWhenFlushed) {
  TestRun t;
  {
    ListingBuffer out(t.run.out);
    out.put("ab", 2);
    out.put(static_cast<unsigned char>('c'));
    out.put(sequence("\x1bG"));
    out.blanks(3);
    out.fill('-', 2);
    out.repeat(sequence("<>"), 2);
    out.repeat(sequence("|"), 3);
    EXPECT_EQ(t.out(), "");  // nothing before the flush
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(t.out(), "abc\x1bG   --<><>|||");
    out.put("z", 1);
  }  // the rest goes out when the buffer goes
  EXPECT_EQ(t.out(), "abc\x1bG   --<><>|||z");
}

TEST(ListingBuffer, EmptyAndNegativeSequencesPutNothing) {
  TestRun t;
  ControlSequence none = sequence("xy");
  none.length = -1;
  {
    ListingBuffer out(t.run.out);
    out.put(sequence(""));
    out.put(none);
    out.repeat(none, 4);
    out.repeat(sequence("ab"), 0);
    out.blanks(0);
    out.blanks(-2);
    out.put("q", 1);
  }
  EXPECT_EQ(t.out(), "q");
}

TEST(ListingBuffer, PiecesLargerThanTheBlockKeepTheirPlace) {
  TestRun t;
  const std::string big(10000, 'b');
  const ControlSequence full = sequence(std::string(60, 's'));  // longer than a short copy
  {
    ListingBuffer out(t.run.out);
    out.put("<", 1);
    out.put(big.data(), big.size());
    out.put(">", 1);
    out.blanks(9000);
    for (int i = 0; i < 100; ++i) out.put(full);
    out.put(".", 1);
  }
  EXPECT_EQ(t.out(), "<" + big + ">" + std::string(9000, ' ') + std::string(6000, 's') + ".");
}

TEST(ListingBuffer, AFailedWriteIsReported) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);
  {
    ListingBuffer out(full);
    EXPECT_TRUE(out.flush());  // nothing to write
    out.put("x", 1);
    EXPECT_FALSE(out.flush());
  }
  std::fclose(full);
}

}  // namespace
