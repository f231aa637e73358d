#include "output/recording.h"

#include <string_view>
#include <utility>


void OutputRecorder::message(const char* p, std::size_t n) {
  if (events_) {
    text_event(RecordedEvent::kMessage, p, n);
    return;
  }
  RecordedMark m;
  m.kind = RecordedMark::kMessage;
  m.pos = static_cast<std::uint32_t>(current_.bytes.size());
  m.text_at = static_cast<std::uint32_t>(current_.texts.size());
  m.length = static_cast<std::uint32_t>(n);
  current_.texts.append(p, n);
  current_.marks.push_back(m);
  sealing_point();
}

void OutputRecorder::messages_flushed() {
  if (events_) {
    event(RecordedEvent::kMessagesFlushed);
    return;
  }
  RecordedMark m;
  m.kind = RecordedMark::kMessagesFlushed;
  m.pos = static_cast<std::uint32_t>(current_.bytes.size());
  current_.marks.push_back(m);
  sealing_point();
}

void OutputRecorder::seal() {
  if (current_.empty()) return;
  RecordedSegment done = std::move(current_);
  current_ = RecordedSegment{};
  // Handed on before a buffer is asked for: a failure to get one must not
  // lose what was recorded.
  sink_->sealed(std::move(done));
  current_.bytes = sink_->spare();
  current_.bytes.clear();
}

std::string OutputRecorder::finish() {
  std::string buffer;
  if (current_.bytes.size() < current_.bytes.capacity() / 2) {
    buffer = std::move(current_.bytes);
    current_.bytes.assign(buffer.data(), buffer.size());
    buffer.clear();
  }
  if (!current_.empty()) {
    RecordedSegment done = std::move(current_);
    current_ = RecordedSegment{};
    sink_->sealed(std::move(done));
  }
  return buffer;
}

namespace {

// Reads the coded events of a segment back (see RecordedEvent).
class EventReader {
 public:
  explicit EventReader(const std::string& bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}
  bool more() const { return p_ < end_; }
  RecordedEvent kind() { return static_cast<RecordedEvent>(*p_++); }
  unsigned char byte() { return static_cast<unsigned char>(*p_++); }
  std::uint64_t number() {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      const unsigned char b = byte();
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (b < 0x80) return v;
    }
  }
  std::int32_t page() {
    const std::uint32_t u = static_cast<std::uint32_t>(number());
    return static_cast<std::int32_t>((u >> 1) ^ (0u - (u & 1)));
  }
  std::string_view text() {
    const std::size_t n = static_cast<std::size_t>(number());
    const std::string_view t(p_, n);
    p_ += n;
    return t;
  }

 private:
  const char* p_;
  const char* end_;
};

}  // namespace

bool replay_events(const RecordedSegment& segment, ListingDevice& device, std::uint32_t own_xref,
                   std::uint32_t run_xref, std::FILE* messages, std::uint64_t& events, std::uint64_t& said) {
  EventReader in(segment.bytes);
  const auto name = [&] {
    XrefName n;
    n.name = in.text();
    n.function = in.byte() != 0;
    n.xref = static_cast<std::uint32_t>(in.number());
    if (n.xref == own_xref) n.xref = run_xref;
    return n;
  };
  while (in.more()) {
    const RecordedEvent kind = in.kind();
    if (kind == RecordedEvent::kMessage) {
      const std::string_view t = in.text();
      std::fwrite(t.data(), 1, t.size(), messages);
      said += t.size();
      continue;
    }
    if (kind == RecordedEvent::kMessagesFlushed) {
      std::fflush(messages);
      continue;
    }
    ++events;
    switch (kind) {
      case RecordedEvent::kText: {
        const std::string_view t = in.text();
        device.text(t.data(), t.size());
        break;
      }
      case RecordedEvent::kSequence: device.sequence(static_cast<Sequence>(in.text()[0])); break;
      case RecordedEvent::kOverstrike: device.overstrike(in.text()[0]); break;
      case RecordedEvent::kLineEnd: device.line_end(); break;
      case RecordedEvent::kPageEnd: device.page_end(in.page()); break;
      case RecordedEvent::kListingBegins: device.listing_begins(in.text()); break;
      case RecordedEvent::kIncludeBegins: device.include_begins(in.text()); break;
      case RecordedEvent::kIncludeEnds: device.include_ends(); break;
      case RecordedEvent::kSourceLine: device.source_line(static_cast<std::uint16_t>(in.number())); break;
      case RecordedEvent::kSourceText: device.source_text(static_cast<int>(in.number())); break;
      case RecordedEvent::kLineWraps: device.line_wraps(); break;
      case RecordedEvent::kSourceLineNamed: device.source_line_named(); break;
      case RecordedEvent::kXrefBegins: device.xref_begins(in.text()); break;
      case RecordedEvent::kTitleGiven: device.title_given(in.text()); break;
      case RecordedEvent::kReference: {
        const std::int32_t page = in.page();
        device.reference(page, static_cast<std::uint16_t>(in.number()));
        break;
      }
      case RecordedEvent::kCheck:
        if (!device.flush()) return false;
        break;
      case RecordedEvent::kNameBegins: device.name_begins(name()); break;
      case RecordedEvent::kNameEnds: device.name_ends(); break;
      case RecordedEvent::kEntry: device.entry(name()); break;
      case RecordedEvent::kEntryDropped: device.entry_dropped(name()); break;
      case RecordedEvent::kMessage:
      case RecordedEvent::kMessagesFlushed: break;
    }
  }
  return true;
}
