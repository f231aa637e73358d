#include "output/pdf/harfbuzz_library.h"

#include "output/pdf/dynamic_library.h"

const HarfBuzz* harfbuzz(std::string* why) {
  static const LoadedTable<HarfBuzz> loaded = [] {
    LoadedTable<HarfBuzz> l;
    // The subsetter's library needs the shaper's, which the loader brings.
    DynamicLibrary lib("libharfbuzz-subset.so.0");
#define TARVO_HB_FIND(name) lib.find(l.functions.name, #name);
    TARVO_HB_FUNCTIONS(TARVO_HB_FIND)
#undef TARVO_HB_FIND
    l.settle(lib);
    return l;
  }();
  return loaded.get(why);
}
