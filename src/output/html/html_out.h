// The HTML a device is writing: bytes collected in one growing block, with
// appends small enough to be compiled in place. A page of a listing is
// thousands of pieces of a few bytes each (tags, names, blanks), and the
// checks and calls of a general string cost more than the bytes.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// Invariants: buf_ holds cap_ bytes, of which the first len_ are the text.
class HtmlOut {
 public:
  HtmlOut() = default;
  HtmlOut(const HtmlOut&) = delete;
  HtmlOut& operator=(const HtmlOut&) = delete;

  void clear() { len_ = 0; }
  std::size_t size() const { return len_; }
  bool empty() const { return len_ == 0; }
  const char* data() const { return buf_.get(); }
  std::string_view view() const { return {buf_.get(), len_}; }

  [[gnu::always_inline]] void append(const char* p, std::size_t n) {
    if (cap_ - len_ < n) grow(n);
    std::memcpy(buf_.get() + len_, p, n);
    len_ += n;
  }
  [[gnu::always_inline]] void append(std::string_view s) { append(s.data(), s.size()); }
  void append(const std::string& s, std::size_t at, std::size_t n) { append(s.data() + at, n); }
  void append(std::size_t count, char c) {
    if (cap_ - len_ < count) grow(count);
    std::memset(buf_.get() + len_, c, count);
    len_ += count;
  }
  [[gnu::always_inline]] HtmlOut& operator+=(std::string_view s) {
    append(s);
    return *this;
  }
  HtmlOut& operator+=(char c) {
    if (len_ == cap_) grow(1);
    buf_[len_++] = c;
    return *this;
  }

 private:
  // Room for n more bytes: the block at least doubles.
  [[gnu::noinline]] void grow(std::size_t n) {
    std::size_t cap = cap_ ? cap_ * 2 : 4096;
    while (cap - len_ < n) cap *= 2;
    std::unique_ptr<char[]> block(new char[cap]);
    if (len_) std::memcpy(block.get(), buf_.get(), len_);
    buf_ = std::move(block);
    cap_ = cap;
  }

  std::unique_ptr<char[]> buf_;
  std::size_t len_ = 0;
  std::size_t cap_ = 0;
};
