// One embedded face: glyphs and advances from the font file, and at the end
// of the document the subset of the glyphs used, embedded as a
// CIDFontType2 with Identity-H encoding and a ToUnicode map. A face of the
// listing font (monospaced) also gives a font of one-byte ASCII codes and
// one of boxes; a fallback face (a font that holds what the listing font
// lacks) gives its glyphs with their own widths.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class PdfWriter;
struct PdfFontData;

// What a face is loaded for.
enum class FontRole {
  kListing,   // the listing font: monospaced, holds the space and ASCII
  kFallback,  // a font for the characters the listing font lacks
};

// The object numbers a face's fonts are written as; 0 for one not wanted.
struct PdfFontIds {
  std::uint32_t glyphs = 0;  // two-byte glyph ids (Identity-H)
  std::uint32_t ascii = 0;   // one-byte printable ASCII codes (listing font)
  std::uint32_t boxes = 0;   // one code per boxed character (listing font)
};

// Invariants: once loaded, the face stays open until destruction;
// used_[g] is true for every glyph glyph() has handed out, and
// unicode_[g] holds the first character it was handed out for;
// box_chars_[k - 1] is the character box code k stands for.
class PdfFont {
 public:
  PdfFont();
  ~PdfFont();
  PdfFont(const PdfFont&) = delete;
  PdfFont& operator=(const PdfFont&) = delete;

  // Opens face index of the TrueType file at path. Gives an empty string on
  // success, else a message naming the file. A fallback face must hold
  // TrueType outlines (a glyf table): those are what a CIDFontType2 embeds.
  std::string load(const std::string& path, int index = 0, FontRole role = FontRole::kListing);

  // The glyph for character c, marked as used; 0 (the missing glyph) when
  // the font has none.
  std::uint16_t glyph(char32_t c) {
    if (c < 128 && ascii_[c] != 0) return ascii_[c];
    return lookup(c);
  }
  // The advance of the space, in thousandths of the font size (all glyphs
  // of a monospaced font share it).
  double advance() const { return advance_; }
  // The advance of glyph g in the font file, in thousandths of the font
  // size.
  double glyph_advance(std::uint16_t g) const;
  // The width glyph g is given in the document (a fallback face): width
  // the first time it is asked for, and that first width ever after, since
  // the document gives each glyph one width.
  double declare_width(std::uint16_t g, double width);
  // The left and right edges of glyph g's outline from its origin, in
  // thousandths; both 0 for a glyph with no outline.
  void glyph_edges(std::uint16_t g, double& left, double& right) const;
  // The distance from the baseline to the top and bottom of the face, in
  // thousandths of the font size (descent is negative).
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }
  // The height of a capital letter, in thousandths of the font size.
  double cap_height() const { return cap_height_; }
  // The face's PostScript name, made fit for a PDF name ("" when it has
  // none).
  const std::string& postscript_name() const { return postscript_name_; }

  // The code of the boxes font that stands for c: it draws the listing
  // font's space (the box itself is drawn by the page) and copies out as c.
  // Codes are handed out in order of first use, from 1; past 65535
  // characters, code 0 stands for U+FFFD. A listing face only.
  std::uint16_t box_code(char32_t c);

  // Writes the face's fonts as the objects ids names: the Type0 font of
  // two-byte glyph ids; for a listing face also a second Type0 font over
  // the same glyphs whose one-byte codes are the printable ASCII characters
  // themselves (half the bytes for most of a listing's text), and, when a
  // box code was handed out, a third whose codes draw the space. base_name
  // is the PostScript name ("DejaVuSansMono-Bold"); the subset's tag before
  // it is drawn from the glyphs used, so the same glyphs give the same name.
  // Gives false when the subsetter fails.
  bool write(PdfWriter& w, const PdfFontIds& ids, const std::string& base_name);
  // Whether write has a boxes font to write (a box code was handed out).
  bool has_boxes() const { return !box_chars_.empty(); }

 private:
  std::uint16_t lookup(char32_t c);

  std::unique_ptr<PdfFontData> data_;
  FontRole role_ = FontRole::kListing;
  std::uint16_t ascii_[128] = {};
  std::vector<bool> used_;
  std::vector<char32_t> unicode_;
  std::vector<float> widths_;  // a fallback face's declared widths, negative while undeclared
  std::vector<char32_t> box_chars_;
  std::unordered_map<char32_t, std::uint16_t> box_code_of_;
  bool boxes_overflow_ = false;  // code 0 was handed out
  std::string postscript_name_;
  double advance_ = 600;
  double ascent_ = 800;
  double descent_ = -200;
  double cap_height_ = 700;
  int bbox_[4] = {0, -200, 1000, 900};
  unsigned upem_ = 1000;
};
