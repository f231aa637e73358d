// The recorder of a listing made ahead: its bytes cut into segments as
// they fill, each segment after the first filling a buffer the sink gives
// back, and the last one fitted to its bytes when they are few.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "output/recording.h"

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

}  // namespace
