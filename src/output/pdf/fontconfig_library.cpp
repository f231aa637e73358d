#include "output/pdf/fontconfig_library.h"

#include "output/pdf/dynamic_library.h"

const Fontconfig* fontconfig(std::string* why) {
  static const LoadedTable<Fontconfig> loaded = [] {
    LoadedTable<Fontconfig> l;
    DynamicLibrary lib("libfontconfig.so.1");
#define TARVO_FC_FIND(name) lib.find(l.functions.name, #name);
    TARVO_FC_FUNCTIONS(TARVO_FC_FIND)
#undef TARVO_FC_FIND
    l.settle(lib);
    return l;
  }();
  return loaded.get(why);
}
