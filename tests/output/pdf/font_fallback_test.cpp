// Finding a face for a character the listing font lacks: through
// fontconfig, within the fonts a configuration knows; and the document's
// fallback faces, loaded once each.
#include "output/pdf/font_fallback.h"

#include <gtest/gtest.h>

#include <string>

#include "support/pdf_tools.h"
#include "support/test_run.h"

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu";

// What the system finder answers for c under a configuration that knows
// the fonts of font_dirs alone: the file's name, or "" for none.
struct Finding {
  char32_t c;
  std::string file;
};

std::vector<Finding> find_all(const std::vector<std::string>& font_dirs, const std::vector<char32_t>& chars) {
  ScratchDir dir;
  const std::string conf = fontconfig_file(dir.path(), font_dirs);
  ScopedEnv env("FONTCONFIG_FILE", conf.c_str());
  const std::unique_ptr<FontFinder> finder = system_font_finder();
  std::vector<Finding> found;
  for (char32_t c : chars) {
    FontFace face;
    found.push_back({c, finder->find(c, face) ? face.file.substr(face.file.rfind('/') + 1) : ""});
  }
  return found;
}

TEST(SystemFontFinder, GivesTheFaceThatHoldsTheCharacterOrNone) {
  // In the DejaVu fonts: the emoji and the fermata only in the
  // proportional face (the regular upright one, as nothing asks for
  // another weight or slant); the rocket and CJK in none.
  const std::vector<Finding> found = find_all({kDejaVu}, {U'😀', U'\u0352', U'🚀', U'日'});
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].file, "DejaVuSans.ttf");
  EXPECT_EQ(found[1].file, "DejaVuSans.ttf");
  EXPECT_EQ(found[2].file, "");
  EXPECT_EQ(found[3].file, "");
}

TEST(SystemFontFinder, FindsNothingWhenNoFontIsInstalled) {
  for (const Finding& f : find_all({}, {U'😀', U'日', U'a'})) EXPECT_EQ(f.file, "") << static_cast<unsigned>(f.c);
}

// A finder that names one face for every character.
class OneFace : public FontFinder {
 public:
  explicit OneFace(std::string file) : file_(std::move(file)) {}
  bool find(char32_t, FontFace& face) override {
    ++calls;
    face = {file_, 0};
    return true;
  }
  int calls = 0;

 private:
  std::string file_;
};

TEST(FallbackFonts, LoadsAFaceOnceAndBoxesWhatItLacks) {
  OneFace finder(kDejaVu + "/DejaVuSans.ttf");
  FallbackFonts fonts(&finder);
  const FallbackGlyph smile = fonts.glyph(U'😀');
  const FallbackGlyph heart = fonts.glyph(U'\u2764');
  const FallbackGlyph rocket = fonts.glyph(U'🚀');  // named, but not in the face
  EXPECT_EQ(smile.font, 0);
  EXPECT_NE(smile.glyph, 0);
  EXPECT_EQ(heart.font, 0);
  EXPECT_NE(heart.glyph, smile.glyph);
  EXPECT_EQ(rocket.font, -1);
  EXPECT_EQ(fonts.size(), 1u);
  ASSERT_NE(fonts.font(0), nullptr);
  EXPECT_EQ(fonts.font(0)->postscript_name(), "DejaVuSans");
  // An answer once given is kept.
  const int calls = finder.calls;
  EXPECT_EQ(fonts.glyph(U'😀').glyph, smile.glyph);
  EXPECT_EQ(finder.calls, calls);
}

TEST(FallbackFonts, AFaceThatDoesNotLoadGivesBoxes) {
  OneFace missing("/nonexistent/Font.ttf");
  FallbackFonts fonts(&missing);
  EXPECT_EQ(fonts.glyph(U'😀').font, -1);
  EXPECT_EQ(fonts.glyph(U'日').font, -1);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts.font(0), nullptr);
  EXPECT_EQ(missing.calls, 2);
}

TEST(DefaultIgnorable, TheCodePointsThatShowNothing) {
  for (char32_t c : {U'\u00AD', U'\u200B', U'\u200D', U'\u2060', U'\uFE0F', U'\uFEFF', U'\U000E0001',
                     U'\U000E0100'})
    EXPECT_TRUE(is_default_ignorable(c)) << static_cast<unsigned>(c);
  for (char32_t c : {U'a', U'\u0301', U'\u00AC', U'\u2010', U'日', U'😀', U'\uFFFD', U'\U000E1000'})
    EXPECT_FALSE(is_default_ignorable(c)) << static_cast<unsigned>(c);
}

}  // namespace
