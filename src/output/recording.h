// A listing made ahead of its turn (--jobs): what it writes to the listing
// and to the messages, held in memory in the order it writes them, to be
// handed to the run's own device and message stream when its turn comes.
//
// A recording is a series of segments, each sealed when it has grown to a
// bound and handed to a sink (the run's queue), so that a long listing
// goes out while it is being made and never has to be held whole. Two
// kinds of listing are recorded:
// - printer bytes (the text device records into it): the bytes as the
//   device would write them, with the places of the page numbers in them;
// - device events (the recording device below, for any other device): each
//   event with its arguments, to be replayed into that device.
// Both carry the listing's messages at their places among the rest, and
// the points where the messages were handed on (flushed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "output/device.h"

// A mark among the printer bytes of a segment, in order: a message, a
// flush of the messages.
struct RecordedMark {
  enum Kind : std::uint8_t { kMessage, kMessagesFlushed };
  Kind kind = kMessage;
  std::uint32_t pos = 0;      // where in bytes it stands
  std::uint32_t text_at = 0;  // a message: its text in texts
  std::uint32_t length = 0;   // a message's bytes
};

// The device events of a segment are coded in its bytes, one after the
// other: a byte of this kind, then the event's arguments (numbers in 7-bit
// groups, low group first, a page number zigzagged; a text as its length
// and its bytes). A listing's events outnumber its lines many times over,
// and most take a byte or two this way.
enum class RecordedEvent : std::uint8_t {
  kText,            // text
  kSequence,        // one byte
  kOverstrike,      // one byte
  kLineEnd,
  kPageEnd,         // page
  kListingBegins,   // text
  kIncludeBegins,   // text
  kIncludeEnds,
  kSourceLine,      // number
  kXrefBegins,      // text
  kReference,       // page, number
  kCheck,           // flush(): the listing checked that its writes went out
  kMessage,         // text: a message
  kMessagesFlushed,
  kNameBegins,      // an XrefName: text, a byte (function), number (its cross-reference)
  kNameEnds,
  kEntry,           // an XrefName
  kEntryDropped,    // an XrefName
  kTitleGiven,      // text
  kSourceText,      // number (the indent's columns)
  kLineWraps,
  kSourceLineNamed,
};

struct RecordedSegment {
  std::string bytes;                // printer bytes, or the coded events
  std::vector<RecordedMark> marks;  // printer bytes: the marks among them
  std::string texts;                // printer bytes: the messages' text
  // The heap it holds, for the bound on what a run keeps.
  std::size_t footprint() const {
    return bytes.capacity() + texts.capacity() + marks.capacity() * sizeof(RecordedMark);
  }
  bool empty() const { return bytes.empty() && marks.empty() && texts.empty(); }
};

// Where sealed segments go. sealed may wait (for room, or for the listing's
// turn) and may end the listing by throwing (it is no longer wanted).
class SegmentSink {
 public:
  virtual ~SegmentSink() = default;
  virtual void sealed(RecordedSegment&& segment) = 0;
  // An empty buffer for the bytes of the segment after a sealed one: one
  // whose bytes were written and that was given back, its room kept, so
  // that a long recording does not fill memory freshly taken (and faulted
  // in) for every segment. Empty, without room, when there is none.
  virtual std::string spare() { return {}; }
};

// Collects one listing's recording. Invariants: current_ is the segment in
// progress; a mark's pos lies within current_.bytes or at its end.
class OutputRecorder {
 public:
  // Segments are sealed once they hold about seal_at bytes. The first
  // segment's bytes go into buffer (its contents dropped, its room kept).
  explicit OutputRecorder(SegmentSink& sink, std::size_t seal_at = std::size_t{1} << 20, std::string buffer = {})
      : sink_(&sink), seal_at_(seal_at) {
    current_.bytes = std::move(buffer);
    current_.bytes.clear();
  }
  OutputRecorder(const OutputRecorder&) = delete;
  OutputRecorder& operator=(const OutputRecorder&) = delete;

  // --- printer bytes ---
  // Bytes as the device would write them (the device's own pieces).
  void bytes(const void* p, std::size_t n) {
    current_.bytes.append(static_cast<const char*>(p), n);
    if (current_.bytes.size() >= seal_at_) seal();
  }

  // --- device events (coded into the bytes) ---
  void text_event(RecordedEvent kind, const char* p, std::size_t n) {
    put_kind(kind);
    put_text(p, n);
    sealing_point();
  }
  void event(RecordedEvent kind) {
    put_kind(kind);
    sealing_point();
  }
  void number_event(RecordedEvent kind, std::uint64_t number) {
    put_kind(kind);
    put_number(number);
    sealing_point();
  }
  void page_event(RecordedEvent kind, std::int32_t page) {
    put_kind(kind);
    put_page(page);
    sealing_point();
  }
  void name_event(RecordedEvent kind, const XrefName& name) {
    put_kind(kind);
    put_text(name.name.data(), name.name.size());
    current_.bytes.push_back(name.function ? 1 : 0);
    put_number(name.xref);
    sealing_point();
  }
  void reference_event(std::int32_t page, std::uint16_t listing_line) {
    put_kind(RecordedEvent::kReference);
    put_page(page);
    put_number(listing_line);
    sealing_point();
  }

  // --- messages ---
  // Among printer bytes a mark; among events an event.
  void message(const char* p, std::size_t n);
  void messages_flushed();
  // Whether the recording holds events (else printer bytes); set before
  // anything is recorded.
  void record_events(bool events) { events_ = events; }

  // Hands the segment in progress on, when it holds anything; the next one
  // fills the sink's spare buffer.
  void seal();
  // The end of the recording: hands the last segment on, when it holds
  // anything, and gives back the buffer it filled when its bytes take less
  // than half of it (they go on in a string of their own size, so that a
  // short listing waiting for its turn holds what it recorded, not the
  // room of a segment); else an empty string. Nothing is recorded after.
  std::string finish();

 private:
  void put_kind(RecordedEvent kind) { current_.bytes.push_back(static_cast<char>(kind)); }
  void put_number(std::uint64_t v) {
    while (v >= 0x80) {
      current_.bytes.push_back(static_cast<char>(0x80 | (v & 0x7F)));
      v >>= 7;
    }
    current_.bytes.push_back(static_cast<char>(v));
  }
  void put_page(std::int32_t page) {
    const std::uint32_t u = static_cast<std::uint32_t>(page);
    put_number((u << 1) ^ static_cast<std::uint32_t>(page >> 31));
  }
  void put_text(const char* p, std::size_t n) {
    put_number(n);
    current_.bytes.append(p, n);
  }
  // Where an event ends, or a message: the segment is sealed once full.
  void sealing_point() {
    if (current_.bytes.size() + current_.texts.size() + current_.marks.size() * sizeof(RecordedMark) >= seal_at_)
      seal();
  }

  SegmentSink* sink_;
  std::size_t seal_at_;
  bool events_ = false;
  RecordedSegment current_;
};

// A device that records every event into a recorder, for a listing made
// ahead of its turn on another device than the printer (PDF, HTML). Its checks
// always succeed: nothing is written yet. It wants the uses of names when
// the device it records for does.
class RecordingDevice final : public ListingDevice {
 public:
  RecordingDevice(OutputRecorder& recorder, bool wants_names) : r_(&recorder), wants_names_(wants_names) {}

  void text(const char* bytes, std::size_t n) override { r_->text_event(RecordedEvent::kText, bytes, n); }
  void sequence(Sequence s) override {
    char c = static_cast<char>(s);
    r_->text_event(RecordedEvent::kSequence, &c, 1);
  }
  void overstrike(char c) override { r_->text_event(RecordedEvent::kOverstrike, &c, 1); }
  void line_end() override { r_->event(RecordedEvent::kLineEnd); }
  void page_end(std::int32_t page_number) override { r_->page_event(RecordedEvent::kPageEnd, page_number); }
  void listing_begins(std::string_view name) override {
    r_->text_event(RecordedEvent::kListingBegins, name.data(), name.size());
  }
  void include_begins(std::string_view name) override {
    r_->text_event(RecordedEvent::kIncludeBegins, name.data(), name.size());
  }
  void include_ends() override { r_->event(RecordedEvent::kIncludeEnds); }
  void source_line(std::uint16_t listing_line) override {
    r_->number_event(RecordedEvent::kSourceLine, listing_line);
  }
  void source_text(int indent_columns) override {
    r_->number_event(RecordedEvent::kSourceText, static_cast<std::uint32_t>(indent_columns));
  }
  void line_wraps() override { r_->event(RecordedEvent::kLineWraps); }
  void source_line_named() override { r_->event(RecordedEvent::kSourceLineNamed); }
  void xref_begins(std::string_view heading) override {
    r_->text_event(RecordedEvent::kXrefBegins, heading.data(), heading.size());
  }
  void title_given(std::string_view text) override {
    r_->text_event(RecordedEvent::kTitleGiven, text.data(), text.size());
  }
  void reference(std::int32_t page, std::uint16_t listing_line) override { r_->reference_event(page, listing_line); }
  bool wants_names() const override { return wants_names_; }
  void name_begins(const XrefName& name) override { r_->name_event(RecordedEvent::kNameBegins, name); }
  void name_ends() override { r_->event(RecordedEvent::kNameEnds); }
  void entry(const XrefName& name) override { r_->name_event(RecordedEvent::kEntry, name); }
  void entry_dropped(const XrefName& name) override { r_->name_event(RecordedEvent::kEntryDropped, name); }
  bool flush() override {
    r_->event(RecordedEvent::kCheck);
    return true;
  }
  bool failed() const override { return false; }

 private:
  OutputRecorder* r_;
  bool wants_names_;
};

// Replays the coded events of a segment into a device, and its messages
// into messages. The listing numbered its cross-reference own_xref as it
// was recorded; its turn numbers it run_xref (the listings before it were
// not all the plan held). Counts each event replayed in events, each byte
// of message in said. Gives false, at once, when the device failed a check
// (the check counted).
bool replay_events(const RecordedSegment& segment, ListingDevice& device, std::uint32_t own_xref,
                   std::uint32_t run_xref, std::FILE* messages, std::uint64_t& events, std::uint64_t& said);
