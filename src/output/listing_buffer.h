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
        write_out(p, n);
        return;
      }
    }
    std::memcpy(bytes_ + used_, p, n);
    used_ += n;
  }

  // A control sequence's bytes; an empty or negative-length one puts nothing.
  void put(const ControlSequence& s) {
    if (s.length <= 0) return;
    const std::size_t n = static_cast<std::size_t>(s.length);
    if (n <= kShort && kSize - used_ >= kShort) {
      // Most sequences are a byte or two, put for every graph cell and
      // around every keyword: a fixed-size copy (the sequence's array is
      // longer than kShort) costs less than a call. The bytes beyond n are
      // scratch, overwritten by what comes next.
      std::memcpy(bytes_ + used_, s.bytes, kShort);
      used_ += n;
      return;
    }
    put(s.bytes, n);
  }

  // count copies of a sequence.
  void repeat(const ControlSequence& s, long count) {
    if (s.length <= 0) return;
    if (s.length == 1) {
      fill(s.bytes[0], count);
      return;
    }
    for (long i = 0; i < count; ++i) put(s);
  }

  // n copies of the byte c (nothing for n <= 0).
  void fill(unsigned char c, long n) {
    while (n > 0) {
      if (used_ == kSize) flush();
      const std::size_t room = kSize - used_;
      const std::size_t k = static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room;
      std::memset(bytes_ + used_, c, k);
      used_ += k;
      n -= static_cast<long>(k);
    }
  }

  // n blanks (nothing for n <= 0).
  void blanks(long n) {
    if (n > 0 && static_cast<std::size_t>(n) <= kShort && kSize - used_ >= kShort) {
      // A margin or a short fill, as above.
      std::memset(bytes_ + used_, ' ', kShort);
      used_ += static_cast<std::size_t>(n);
      return;
    }
    fill(static_cast<unsigned char>(' '), n);
  }

  // Hands what was collected to the stream. False when the stream took
  // fewer bytes (most callers do not look: like every listing write but the
  // checked ones, a failure then shows in the stream's error flag).
  bool flush() {
    const std::size_t n = used_;
    used_ = 0;
    return n == 0 || write_out(bytes_, n) == n;
  }

 private:
  // One block to the stream. The program is single-threaded, and the
  // stream's lock, taken and released by every fwrite, costs about as much
  // as copying a source line: where the C library offers the unlocked
  // write, it is used. Either writes the same bytes and sets the same error
  // flag.
  std::size_t write_out(const void* p, std::size_t n) {
#if defined(__GLIBC__)
    return fwrite_unlocked(p, 1, n, out_);
#else
    return std::fwrite(p, 1, n, out_);
#endif
  }

  // Holds a wrapped line's worth of pieces in most listings; a line of many
  // long control sequences is simply written in several blocks.
  static constexpr std::size_t kSize = 4096;
  // What the fixed-size copies of short pieces move at once.
  static constexpr std::size_t kShort = 16;
  static_assert(sizeof(ControlSequence::bytes) >= kShort);

  std::FILE* out_;
  std::size_t used_ = 0;
  unsigned char bytes_[kSize];
};
