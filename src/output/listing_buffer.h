// Bytes bound for the listing, collected and handed to the stream in one
// write. A source line with the brace graph and highlighted keywords is made
// of dozens of pieces of one or two bytes (a control sequence per graph
// cell, one around every keyword), and a stream call per piece costs more
// than the bytes themselves.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "config/settings.h"

class ListingBuffer {
 public:
  // Collects for out. Whoever holds a buffer flushes it before anything else
  // writes to out (the page engine), so the listing keeps the order in
  // which its pieces were put.
  explicit ListingBuffer(std::FILE* out) : out_(out) {}
  ~ListingBuffer() { flush(); }
  ListingBuffer(const ListingBuffer&) = delete;
  ListingBuffer& operator=(const ListingBuffer&) = delete;

  void put(unsigned char c) {
    if (used_ == kSize) flush();
    bytes_[used_++] = c;
  }

  // n bytes from p; a piece larger than the buffer goes out directly.
  void put(const void* p, std::size_t n) {
    if (n > kSize - used_) {
      flush();
      if (n >= kSize) {
        std::fwrite(p, 1, n, out_);
        return;
      }
    }
    std::memcpy(bytes_ + used_, p, n);
    used_ += n;
  }

  // A control sequence's bytes; an empty or negative-length one puts nothing.
  void put(const ControlSequence& s) {
    if (s.length > 0) put(s.bytes, static_cast<std::size_t>(s.length));
  }

  // n blanks (nothing for n <= 0).
  void blanks(long n) {
    while (n > 0) {
      if (used_ == kSize) flush();
      const std::size_t room = kSize - used_;
      const std::size_t k = static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room;
      std::memset(bytes_ + used_, ' ', k);
      used_ += k;
      n -= static_cast<long>(k);
    }
  }

  // Hands what was collected to the stream. Its result is not looked at:
  // like every listing write but the checked ones, a failure shows in the
  // stream's error flag.
  void flush() {
    if (used_ > 0) std::fwrite(bytes_, 1, used_, out_);
    used_ = 0;
  }

 private:
  // Holds a wrapped line's worth of pieces in most listings; a line of many
  // long control sequences is simply written in several blocks.
  static constexpr std::size_t kSize = 4096;

  std::FILE* out_;
  std::size_t used_ = 0;
  unsigned char bytes_[kSize];
};
