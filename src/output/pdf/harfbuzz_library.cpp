/*
 * Resolves the HarfBuzz functions at run time through dlopen and dlsym, and hands callers either a
 * complete table of pointers or null with a reason.
 */
#include "output/pdf/harfbuzz_library.h"

#include <dlfcn.h>

namespace {

struct Loaded {
  HarfBuzz functions{};
  bool ok = false;
  std::string why;
};

Loaded load() {
  Loaded l;
  // The subsetter's library needs the shaper's, which the loader brings.
  void* lib = dlopen("libharfbuzz-subset.so.0", RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    const char* e = dlerror();
    l.why = e ? e : "libharfbuzz-subset.so.0 did not load";
    return l;
  }
  bool all = true;
  // A missing symbol does not stop the lookups, but only the first one is named in why.
  auto get = [&](auto& slot, const char* name) {
    void* f = dlsym(lib, name);
    if (f == nullptr) {
      all = false;
      if (l.why.empty()) l.why = std::string("HarfBuzz lacks ") + name;
    }
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(f);
  };
// One name gives both the member and the symbol string. A member added to HarfBuzz needs a line
// below too, or it stays null while ok can still be true.
#define TARVO_HB_GET(name) get(l.functions.name, #name)
  TARVO_HB_GET(hb_blob_create_from_file_or_fail);
  TARVO_HB_GET(hb_blob_destroy);
  TARVO_HB_GET(hb_blob_get_data);
  TARVO_HB_GET(hb_face_create);
  TARVO_HB_GET(hb_face_destroy);
  TARVO_HB_GET(hb_face_get_glyph_count);
  TARVO_HB_GET(hb_face_get_upem);
  TARVO_HB_GET(hb_face_reference_blob);
  TARVO_HB_GET(hb_face_reference_table);
  TARVO_HB_GET(hb_font_create);
  TARVO_HB_GET(hb_font_destroy);
  TARVO_HB_GET(hb_font_get_glyph_h_advance);
  TARVO_HB_GET(hb_font_get_h_extents);
  TARVO_HB_GET(hb_font_get_nominal_glyph);
  TARVO_HB_GET(hb_font_set_scale);
  TARVO_HB_GET(hb_ot_metrics_get_position);
  TARVO_HB_GET(hb_set_add);
  TARVO_HB_GET(hb_subset_input_create_or_fail);
  TARVO_HB_GET(hb_subset_input_destroy);
  TARVO_HB_GET(hb_subset_input_glyph_set);
  TARVO_HB_GET(hb_subset_input_set_flags);
  TARVO_HB_GET(hb_subset_or_fail);
#undef TARVO_HB_GET
  // The library stays loaded for the life of the process.
  l.ok = all;
  return l;
}

}  // namespace

const HarfBuzz* harfbuzz(std::string* why) {
  // Initialised once, even when first calls race, so a failed load is remembered and not retried,
  // and the returned pointer stays valid between calls.
  static const Loaded loaded = load();
  if (!loaded.ok && why != nullptr) *why = loaded.why;
  return loaded.ok ? &loaded.functions : nullptr;
}
