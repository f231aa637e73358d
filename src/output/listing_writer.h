// The one way into the listing's device. Every listing write (page engine,
// header, renderer, brace graph, cross-reference listing, the run's first
// and last sequences) goes through a ListingWriter, which hands it to the
// device as events. For the printer device the writer calls its inline
// byte operations directly, so a piece of text costs a test and a copy, not
// a virtual call; any other device receives the virtual events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "output/device.h"
#include "output/text_device.h"

// Invariants: device_ is never null; text_ is device_ when the device is the
// printer device, else null; names_ is what device_ answered to
// wants_names() when it was put in place.
class ListingWriter {
 public:
  explicit ListingWriter(TextDevice& device) : text_(&device), device_(&device) {}
  ListingWriter(const ListingWriter&) = delete;
  ListingWriter& operator=(const ListingWriter&) = delete;

  // Sends the rest of the listing to another device (which outlives its
  // use); what the old one holds is handed on first.
  void use(ListingDevice& device) {
    device_->flush();
    device_ = &device;
    text_ = dynamic_cast<TextDevice*>(&device);
    names_ = device.wants_names();
  }
  ListingDevice& device() const { return *device_; }
  // The printer device when it is the one in use, else null: a routine that
  // writes many small pieces may work on it directly (the brace graph).
  TextDevice* text_device() const { return text_; }
  // Whether the device links names to their entries: the listing then finds
  // the uses of names in the lines it prints (see ListingDevice::name_begins).
  bool wants_names() const { return names_; }

  void text(const char* p, std::size_t n) {
    if (text_)
      text_->put(p, n);
    else
      device_->text(p, n);
  }
  void text(std::string_view s) { text(s.data(), s.size()); }
  void text(char c) {
    if (text_)
      text_->put(static_cast<unsigned char>(c));
    else
      device_->text(&c, 1);
  }
  // n blanks (nothing for n <= 0).
  void blanks(long n) {
    if (text_)
      text_->blanks(n);
    else
      device_blanks(n);
  }
  // Always inlined: a keyword's bold begins and ends here, on every line
  // of -H, and out of line the printer's copy of the sequence would pay a
  // call and a test of the device each time (the renderer, the modern rows
  // and the device walk all call it, which turns the optimiser against
  // inlining it by itself).
  [[gnu::always_inline]] void sequence(Sequence s) {
    if (text_)
      text_->put_sequence(s);
    else
      device_->sequence(s);
  }
  // count copies of a sequence (nothing for count <= 0).
  void repeat(Sequence s, long count) {
    if (text_) {
      text_->repeat(s, count);
      return;
    }
    for (long i = 0; i < count; ++i) device_->sequence(s);
  }
  void overstrike(char c) {
    if (text_)
      text_->put_overstrike(static_cast<unsigned char>(c));
    else
      device_->overstrike(c);
  }
  void line_end() {
    if (text_)
      text_->put(static_cast<unsigned char>('\n'));
    else
      device_->line_end();
  }
  void page_end(std::int32_t page_number) { device_->page_end(page_number); }

  // Hands everything on; false when a write failed. (The printer device's
  // own, called directly.)
  [[gnu::always_inline]] bool flush() { return text_ ? text_->hand_on() : device_->flush(); }
  // The checked write of a source line or an entry, once each: flush(),
  // but a recorded printer listing may keep its bytes collected for the
  // next (TextDevice::hand_on_line).
  [[gnu::always_inline]] bool flush_line() { return text_ ? text_->hand_on_line() : device_->flush(); }

 private:
  void device_blanks(long n) {
    static constexpr char kBlanks[] = "                                                                ";
    constexpr long kRun = sizeof kBlanks - 1;
    for (; n > 0; n -= kRun) device_->text(kBlanks, static_cast<std::size_t>(n < kRun ? n : kRun));
  }

  TextDevice* text_;
  ListingDevice* device_;
  bool names_ = false;
};
