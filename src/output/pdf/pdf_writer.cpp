#include "output/pdf/pdf_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

PdfWriter::PdfWriter(std::FILE* out, std::size_t resident_offset_blocks)
    : out_(out), offsets_(resident_offset_blocks) {}

void PdfWriter::put(std::string_view bytes) {
  if (failed_ || bytes.empty()) return;
  for (unsigned char c : bytes) {
    sum_a_ = (sum_a_ ^ c) * 1099511628211ull;
    // The added constant makes the second sum follow its own course, so the two halves of the ID
    // differ by more than their starting values.
    sum_b_ = (sum_b_ ^ c) * 1099511628211ull + 0x9e37;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) failed_ = true;
  position_ += bytes.size();
}

void PdfWriter::begin_document() { put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"); }

std::uint32_t PdfWriter::reserve() {
  if (!returned_.empty()) {
    const std::uint32_t id = returned_.back();
    returned_.pop_back();
    return id;
  }
  return offsets_.add() + 1;
}

std::uint32_t PdfWriter::reserve_block(std::uint32_t count) {
  const std::uint32_t first = offsets_.size() + 1;
  for (std::uint32_t k = 0; k < count; ++k) offsets_.add();
  return first;
}

void PdfWriter::give_back(std::uint32_t first, std::uint32_t count) {
  // Kept highest first, so that the lowest is handed out first.
  for (std::uint32_t k = count; k > 0; --k) returned_.push_back(first + k - 1);
}

void PdfWriter::object(std::uint32_t id, std::string_view body) {
  offsets_.set(id - 1, position_);
  char head[32];
  const int n = std::snprintf(head, sizeof head, "%u 0 obj\n", id);
  put(std::string_view(head, static_cast<std::size_t>(n)));
  put(body);
  put("\nendobj\n");
}

void PdfWriter::stream(std::uint32_t id, std::string_view dict, std::string_view data) {
  offsets_.set(id - 1, position_);
  char head[80];
  const int n = std::snprintf(head, sizeof head, "%u 0 obj\n<< /Length %zu ", id, data.size());
  put(std::string_view(head, static_cast<std::size_t>(n)));
  put(dict);
  put(" >>\nstream\n");
  put(data);
  put("\nendstream\nendobj\n");
}

void PdfWriter::end_document(std::uint32_t root, std::uint32_t info) {
  const std::uint64_t xref_at = position_;
  char line[64];
  int n = std::snprintf(line, sizeof line, "xref\n0 %u\n", offsets_.size() + 1);
  put(std::string_view(line, static_cast<std::size_t>(n)));
  // Every entry is exactly 20 bytes, the end of line being " \n".
  put("0000000000 65535 f \n");
  const bool whole = offsets_.for_each([&](std::uint64_t off) {
    if (off == 0) {
      put("0000000000 65535 f \n");
    } else {
      n = std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(off));
      put(std::string_view(line, static_cast<std::size_t>(n)));
    }
  });
  // A table that could not be read back makes a document no reader can
  // trust: the run ends as for a failed write.
  if (!whole) failed_ = true;
  char id[40];
  std::snprintf(id, sizeof id, "%016llx%016llx", static_cast<unsigned long long>(sum_a_),
                static_cast<unsigned long long>(sum_b_));
  std::string trailer = "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " +
                        std::to_string(root) + " 0 R /Info " + std::to_string(info) + " 0 R /ID [<" + id +
                        "> <" + id + ">] >>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
  put(trailer);
  flush();
}

bool PdfWriter::flush() {
  if (!failed_ && std::fflush(out_) != 0) failed_ = true;
  if (std::ferror(out_)) failed_ = true;
  return !failed_;
}

Utf8Char decode_utf8(const unsigned char* s, std::size_t n) {
  if (n == 0) return {0, 0};
  const unsigned char b = s[0];
  if (b < 0x80) return {b, 1};
  // The lead byte gives the length and the smallest value that length may
  // hold (shorter forms are overlong and invalid).
  std::size_t len;
  char32_t code;
  char32_t least;
  // C0 and C1 are left out because they could only start overlong forms of ASCII. As a valid case,
  // E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC.
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, code = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, code = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, code = b & 0x07, least = 0x10000;
  } else {
    return {0, 0};
  }
  // A sequence cut off by the end of the input gives the same result as an invalid one, so a
  // caller reading in pieces must tell them apart itself.
  if (n < len) return {0, 0};
  for (std::size_t i = 1; i < len; ++i) {
    if ((s[i] & 0xC0) != 0x80) return {0, 0};
    code = (code << 6) | (s[i] & 0x3F);
  }
  // Catches what the lead byte lets through: E0 80 80 is overlong, ED A0 80 is a surrogate and F4
  // 90 80 80 is 0x110000.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 0};
  return {code, len};
}

std::string pdf_text_string(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  auto unit = [&](unsigned v) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
  };
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t i = 0;
  while (i < s.size()) {
    Utf8Char c = decode_utf8(p + i, s.size() - i);
    // Taking the byte as one character also guarantees that the loop moves on. The bytes 41 E9
    // come out as <FEFF004100E9>.
    if (c.length == 0) c = {p[i], 1};
    if (c.code >= 0x10000) {
      const char32_t v = c.code - 0x10000;
      unit(0xD800 + static_cast<unsigned>(v >> 10));
      unit(0xDC00 + static_cast<unsigned>(v & 0x3FF));
    } else {
      unit(static_cast<unsigned>(c.code));
    }
    i += c.length;
  }
  out += '>';
  return out;
}

void append_number(std::string& out, double v, int decimals) {
  // Fixed point by hand: a page draws thousands of coordinates, and
  // printf's conversion of a double costs more than the rest of the page.
  static constexpr long long kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  if (decimals < 0) decimals = 0;
  if (decimals > 6) decimals = 6;
  // With at most 1e12 and a scale of at most 1e6 the product stays within 1e18, which fits a long
  // long; other values are written as 0.
  if (!std::isfinite(v) || std::fabs(v) > 1e12) v = 0;
  long long m = std::llround(v * static_cast<double>(kScale[decimals]));
  // The sign is written separately because the whole part may be 0, as in -0.5, and would lose it.
  if (m < 0) {
    out += '-';
    m = -m;
  }
  char digits[32];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, m / kScale[decimals]);
  out.append(digits, end);
  long long frac = m % kScale[decimals];
  if (frac == 0) return;
  int places = decimals;
  // Ends because frac is not zero here. For 3.05 with three decimals m is 3050 and frac 50, which
  // shrinks to 5 with two places left.
  while (frac % 10 == 0) {
    frac /= 10;
    --places;
  }
  char f[8];
  // Filled from the right, so that zeros behind the point come back: 5 in two places becomes "05".
  for (int i = places - 1; i >= 0; --i) {
    f[i] = static_cast<char>('0' + frac % 10);
    frac /= 10;
  }
  out += '.';
  out.append(f, static_cast<std::size_t>(places));
}

std::string pdf_number(double v, int decimals) {
  std::string s;
  append_number(s, v, decimals);
  if (s == "-0") s = "0";
  return s;
}
