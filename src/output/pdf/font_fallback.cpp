#include "output/pdf/font_fallback.h"

#include <cstring>

#include "output/pdf/fontconfig_library.h"

namespace {

// Invariants: after start(), fonts_ holds the usable faces in fontconfig's
// order with their character sets (owned by sorted_), and all_ the union
// of those sets; both empty when fontconfig could not be used.
class SystemFontFinder : public FontFinder {
 public:
  ~SystemFontFinder() override {
    if (fc_ == nullptr) return;
    if (all_) fc_->FcCharSetDestroy(all_);
    if (sorted_) fc_->FcFontSetDestroy(sorted_);
    if (config_) fc_->FcConfigDestroy(config_);
  }

  bool find(char32_t c, FontFace& face) override {
    if (!started_) start();
    // Most characters no face holds are turned down by the union at once.
    if (all_ == nullptr || !fc_->FcCharSetHasChar(all_, c)) return false;
    for (const Usable& u : fonts_) {
      if (fc_->FcCharSetHasChar(u.charset, c)) {
        face = u.face;
        return true;
      }
    }
    return false;
  }

 private:
  struct Usable {
    FcCharSet* charset;
    FontFace face;
  };

  void start() {
    started_ = true;
    fc_ = fontconfig(nullptr);
    if (fc_ == nullptr) return;
    config_ = fc_->FcInitLoadConfigAndFonts();
    if (config_ == nullptr) return;
    FcPattern* pattern = fc_->FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
    if (pattern == nullptr) return;
    fc_->FcConfigSubstitute(config_, pattern, FcMatchPattern);
    fc_->FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Not trimmed: a face whose characters the faces before it cover is
    // still the one a character of its own is drawn from.
    sorted_ = fc_->FcFontSort(config_, pattern, FcFalse, nullptr, &result);
    fc_->FcPatternDestroy(pattern);
    if (sorted_ == nullptr) return;
    all_ = fc_->FcCharSetCreate();
    if (all_ == nullptr) return;
    for (int i = 0; i < sorted_->nfont; ++i) {
      const FcPattern* p = sorted_->fonts[i];
      FcChar8* file = nullptr;
      FcChar8* format = nullptr;
      FcCharSet* charset = nullptr;
      FcBool flag = FcFalse;
      int index = 0;
      if (fc_->FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
      if (fc_->FcPatternGetCharSet(p, FC_CHARSET, 0, &charset) != FcResultMatch) continue;
      if (fc_->FcPatternGetBool(p, FC_COLOR, 0, &flag) == FcResultMatch && flag) continue;
      if (fc_->FcPatternGetBool(p, FC_SCALABLE, 0, &flag) == FcResultMatch && !flag) continue;
      // "TrueType" is a face of glyf outlines (a collection's too); "CFF",
      // "Type 1", "PCF" and the rest cannot be a CIDFontType2.
      if (fc_->FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
          std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0)
        continue;
      if (fc_->FcPatternGetInteger(p, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
      // A named instance of a variable face (the instance in the high
      // bits) draws what the face itself draws: the face is listed too.
      if (index < 0 || (index >> 16) != 0) continue;
      fc_->FcCharSetMerge(all_, charset, nullptr);
      fonts_.push_back({charset, {reinterpret_cast<const char*>(file), index}});
    }
  }

  bool started_ = false;
  const Fontconfig* fc_ = nullptr;
  FcConfig* config_ = nullptr;
  FcFontSet* sorted_ = nullptr;
  FcCharSet* all_ = nullptr;
  std::vector<Usable> fonts_;
};

// Slots of the answer cache: a power of two, so that a character's slot is
// its low bits; 4096 hold the characters of most CJK texts.
constexpr std::size_t kCacheSlots = 4096;

}  // namespace

std::unique_ptr<FontFinder> system_font_finder() { return std::make_unique<SystemFontFinder>(); }

bool is_default_ignorable(char32_t c) {
  // The ranges of Default_Ignorable_Code_Point (Unicode 15), in order.
  static constexpr char32_t kRanges[][2] = {
      {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
      {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
      {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8},   {0x1BCA0, 0x1BCA3},
      {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
  };
  for (const auto& r : kRanges) {
    if (c < r[0]) return false;
    if (c <= r[1]) return true;
  }
  return false;
}

FallbackFonts::FallbackFonts(FontFinder* finder) : finder_(finder), cache_(kCacheSlots) {}
FallbackFonts::~FallbackFonts() = default;

FallbackGlyph FallbackFonts::glyph(char32_t c) {
  Cached& slot = cache_[c & (kCacheSlots - 1)];
  if (slot.c == c) return slot.glyph;
  if (finder_ == nullptr) {
    own_finder_ = system_font_finder();
    finder_ = own_finder_.get();
  }
  FallbackGlyph found;
  FontFace face;
  if (finder_->find(c, face)) {
    std::size_t i = 0;
    while (i < faces_.size() && !(faces_[i] == face)) ++i;
    if (i == faces_.size()) {
      auto font = std::make_unique<PdfFont>();
      if (!font->load(face.file, face.index, FontRole::kFallback).empty()) font.reset();
      faces_.push_back(face);
      fonts_.push_back(std::move(font));
    }
    // A face whose character set claims what its character map lacks (or
    // that did not load) leaves the character to the box.
    if (fonts_[i] != nullptr) {
      const std::uint16_t g = fonts_[i]->glyph(c);
      if (g != 0) found = {static_cast<int>(i), g};
    }
  }
  slot = {c, found};
  return found;
}
