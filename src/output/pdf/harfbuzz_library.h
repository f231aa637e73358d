// HarfBuzz, loaded when a PDF is first made. The program is linked without
// it: HarfBuzz brings GLib, FreeType, Graphite and PNG with it, whose
// mapping alone would cost every text listing its start-up time and several
// megabytes of address space (a run under a tight memory limit could not
// even start).
#pragma once

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <string>

// The functions the font code calls, by their own names.
struct HarfBuzz {
#define TARVO_HB_FUNCTION(name) decltype(&::name) name
  TARVO_HB_FUNCTION(hb_blob_create_from_file_or_fail);
  TARVO_HB_FUNCTION(hb_blob_destroy);
  TARVO_HB_FUNCTION(hb_blob_get_data);
  TARVO_HB_FUNCTION(hb_face_create);
  TARVO_HB_FUNCTION(hb_face_destroy);
  TARVO_HB_FUNCTION(hb_face_get_glyph_count);
  TARVO_HB_FUNCTION(hb_face_get_upem);
  TARVO_HB_FUNCTION(hb_face_reference_blob);
  TARVO_HB_FUNCTION(hb_face_reference_table);
  TARVO_HB_FUNCTION(hb_font_create);
  TARVO_HB_FUNCTION(hb_font_destroy);
  TARVO_HB_FUNCTION(hb_font_get_glyph_h_advance);
  TARVO_HB_FUNCTION(hb_font_get_h_extents);
  TARVO_HB_FUNCTION(hb_font_get_nominal_glyph);
  TARVO_HB_FUNCTION(hb_font_set_scale);
  TARVO_HB_FUNCTION(hb_ot_metrics_get_position);
  TARVO_HB_FUNCTION(hb_set_add);
  TARVO_HB_FUNCTION(hb_subset_input_create_or_fail);
  TARVO_HB_FUNCTION(hb_subset_input_destroy);
  TARVO_HB_FUNCTION(hb_subset_input_glyph_set);
  TARVO_HB_FUNCTION(hb_subset_input_set_flags);
  TARVO_HB_FUNCTION(hb_subset_or_fail);
#undef TARVO_HB_FUNCTION
};

// The library, loaded on the first call (libharfbuzz-subset.so.0, which
// brings libharfbuzz.so.0). Gives null when it cannot be loaded or lacks a
// function, with the reason in *why (when given).
const HarfBuzz* harfbuzz(std::string* why);
