// A streaming writer of PDF objects. Objects leave as soon as they are
// written; the writer keeps only each object's offset for the
// cross-reference table, in a table whose older blocks wait in a temporary
// file, so a document of any length needs a bounded memory. Numbers are
// reserved ahead of writing, which lets a page name its parent and an
// annotation a page before either is written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "output/pdf/offset_table.h"

// Invariants: entry n - 1 of offsets_ is the byte offset of object n once
// written, 0 before; returned_ holds numbers reserved, given back and not
// yet handed out again, the next one last; position_ counts every byte
// handed to the stream; once a write fails, failed() stays true and nothing
// more is written.
class PdfWriter {
 public:
  // Writes to out, which stays the caller's. Nothing is written yet.
  // resident_offset_blocks bounds the offsets held in memory (see
  // OffsetTable).
  explicit PdfWriter(std::FILE* out, std::size_t resident_offset_blocks = 64);

  // The file header: the version and a comment line of high bytes, so that
  // transfer programs treat the file as binary.
  void begin_document();
  // A fresh object number, to be written later (or never: an object
  // reserved and not written is listed as free).
  std::uint32_t reserve();
  // count fresh numbers in a row (none handed back before); gives the
  // first.
  std::uint32_t reserve_block(std::uint32_t count);
  // Numbers first..first+count-1, reserved and never written: reserve()
  // hands them out again, lowest first, before it makes new ones.
  void give_back(std::uint32_t first, std::uint32_t count);
  // The number of objects reserved so far (the highest number).
  std::uint32_t count() const { return offsets_.size(); }
  // Writes object id with the given body (a dictionary, array, ...).
  void object(std::uint32_t id, std::string_view body);
  // Writes object id as a stream: dict holds the entries other than
  // /Length (e.g. "/Filter /FlateDecode"), data the stream's bytes.
  void stream(std::uint32_t id, std::string_view dict, std::string_view data);
  // The cross-reference table and the trailer naming root and info; the
  // document ID is drawn from every byte written, so the same document
  // always has the same ID. Flushes the stream.
  void end_document(std::uint32_t root, std::uint32_t info);

  bool failed() const { return failed_; }
  // Flushes the stream; false once any write has failed.
  bool flush();

 private:
  void put(std::string_view bytes);

  std::FILE* out_;
  std::uint64_t position_ = 0;
  OffsetTable offsets_;
  std::vector<std::uint32_t> returned_;
  // Two FNV-1a sums of everything written, the two halves of the ID.
  std::uint64_t sum_a_ = 14695981039346656037ull;
  std::uint64_t sum_b_ = 1099511628211ull * 31;
  bool failed_ = false;
};

// Helpers composing PDF syntax.

// A PDF text string for s, taken as UTF-8 (a byte that is not part of a
// valid sequence stands for the Latin-1 character of its value): UTF-16BE
// with its byte order mark, in hex.
std::string pdf_text_string(std::string_view s);
// A real number with at most the given decimals, no exponent, no trailing
// zeros ("12.5", "0", "-3.125"). Three are a thousandth of a point, finer
// than any device draws; a scale factor takes more, since it multiplies.
std::string pdf_number(double v, int decimals = 3);
// The same, appended to out.
void append_number(std::string& out, double v, int decimals = 3);
// Decodes one UTF-8 sequence at s[0..n): its code point and length, or
// length 0 when the bytes there are not a valid, shortest-form sequence of
// a scalar value (surrogates and values above U+10FFFF are not).
struct Utf8Char {
  char32_t code;
  std::size_t length;
};
Utf8Char decode_utf8(const unsigned char* s, std::size_t n);
