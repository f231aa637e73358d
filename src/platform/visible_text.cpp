#include "platform/visible_text.h"

#include <cstdio>

#include "platform/utf8.h"

namespace {

bool is_c0_or_del(unsigned char b) { return b < 0x20 || b == 0x7F; }

// The length of the well-formed UTF-8 sequence at text[i] (a lead byte and
// its continuation bytes, no overlong form, no surrogate, nothing past
// U+10FFFF), or 0 when none starts there. The second byte's range depends
// on the lead byte, as the encoding's table gives it.
std::size_t utf8_sequence(std::string_view text, std::size_t i) {
  const auto b = static_cast<unsigned char>(text[i]);
  std::size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if (c < lo || c > hi) return 0;
    lo = 0x80;
    hi = 0xBF;
  }
  return n;
}

// Whether the well-formed sequence of n bytes at text[i] is a bidirectional
// control (all of them take three bytes: E2 80 AA..AE, E2 81 A6..A9).
bool is_bidi_sequence(std::string_view text, std::size_t i, std::size_t n) {
  if (n != 3) return false;
  const Utf8Sequence s = decode_utf8(reinterpret_cast<const unsigned char*>(text.data() + i), 3);
  return is_bidi_control(s.code);
}

}  // namespace

bool needs_visible(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (is_c0_or_del(b)) return true;
    if (b < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = utf8_sequence(text, i);
    if (n == 0) {
      if (b <= 0x9F) return true;  // a stray C1 byte
      ++i;
      continue;
    }
    if (b == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
    if (is_bidi_sequence(text, i, n)) return true;
    i += n;
  }
  return false;
}

std::string visible_text(std::string_view text) {
  if (!needs_visible(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (is_c0_or_del(b)) {
      out.push_back('^');
      out.push_back(static_cast<char>(b ^ 0x40));  // 0x1B gives '[', 0x7F gives '?'
      ++i;
      continue;
    }
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    const std::size_t n = utf8_sequence(text, i);
    if (n == 0) {
      if (b <= 0x9F) {
        out += "M-^";
        out.push_back(static_cast<char>(b - 0x40));
      } else {
        out.push_back(static_cast<char>(b));
      }
      ++i;
      continue;
    }
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (b == 0xC2 && second <= 0x9F) {
      out += "M-^";
      out.push_back(static_cast<char>(second - 0x40));
    } else if (is_bidi_sequence(text, i, n)) {
      char code[16];
      std::snprintf(code, sizeof code, "<U+%04X>",
                    static_cast<unsigned>(decode_utf8(reinterpret_cast<const unsigned char*>(text.data() + i), 3).code));
      out += code;
    } else {
      out.append(text, i, n);
    }
    i += n;
  }
  return out;
}
