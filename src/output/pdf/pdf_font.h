// One embedded face of the listing font: glyphs and advances from the font
// file, and at the end of the document the subset of the glyphs used,
// embedded as a CIDFontType2 with Identity-H encoding and a ToUnicode map.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PdfWriter;
struct PdfFontData;

// Invariants: once loaded, the face stays open until destruction;
// used_[g] is true for every glyph glyph() has handed out, and
// unicode_[g] holds the first character it was handed out for.
class PdfFont {
 public:
  PdfFont();
  ~PdfFont();
  PdfFont(const PdfFont&) = delete;
  PdfFont& operator=(const PdfFont&) = delete;

  // Opens the TrueType file at path. Gives an empty string on success,
  // else a message naming the file.
  std::string load(const std::string& path);

  // The glyph for character c, marked as used; 0 (the missing glyph) when
  // the font has none.
  std::uint16_t glyph(char32_t c) {
    if (c < 128 && ascii_[c] != 0) return ascii_[c];
    return lookup(c);
  }
  // The advance of the space, in thousandths of the font size (all glyphs
  // of a monospaced font share it).
  double advance() const { return advance_; }
  // The distance from the baseline to the top and bottom of the face, in
  // thousandths of the font size (descent is negative).
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }

  // Writes the font's objects: the Type0 font of two-byte glyph ids
  // (Identity-H) as object type0_id, and as ascii_id a second Type0 font
  // over the same glyphs whose one-byte codes are the printable ASCII
  // characters themselves (half the bytes for most of a listing's text).
  // base_name is the PostScript name ("DejaVuSansMono-Bold"); the subset's
  // tag before it is drawn from the glyphs used, so the same glyphs give
  // the same name. Gives false when the subsetter fails.
  bool write(PdfWriter& w, std::uint32_t type0_id, std::uint32_t ascii_id, const std::string& base_name);

 private:
  std::uint16_t lookup(char32_t c);

  std::unique_ptr<PdfFontData> data_;
  std::uint16_t ascii_[128] = {};
  std::vector<bool> used_;
  std::vector<char32_t> unicode_;
  double advance_ = 600;
  double ascent_ = 800;
  double descent_ = -200;
  double cap_height_ = 700;
  int bbox_[4] = {0, -200, 1000, 900};
  unsigned upem_ = 1000;
};
