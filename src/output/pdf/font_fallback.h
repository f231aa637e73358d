// Fonts for the characters the listing font lacks (CJK, emoji, rare
// symbols): the installed face that should draw a character, found through
// fontconfig, and the faces a document draws from besides the listing font.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/pdf/pdf_font.h"

// A face of an installed font file.
struct FontFace {
  std::string file;
  int index = 0;  // the face within a collection (.ttc)
  bool operator==(const FontFace&) const = default;
};

// Finds the installed face that should draw a character. The seam between
// the PDF device and the system's fonts: a test gives one of its own.
class FontFinder {
 public:
  virtual ~FontFinder() = default;
  // The face that draws c, first in the order of preference among the
  // faces that hold it; false when no usable face holds it.
  virtual bool find(char32_t c, FontFace& face) = 0;
};

// The system's fonts through fontconfig (which FONTCONFIG_FILE and the
// other variables of fontconfig steer). On the first find, fontconfig is
// loaded and the installed fonts are sorted once for the pattern
// "monospace"; each character then takes the first face of that order whose
// character set holds it: what a sort for "monospace" with that character's
// set would put first (the character set ranks above the family in
// fontconfig's order), without a sort per character. Only faces a PDF can
// embed as TrueType count: scalable, of TrueType outlines, not colour (an
// emoji is drawn in one colour, from a face that draws it so). When
// fontconfig cannot be loaded, no face is found and every such character
// is a box.
std::unique_ptr<FontFinder> system_font_finder();

// Whether c is a default-ignorable code point (a variation selector, a
// joiner, a soft hyphen ...): with no font to draw it, it shows nothing,
// rather than a box.
bool is_default_ignorable(char32_t c);

// Where a character the listing font lacks is drawn from.
struct FallbackGlyph {
  int font = -1;           // the fallback face (FallbackFonts::font), -1: none holds it
  std::uint16_t glyph = 0; // the glyph in that face
};

// The faces a document draws from besides the listing font, each loaded
// the first time a character needs it, in the order first needed.
// Invariants: faces_[i] is the face fonts_[i] was loaded from (null when it
// could not be loaded: its characters are boxes); the cache holds only
// answers once given; memory is that of the faces and a fixed cache,
// whatever the number of distinct characters.
class FallbackFonts {
 public:
  // finder: where faces are found; null for the system's fonts, whose
  // finder is made at the first character that needs one.
  explicit FallbackFonts(FontFinder* finder);
  ~FallbackFonts();
  FallbackFonts(const FallbackFonts&) = delete;
  FallbackFonts& operator=(const FallbackFonts&) = delete;

  // The face and glyph that draw c (marked as used in that face), or font
  // -1 when no installed face holds it.
  FallbackGlyph glyph(char32_t c);

  // The faces loaded, by the index a FallbackGlyph gives; null for a face
  // that failed to load.
  std::size_t size() const { return fonts_.size(); }
  PdfFont* font(std::size_t i) { return fonts_[i].get(); }

 private:
  FontFinder* finder_;
  std::unique_ptr<FontFinder> own_finder_;
  std::vector<FontFace> faces_;
  std::vector<std::unique_ptr<PdfFont>> fonts_;
  // The last answers, by the character's low bits: a CJK text draws a few
  // thousand characters over and over.
  struct Cached {
    char32_t c = 0xFFFFFFFF;
    FallbackGlyph glyph;
  };
  std::vector<Cached> cache_;
};
