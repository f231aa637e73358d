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

// The functions the font code calls, by their own names: the list once,
// for the table and for the loader.
#define TARVO_HB_FUNCTIONS(X) \
  X(hb_blob_create_from_file_or_fail) \
  X(hb_blob_destroy) \
  X(hb_blob_get_data) \
  X(hb_face_create) \
  X(hb_face_destroy) \
  X(hb_face_get_glyph_count) \
  X(hb_face_get_upem) \
  X(hb_face_reference_blob) \
  X(hb_face_reference_table) \
  X(hb_font_create) \
  X(hb_font_destroy) \
  X(hb_font_get_glyph_h_advance) \
  X(hb_font_get_glyph_extents) \
  X(hb_font_get_h_extents) \
  X(hb_font_get_nominal_glyph) \
  X(hb_font_set_scale) \
  X(hb_ot_metrics_get_position) \
  X(hb_ot_name_get_utf8) \
  X(hb_set_add) \
  X(hb_subset_input_create_or_fail) \
  X(hb_subset_input_destroy) \
  X(hb_subset_input_glyph_set) \
  X(hb_subset_input_set_flags) \
  X(hb_subset_or_fail)

struct HarfBuzz {
#define TARVO_HB_MEMBER(name) decltype(&::name) name;
  TARVO_HB_FUNCTIONS(TARVO_HB_MEMBER)
#undef TARVO_HB_MEMBER
};

// The library, loaded on the first call (libharfbuzz-subset.so.0, which
// brings libharfbuzz.so.0). Gives null when it cannot be loaded or lacks a
// function, with the reason in *why (when given).
const HarfBuzz* harfbuzz(std::string* why);
