// fontconfig, loaded when a PDF first needs a font for a character the
// listing font lacks. The program is linked without it: most listings never
// ask, and a text listing must not pay for its mapping (nor for the font
// cache it reads at start-up).
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

// The functions the font finder calls, by their own names: the list once,
// for the table and for the loader.
#define TARVO_FC_FUNCTIONS(X) \
  X(FcInitLoadConfigAndFonts) \
  X(FcConfigDestroy) \
  X(FcNameParse) \
  X(FcPatternDestroy) \
  X(FcConfigSubstitute) \
  X(FcDefaultSubstitute) \
  X(FcFontSort) \
  X(FcFontSetDestroy) \
  X(FcPatternGetString) \
  X(FcPatternGetInteger) \
  X(FcPatternGetBool) \
  X(FcPatternGetCharSet) \
  X(FcCharSetCreate) \
  X(FcCharSetDestroy) \
  X(FcCharSetMerge) \
  X(FcCharSetHasChar)

struct Fontconfig {
#define TARVO_FC_MEMBER(name) decltype(&::name) name;
  TARVO_FC_FUNCTIONS(TARVO_FC_MEMBER)
#undef TARVO_FC_MEMBER
};

// The library, loaded on the first call (libfontconfig.so.1). Gives null
// when it cannot be loaded or lacks a function, with the reason in *why
// (when given).
const Fontconfig* fontconfig(std::string* why);
