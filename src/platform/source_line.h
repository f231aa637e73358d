// The text of a source line as the listing pipeline carries it, and the
// 16-bit line counts of the listing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// Listing and file line numbers are 16-bit counts: they wrap after 65535,
// as the printed numbers of long listings have always done.
using LineCount = std::uint16_t;

// A physical line arrives in pieces of at most this many characters.
inline constexpr int kLinePiece = 197;

// The modern dialect reads a physical line whole, up to this many
// characters: a longer one is listed as consecutive pieces of this size, so
// that a line's buffers (its text, its tab expansion, its copies and maps)
// stay within a few hundred megabytes whatever the input. 16 MB is far
// beyond any line a person or a generator writes on purpose.
inline constexpr std::size_t kLongLinePiece = std::size_t{16} << 20;

// Room for a piece after tab expansion: every character may be a tab, and a
// tab yields at most TABSTOPS (10 at most) blanks. Nothing is ever cut.
inline constexpr int kLineBufferSize = kLinePiece * 10 + 8;

// The text of a source line: held in place, in room for a piece of
// kLinePiece characters and its tab expansion, unless a longer line (the
// modern dialect reads a physical line whole) asks for more, which comes
// from the heap and stays for the lines after it. It reads as a char
// pointer to the first character, so the pipeline indexes it like the
// array it mostly is.
// Invariant: data() has room for capacity() bytes, of which the first
// kLineBufferSize at least.
class LineText {
 public:
  LineText() = default;
  LineText(const LineText& other) { *this = other; }
  LineText& operator=(const LineText& other) {
    if (this != &other) {
      reserve(other.capacity_, 0);
      std::memcpy(p_, other.p_, other.capacity_);
    }
    return *this;
  }

  // One conversion only (a const and a non-const one would make `text + i`
  // ambiguous); a const line's text is read, never written, by the steps.
  operator char*() const { return p_; }
  char* data() const { return p_; }
  std::size_t capacity() const { return capacity_; }

  // Makes room for at least n bytes, keeping the first `keep` (keep <= the
  // capacity). Doubles, so a line that grows piece by piece costs few
  // copies; sizes are size_t, so doubling never wraps before the heap gives
  // out. Throws bad_alloc when the heap has no room.
  void reserve(std::size_t n, std::size_t keep) {
    if (n <= capacity_) return;
    std::size_t grown = capacity_ * 2;
    if (grown < n) grown = n;
    std::unique_ptr<char[]> block(new char[grown]);
    std::memcpy(block.get(), p_, keep);
    heap_ = std::move(block);
    p_ = heap_.get();
    capacity_ = grown;
  }

 private:
  char inline_[kLineBufferSize];
  std::unique_ptr<char[]> heap_;
  // inline_ or heap_; a pointer rather than a test, since every step reads
  // the text through it. Copying a line copies its text, so p_ never points
  // into another line.
  char* p_ = inline_;
  std::size_t capacity_ = kLineBufferSize;
};

// One source line as the pipeline carries it. The text is held with its
// length, so a NUL byte in the source is an ordinary (control) character;
// text[len] is always 0 for the convenience of readers.
struct SourceLine {
  LineText text;
  int len = 0;
};
