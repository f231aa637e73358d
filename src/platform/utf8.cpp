#include "platform/utf8.h"

namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

Utf8Sequence decode_utf8(const unsigned char* p, int n) {
  const unsigned char b = p[0];
  if (b < 0x80) return {Utf8Form::kValid, 1, b};
  if (is_continuation(b)) return {Utf8Form::kLoneContinuation, 1, 0};
  if (b >= 0xF8) return {Utf8Form::kInvalid, 1, 0};
  // The lead byte gives the length of the form and the bits it carries:
  // 110xxxxx two bytes, 1110xxxx three, 11110xxx four.
  const int need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
  char32_t code = b & (0x7F >> need);
  int have = 1;
  while (have < need && have < n && is_continuation(p[have])) {
    code = (code << 6) | (p[have] & 0x3F);
    ++have;
  }
  // The second byte alone already tells an overlong, surrogate or too large
  // form (E0 80..9F, F0 80..8F, ED A0..BF, F4 90..BF, F5..F7); C0 and C1
  // can only begin overlong forms. Such a form is named by its reason even
  // when it is cut short.
  const unsigned char second = have > 1 ? p[1] : 0;
  Utf8Form bad = Utf8Form::kValid;
  if (b == 0xC0 || b == 0xC1 || (b == 0xE0 && have > 1 && second < 0xA0) ||
      (b == 0xF0 && have > 1 && second < 0x90))
    bad = Utf8Form::kOverlong;
  else if (b == 0xED && have > 1 && second >= 0xA0)
    bad = Utf8Form::kSurrogate;
  else if (b >= 0xF5 || (b == 0xF4 && have > 1 && second >= 0x90))
    bad = Utf8Form::kInvalid;
  if (bad != Utf8Form::kValid) return {bad, have, 0};
  if (have < need) return {Utf8Form::kTruncated, have, 0};
  return {Utf8Form::kValid, need, code};
}

bool is_valid_utf8(const unsigned char* p, int n) {
  int i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const Utf8Sequence s = decode_utf8(p + i, n - i);
    if (s.form != Utf8Form::kValid) return false;
    i += s.length;
  }
  return true;
}
