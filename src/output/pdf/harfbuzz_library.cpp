#include "output/pdf/harfbuzz_library.h"

#include "output/pdf/dynamic_library.h"

const HarfBuzz* harfbuzz(std::string* why) {
  // The subsetter's library needs the shaper's, which the loader brings.
  return load_once<HarfBuzz>("libharfbuzz-subset.so.0", [](DynamicLibrary& lib, HarfBuzz& f) {
#define TARVO_HB_FIND(name) lib.find(f.name, #name);
    TARVO_HB_FUNCTIONS(TARVO_HB_FIND)
#undef TARVO_HB_FIND
  }, why);
}
