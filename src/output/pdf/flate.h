// Flate compression of a PDF stream's bytes (zlib's format, which the
// /FlateDecode filter reads).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Appends the compressed form of data to out. Gives false (and leaves out
// as it was) only when zlib fails, which for in-memory data means it could
// not allocate its state.
bool deflate_append(std::string_view data, std::string& out);

// A compressor for many streams, one after the other: zlib's state and the
// output buffer are made once and reused, since a page's stream is small
// and setting up the state (a quarter megabyte) would cost more than
// compressing it.
// Invariants: when ok(), stream_ is an initialised deflate state; out_
// holds capacity_ bytes.
class Deflater {
 public:
  Deflater();
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  bool ok() const { return ok_; }
  // The compressed form of data, valid until the next call; an empty view
  // when zlib failed (then ok() is false from then on).
  std::string_view compress(std::string_view data);

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::unique_ptr<unsigned char[]> out_;
  std::size_t capacity_ = 0;
  bool ok_ = false;
};
