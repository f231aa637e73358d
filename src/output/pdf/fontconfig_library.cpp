#include "output/pdf/fontconfig_library.h"

#include "output/pdf/dynamic_library.h"

const Fontconfig* fontconfig(std::string* why) {
  return load_once<Fontconfig>("libfontconfig.so.1", [](DynamicLibrary& lib, Fontconfig& f) {
#define TARVO_FC_FIND(name) lib.find(f.name, #name);
    TARVO_FC_FUNCTIONS(TARVO_FC_FIND)
#undef TARVO_FC_FIND
  }, why);
}
