// Decoding UTF-8 one sequence at a time, with the reason when the bytes at
// a place are not a valid sequence. The listing reads source as bytes; this
// is how it tells the characters of a UTF-8 text from the bytes that belong
// to none.
#pragma once

#include <cstdint>

// What the bytes at a place are. Every form but kValid is ill-formed: its
// bytes belong to no character.
enum class Utf8Form : std::uint8_t {
  kValid,             // a whole sequence in its shortest form, U+0000..U+10FFFF, no surrogate
  kInvalid,           // a byte that begins no sequence (F8..FF), or a form above U+10FFFF
  kTruncated,         // a lead byte whose continuation bytes stop too early
  kOverlong,          // a longer form of a code point that has a shorter one (C0 AF for '/')
  kSurrogate,         // the form of U+D800..U+DFFF, which UTF-8 does not carry
  kLoneContinuation,  // a continuation byte (80..BF) that follows no lead byte
};

// One sequence: its form, how many bytes it takes (1 to 4) and, when valid,
// its code point. An ill-formed piece takes the bytes that make its form: a
// whole overlong or surrogate form, the lead byte and the continuation bytes
// that followed it for a truncated one, one byte otherwise.
struct Utf8Sequence {
  Utf8Form form;
  int length;
  char32_t code;  // 0 unless valid
};

// Decodes the sequence that begins at p, of the n bytes there (n >= 1).
// Never reads past p[n - 1]. A byte below 0x80 is a valid sequence of one.
Utf8Sequence decode_utf8(const unsigned char* p, int n);

// Whether all n bytes at p are valid UTF-8.
bool is_valid_utf8(const unsigned char* p, int n);

// The bidirectional embedding, override and isolate controls: U+202A..U+202E
// (LRE, RLE, PDF, LRO, RLO) and U+2066..U+2069 (LRI, RLI, FSI, PDI). Shown
// as they stand, they reorder what a reader sees of a line, so that a
// comment can seem to end where the compiler sees code.
constexpr bool is_bidi_control(char32_t code) {
  return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}
