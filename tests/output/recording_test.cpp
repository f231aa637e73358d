// The recorder of a listing made ahead: its bytes cut into segments as
// they fill, each segment after the first filling a buffer the sink gives
// back, and the last one fitted to its bytes when they are few; and the
// printer device recording into it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "config/settings.h"
#include "output/recording.h"
#include "output/text_device.h"

namespace {

// Collects the sealed segments and hands out buffers of a fixed room,
// noting where each one's bytes live.
class CollectingSink final : public SegmentSink {
 public:
  explicit CollectingSink(std::size_t room) : room_(room) {}
  void sealed(RecordedSegment&& segment) override { segments.push_back(std::move(segment)); }
  std::string spare() override {
    std::string s;
    s.reserve(room_);
    given.push_back(s.data());
    return s;
  }
  std::vector<RecordedSegment> segments;
  std::vector<const char*> given;

 private:
  std::size_t room_;
};

struct Case {
  const char* what;
  std::size_t bytes;     // recorded, in pieces of 100
  std::size_t segments;  // sealed in all
  bool buffer_back;      // finish gives back the buffer being filled
  bool fitted;           // the last segment went into a string of its size
};

TEST(OutputRecorder, SegmentsFillGivenBuffersAndTheLastIsFitted) {
  constexpr std::size_t kSealAt = 1000;  // the pieces overshoot it by at most 99
  constexpr std::size_t kRoom = 1200;
  // A segment is sealed at the piece that takes it to kSealAt bytes or more:
  // every tenth piece of 100. What is left is the last segment; finish
  // gives its buffer back when it holds less than half its room (nothing
  // left: the buffer given at the last seal comes back unused).
  const Case cases[] = {
      {"a short listing", 300, 1, true, true},
      {"exactly one segment", 1000, 1, true, false},
      {"two segments and a short rest", 2300, 3, true, true},
      {"a rest that fills more than half", 2700, 3, false, false},
  };
  for (const Case& c : cases) {
    CollectingSink sink(kRoom);
    std::string first;
    first.reserve(kRoom);
    const char* const first_at = first.data();
    std::string expected;
    {
      OutputRecorder recorder(sink, kSealAt, std::move(first));
      for (std::size_t at = 0; at < c.bytes; at += 100) {
        const std::string piece(100, static_cast<char>('a' + (at / 100) % 26));
        recorder.bytes(piece.data(), piece.size());
        expected += piece;
      }
      const char* const filling = sink.given.empty() ? first_at : sink.given.back();
      const std::string back = recorder.finish();
      EXPECT_EQ(back.data() == filling, c.buffer_back) << c.what;
      EXPECT_TRUE(back.empty()) << c.what;
    }
    ASSERT_EQ(sink.segments.size(), c.segments) << c.what;
    std::string joined;
    for (std::size_t i = 0; i < sink.segments.size(); ++i) {
      const RecordedSegment& s = sink.segments[i];
      joined += s.bytes;
      const bool last = i + 1 == sink.segments.size();
      // Sealed full, a segment lives in the buffer it filled: the first
      // one given, then those the sink gave after each seal.
      if (!last || !c.fitted) {
        EXPECT_EQ(s.bytes.data(), i == 0 ? first_at : sink.given[i - 1]) << c.what << ", segment " << i;
      } else {
        EXPECT_LT(s.bytes.capacity(), kRoom / 2) << c.what;
      }
    }
    EXPECT_EQ(joined, expected) << c.what;
  }
}

struct LinesCase {
  const char* what;
  std::size_t lines;    // each the checked write of a line
  std::size_t length;   // bytes of each line
  std::size_t message;  // a message after this many lines
};

// A recording printer device keeps the lines it is told to hand on
// collected (hand_on_line), a block at a time; what it records must still
// be, byte for byte and message for message, what the stream is given.
TEST(OutputRecorder, TheDeviceRecordsLinesAndMessagesWhereTheStreamHasThem) {
  const LinesCase cases[] = {
      {"a message before any line", 5, 40, 0},
      {"a message among short lines", 50, 40, 7},
      {"lines that fill several blocks", 400, 100, 123},
      {"lines longer than a block", 6, 5000, 3},
      {"a message after the last line", 30, 70, 30},
  };
  const Settings set = default_settings();
  for (const LinesCase& c : cases) {
    CollectingSink sink(std::size_t{1} << 16);
    OutputRecorder recorder(sink, std::size_t{1} << 15);
    std::string expected;
    std::size_t message_at = 0;
    {
      // A stream the device is bound to, that a recording never touches.
      char unused[16];
      std::FILE* const stream = fmemopen(unused, sizeof unused, "w");
      ASSERT_NE(stream, nullptr);
      TextDevice device(stream, set);
      device.record_into(&recorder);
      for (std::size_t i = 0; i <= c.lines; ++i) {
        if (i == c.message) {
          // As a listing's message stream does it: what the device holds
          // goes first.
          device.spill();
          message_at = expected.size();
          recorder.message("note", 4);
        }
        if (i == c.lines) break;
        const std::string line(c.length, static_cast<char>('a' + i % 26));
        device.text(line.data(), line.size());
        EXPECT_TRUE(device.hand_on_line()) << c.what;
        device.line_end();
        expected += line;
        expected += '\n';
      }
      device.spill();
      recorder.finish();
      device.abandon();
      EXPECT_EQ(std::ftell(stream), 0) << c.what;
      std::fclose(stream);
    }
    std::string joined;
    std::size_t messages = 0;
    for (const RecordedSegment& s : sink.segments) {
      for (const RecordedMark& m : s.marks) {
        if (m.kind != RecordedMark::kMessage) continue;
        ++messages;
        EXPECT_EQ(joined.size() + m.pos, message_at) << c.what;
        EXPECT_EQ(s.texts.substr(m.text_at, m.length), "note") << c.what;
      }
      joined += s.bytes;
    }
    EXPECT_EQ(messages, 1u) << c.what;
    EXPECT_EQ(joined, expected) << c.what;
  }
}

}  // namespace
