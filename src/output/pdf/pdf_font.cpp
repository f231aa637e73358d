#include "output/pdf/pdf_font.h"

#include <cmath>
#include <cstdio>
#include <type_traits>
#include <utility>

#include "output/pdf/flate.h"
#include "output/pdf/harfbuzz_library.h"
#include "output/pdf/pdf_writer.h"

// The HarfBuzz objects of one face, with the function table that made them. hb must be set before
// the handles, since the destructor calls through it. Each handle is tested because load() can
// return early with only some of them created.
struct PdfFontData {
  const HarfBuzz* hb = nullptr;
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  ~PdfFontData() {
    if (font) hb->hb_font_destroy(font);
    if (face) hb->hb_face_destroy(face);
    if (blob) hb->hb_blob_destroy(blob);
  }
};

// Both are defined here and not in the header, because destroying the unique_ptr needs PdfFontData
// to be a complete type.
PdfFont::PdfFont() = default;
PdfFont::~PdfFont() = default;

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// A big-endian signed 16-bit value of a font table.
int be16(const char* p) {
  // The bytes are widened as unsigned so that a high low byte cannot smear its sign over the upper
  // one; the cast then restores the sign of the whole: FF 38 gives 0xFF38, which is -200.
  return static_cast<std::int16_t>((static_cast<unsigned char>(p[0]) << 8) | static_cast<unsigned char>(p[1]));
}

void hex4(std::string& s, unsigned v) {
  for (int shift = 12; shift >= 0; shift -= 4) s += kHex[(v >> shift) & 0xF];
}

// The head and tail every CMap shares; ordering is "UCS" for a ToUnicode
// map, "Identity" for an encoding.
std::string cmap_head(const std::string& name, const char* ordering, int type, const char* codespace) {
  return std::string("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (") +
         ordering + ") /Supplement 0 >> def\n/CMapName /" + name + " def\n/CMapType " + std::to_string(type) +
         " def\n1 begincodespacerange\n" + codespace + "\nendcodespacerange\n";
}
constexpr const char* kCmapTail = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

// Entries of a CMap, in blocks of at most 100 as the syntax requires.
class CmapBlocks {
 public:
  CmapBlocks(std::string& out, const char* kind) : out_(out), kind_(kind) {}
  ~CmapBlocks() { close(); }
  void add(const std::string& entry) {
    entries_ += entry;
    if (++count_ == 100) close();
  }
  void close() {
    if (count_ == 0) return;
    out_ += std::to_string(count_) + " begin" + kind_ + "\n" + entries_ + "end" + kind_ + "\n";
    entries_.clear();
    count_ = 0;
  }

 private:
  std::string& out_;
  const char* kind_;
  std::string entries_;
  int count_ = 0;
};

// A ToUnicode map from two-byte codes, each to the character it was drawn
// for (UTF-16BE: a surrogate pair past the basic plane).
std::string to_unicode(const std::vector<std::pair<unsigned, char32_t>>& codes) {
  std::string cmap = cmap_head("Adobe-Identity-UCS", "UCS", 2, "<0000> <FFFF>");
  {
    CmapBlocks blocks(cmap, "bfchar");
    std::string e;
    for (const auto& [code, c] : codes) {
      e = "<";
      hex4(e, code);
      e += "> <";
      if (c >= 0x10000) {
        hex4(e, 0xD800 + static_cast<unsigned>((c - 0x10000) >> 10));
        hex4(e, 0xDC00 + static_cast<unsigned>((c - 0x10000) & 0x3FF));
      } else {
        hex4(e, static_cast<unsigned>(c));
      }
      e += ">\n";
      blocks.add(e);
    }
  }
  return cmap + kCmapTail;
}

// A PDF name's characters: letters, digits and a few marks; the rest
// (delimiters, blanks, '#') are left out.
std::string name_characters(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.')
      out += c;
  }
  return out;
}

}  // namespace

std::string PdfFont::load(const std::string& path, int index, FontRole role) {
  std::string why;
  const HarfBuzz* hb = harfbuzz(&why);
  if (hb == nullptr) return "Cannot load HarfBuzz for the PDF fonts (" + why + ")";
  role_ = role;
  auto d = std::make_unique<PdfFontData>();
  d->hb = hb;
  d->blob = hb->hb_blob_create_from_file_or_fail(path.c_str());
  if (d->blob == nullptr) return "Cannot open font " + path;
  d->face = hb->hb_face_create(d->blob, static_cast<unsigned>(index));
  const unsigned glyphs = hb->hb_face_get_glyph_count(d->face);
  if (glyphs == 0) return "Not a usable font: " + path;
  if (role == FontRole::kFallback) {
    // A CIDFontType2 embeds TrueType outlines; a face of CFF outlines or
    // of bitmaps alone cannot be one.
    hb_blob_t* glyf = hb->hb_face_reference_table(d->face, HB_TAG('g', 'l', 'y', 'f'));
    unsigned glyf_len = 0;
    hb->hb_blob_get_data(glyf, &glyf_len);
    hb->hb_blob_destroy(glyf);
    if (glyf_len == 0) return "Not a TrueType font: " + path;
  }
  d->font = hb->hb_font_create(d->face);
  upem_ = hb->hb_face_get_upem(d->face);
  hb->hb_font_set_scale(d->font, static_cast<int>(upem_), static_cast<int>(upem_));
  const double k = 1000.0 / upem_;

  hb_codepoint_t space = 0;
  const bool has_space = hb->hb_font_get_nominal_glyph(d->font, ' ', &space);
  if (!has_space && role == FontRole::kListing) return "Not a usable font (no space): " + path;
  // Widths in a PDF font are whole thousandths; the column width is the
  // rounded advance, so that the text and the strokes agree to the point.
  if (has_space) {
    advance_ = static_cast<double>(static_cast<long>(hb->hb_font_get_glyph_h_advance(d->font, space) * k + 0.5));
  }
  hb_font_extents_t ext{};
  if (hb->hb_font_get_h_extents(d->font, &ext)) {
    ascent_ = ext.ascender * k;
    descent_ = ext.descender * k;
  }
  hb_position_t cap = 0;
  if (hb->hb_ot_metrics_get_position(d->font, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap)) cap_height_ = cap * k;
  // The font's box is in its head table: xMin, yMin, xMax, yMax at 36.
  hb_blob_t* head = hb->hb_face_reference_table(d->face, HB_TAG('h', 'e', 'a', 'd'));
  unsigned head_len = 0;
  const char* h = hb->hb_blob_get_data(head, &head_len);
  if (h != nullptr && head_len >= 44) {
    for (int i = 0; i < 4; ++i) bbox_[i] = static_cast<int>(be16(h + 36 + 2 * i) * k);
  }
  hb->hb_blob_destroy(head);
  char ps[128];
  unsigned ps_len = sizeof ps;
  if (hb->hb_ot_name_get_utf8(d->face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &ps_len, ps) > 0) {
    postscript_name_ = name_characters(std::string_view(ps, ps_len));
  }

  used_.assign(glyphs, false);
  unicode_.assign(glyphs, 0);
  data_ = std::move(d);
  if (role != FontRole::kListing) {
    widths_.assign(glyphs, -1);
    return {};
  }
  // The printable ASCII glyphs are always in the subset: nearly every
  // listing draws most of them, and the cache then needs no test of its own.
  for (char32_t c = 32; c < 127; ++c) {
    hb_codepoint_t g = 0;
    if (hb->hb_font_get_nominal_glyph(data_->font, c, &g) && g < glyphs && g <= 0xFFFF) {
      ascii_[c] = static_cast<std::uint16_t>(g);
      used_[g] = true;
      unicode_[g] = c;
    }
  }
  return {};
}

// The path for characters outside the ASCII cache. Ids above 0xFFFF count as missing because the
// pages write glyph ids as two bytes. When several characters share a glyph, the first one looked
// up here stays in unicode_, and that is the one copied text will show.
std::uint16_t PdfFont::lookup(char32_t c) {
  hb_codepoint_t g = 0;
  const HarfBuzz* hb = data_ ? data_->hb : nullptr;
  if (!data_ || !hb->hb_font_get_nominal_glyph(data_->font, c, &g) || g >= used_.size() || g > 0xFFFF) return 0;
  if (!used_[g]) {
    used_[g] = true;
    unicode_[g] = c;
  }
  return static_cast<std::uint16_t>(g);
}

double PdfFont::glyph_advance(std::uint16_t g) const {
  if (!data_) return advance_;
  return data_->hb->hb_font_get_glyph_h_advance(data_->font, g) * 1000.0 / upem_;
}

double PdfFont::declare_width(std::uint16_t g, double width) {
  if (g >= widths_.size()) return width;
  if (widths_[g] < 0) widths_[g] = static_cast<float>(std::round(width));
  return widths_[g];
}

void PdfFont::glyph_edges(std::uint16_t g, double& left, double& right) const {
  left = right = 0;
  hb_glyph_extents_t e{};
  if (!data_ || !data_->hb->hb_font_get_glyph_extents(data_->font, g, &e)) return;
  const double k = 1000.0 / upem_;
  left = e.x_bearing * k;
  right = (e.x_bearing + e.width) * k;
}

std::uint16_t PdfFont::box_code(char32_t c) {
  const auto it = box_code_of_.find(c);
  if (it != box_code_of_.end()) return it->second;
  if (box_chars_.size() >= 0xFFFF) {
    // Every code is taken: the rest copy out as the replacement character.
    boxes_overflow_ = true;
    return 0;
  }
  box_chars_.push_back(c);
  const auto code = static_cast<std::uint16_t>(box_chars_.size());
  box_code_of_.emplace(c, code);
  // The boxes draw the space, which is then in the subset.
  if (ascii_[' '] != 0) used_[ascii_[' ']] = true;
  return code;
}

bool PdfFont::write(PdfWriter& w, const PdfFontIds& ids, const std::string& base_name) {
  if (!data_) return false;
  const HarfBuzz* hb = data_->hb;
  hb_subset_input_t* input = hb->hb_subset_input_create_or_fail();
  if (input == nullptr) return false;
  hb_set_t* set = hb->hb_subset_input_glyph_set(input);
  std::uint64_t tag_sum = 14695981039346656037ull;
  for (unsigned char c : base_name) tag_sum = (tag_sum ^ c) * 1099511628211ull;
  for (std::size_t g = 0; g < used_.size(); ++g) {
    if (!used_[g]) continue;
    hb->hb_set_add(set, static_cast<hb_codepoint_t>(g));
    tag_sum = (tag_sum ^ g) * 1099511628211ull;
  }
  // Glyph ids are kept so that the ids drawn in the pages stay valid in the
  // subset (CIDToGIDMap /Identity); hinting is dropped: a printed or zoomed
  // page does not need it, and it is most of a glyph's bytes.
  hb->hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
  hb_face_t* sub = hb->hb_subset_or_fail(data_->face, input);
  hb->hb_subset_input_destroy(input);
  if (sub == nullptr) return false;
  hb_blob_t* blob = hb->hb_face_reference_blob(sub);
  unsigned len = 0;
  const char* bytes = hb->hb_blob_get_data(blob, &len);
  std::string packed;
  const bool packed_ok = deflate_append(std::string_view(bytes, len), packed);
  hb->hb_blob_destroy(blob);
  hb->hb_face_destroy(sub);
  if (!packed_ok) return false;

  std::string name(6, 'A');
  for (char& ch : name) {
    ch = static_cast<char>('A' + tag_sum % 26);
    tag_sum /= 26;
  }
  name += '+';
  name += base_name;

  const std::uint32_t file_id = w.reserve();
  const std::uint32_t desc_id = w.reserve();
  const std::uint32_t cid_id = w.reserve();
  const std::uint32_t map_id = w.reserve();
  w.stream(file_id, "/Filter /FlateDecode /Length1 " + std::to_string(len), packed);

  const bool listing = role_ == FontRole::kListing;
  // Flags: 1 fixed pitch, 32 nonsymbolic (the listing font); 4 symbolic (a
  // fallback face: glyphs beyond the standard Latin set).
  std::string desc = "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + (listing ? "33" : "4") +
                     " /FontBBox [" + std::to_string(bbox_[0]) + " " + std::to_string(bbox_[1]) + " " +
                     std::to_string(bbox_[2]) + " " + std::to_string(bbox_[3]) + "] /ItalicAngle 0 /Ascent " +
                     pdf_number(ascent_) + " /Descent " + pdf_number(descent_) + " /CapHeight " +
                     pdf_number(cap_height_) + " /StemV 80 /FontFile2 " + std::to_string(file_id) + " 0 R >>";
  w.object(desc_id, desc);
  std::string widths;
  if (listing) {
    widths = " /DW " + pdf_number(advance_);
  } else {
    // A fallback face is not monospaced: each glyph drawn has the width
    // the page gave it, consecutive glyphs in one array.
    widths = " /DW 1000 /W [";
    std::size_t g = 1;
    while (g < used_.size()) {
      if (!used_[g]) {
        ++g;
        continue;
      }
      widths += std::to_string(g) + " [";
      for (bool first = true; g < used_.size() && used_[g]; ++g, first = false) {
        if (!first) widths += ' ';
        const double declared = widths_[g] >= 0 ? widths_[g] : std::round(glyph_advance(static_cast<std::uint16_t>(g)));
        widths += pdf_number(declared);
      }
      widths += "] ";
    }
    widths += "]";
  }
  w.object(cid_id, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                       " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                       " /FontDescriptor " + std::to_string(desc_id) + " 0 R" + widths +
                       " /CIDToGIDMap /Identity >>");

  // The ToUnicode map: each glyph drawn to the character it was drawn for.
  std::vector<std::pair<unsigned, char32_t>> codes;
  for (std::size_t g = 1; g < used_.size(); ++g) {
    if (used_[g] && unicode_[g] != 0) codes.push_back({static_cast<unsigned>(g), unicode_[g]});
  }
  std::string packed_map;
  if (!deflate_append(to_unicode(codes), packed_map)) return false;
  w.stream(map_id, "/Filter /FlateDecode", packed_map);

  w.object(ids.glyphs, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                           " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cid_id) +
                           " 0 R] /ToUnicode " + std::to_string(map_id) + " 0 R >>");
  if (!listing) return true;

  // A Type0 font over the same glyphs with an encoding of its own: a CMap
  // from each code to a glyph, and a ToUnicode map from each code.
  auto coded_font = [&](std::uint32_t id, const std::string& cmap_name, const std::string& cmap,
                        const std::string& unicode) {
    std::string packed_cmap, packed_unicode;
    if (!deflate_append(cmap, packed_cmap) || !deflate_append(unicode, packed_unicode)) return false;
    const std::uint32_t cmap_id = w.reserve();
    const std::uint32_t unicode_id = w.reserve();
    w.stream(cmap_id,
             "/Type /CMap /CMapName /" + cmap_name +
                 " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /Filter /FlateDecode",
             packed_cmap);
    w.stream(unicode_id, "/Filter /FlateDecode", packed_unicode);
    w.object(id, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding " + std::to_string(cmap_id) +
                     " 0 R /DescendantFonts [" + std::to_string(cid_id) + " 0 R] /ToUnicode " +
                     std::to_string(unicode_id) + " 0 R >>");
    return true;
  };

  // The one-byte font: a CMap from each printable ASCII code to its glyph,
  // and a ToUnicode map that is one range, code to the same character.
  const std::string ascii_name = "Tarvo-ASCII-" + base_name;
  std::string ascii_cmap = cmap_head(ascii_name, "Identity", 1, "<00> <FF>") + "95 begincidchar\n";
  for (unsigned c = 0x20; c < 0x7F; ++c) {
    ascii_cmap += '<';
    ascii_cmap += kHex[c >> 4];
    ascii_cmap += kHex[c & 0xF];
    ascii_cmap += "> " + std::to_string(ascii_[c]) + "\n";
  }
  ascii_cmap += std::string("endcidchar\n") + kCmapTail;
  const std::string ascii_unicode = cmap_head("Adobe-Identity-UCS", "UCS", 2, "<00> <FF>") +
                                    "1 beginbfrange\n<20> <7E> <0020>\nendbfrange\n" + kCmapTail;
  if (!coded_font(ids.ascii, ascii_name, ascii_cmap, ascii_unicode)) return false;

  if (ids.boxes == 0 || box_chars_.empty()) return true;
  // The boxes font: every code draws the space, and copies out as the
  // character its box stands for.
  const std::string box_name = "Tarvo-Boxes-" + base_name;
  std::string box_cmap = cmap_head(box_name, "Identity", 1, "<0000> <FFFF>");
  std::vector<std::pair<unsigned, char32_t>> boxed;
  {
    CmapBlocks blocks(box_cmap, "cidchar");
    const std::string space = std::to_string(ascii_[' ']);
    std::string e;
    auto entry = [&](unsigned code) {
      e = "<";
      hex4(e, code);
      e += "> " + space + "\n";
      blocks.add(e);
    };
    if (boxes_overflow_) {
      entry(0);
      boxed.push_back({0, 0xFFFD});
    }
    for (std::size_t k = 0; k < box_chars_.size(); ++k) {
      entry(static_cast<unsigned>(k + 1));
      boxed.push_back({static_cast<unsigned>(k + 1), box_chars_[k]});
    }
  }
  box_cmap += kCmapTail;
  return coded_font(ids.boxes, box_name, box_cmap, to_unicode(boxed));
}
