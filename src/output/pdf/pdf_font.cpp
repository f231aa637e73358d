/*
 * Opens a font file through HarfBuzz, records which glyphs the document draws, and at the end
 * embeds just those as two PDF fonts over one shared font program. load() must succeed first: it
 * fills the metrics, the ASCII cache and the tables of used glyphs. Each later lookup marks its
 * glyph in used_ and notes its character in unicode_. write() reads both tables to build the
 * subset, its name tag and the maps back to text, so it has to come after the last glyph has been
 * drawn.
 */
#include "output/pdf/pdf_font.h"

#include <cstdio>
#include <type_traits>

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

// A big-endian signed 16-bit value of a font table.
int be16(const char* p) {
  // The bytes are widened as unsigned so that a high low byte cannot smear its sign over the upper
  // one; the cast then restores the sign of the whole: FF 38 gives 0xFF38, which is -200.
  return static_cast<std::int16_t>((static_cast<unsigned char>(p[0]) << 8) | static_cast<unsigned char>(p[1]));
}

}  // namespace

std::string PdfFont::load(const std::string& path) {
  std::string why;
  const HarfBuzz* hb = harfbuzz(&why);
  if (hb == nullptr) return "Cannot load HarfBuzz for the PDF fonts (" + why + ")";
  // Everything is built in a local owner and moved to data_ only after the last check. A failed
  // load therefore releases what it opened and leaves data_ null on a fresh object, which lookup()
  // and write() test for.
  auto d = std::make_unique<PdfFontData>();
  d->hb = hb;
  d->blob = hb->hb_blob_create_from_file_or_fail(path.c_str());
  if (d->blob == nullptr) return "Cannot open font " + path;
  d->face = hb->hb_face_create(d->blob, 0);
  const unsigned glyphs = hb->hb_face_get_glyph_count(d->face);
  // hb_face_create gives an empty face rather than null for data it cannot read, so a glyph count
  // of zero is the sign of a file that is no font.
  if (glyphs == 0) return "Not a usable font: " + path;
  d->font = hb->hb_font_create(d->face);
  upem_ = hb->hb_face_get_upem(d->face);
  // With the scale equal to the units per em, HarfBuzz reports positions in font units, and k
  // turns these into thousandths: an advance of 1233 in an em of 2048 is 602.05, kept as 602.
  hb->hb_font_set_scale(d->font, static_cast<int>(upem_), static_cast<int>(upem_));
  const double k = 1000.0 / upem_;

  hb_codepoint_t space = 0;
  if (!hb->hb_font_get_nominal_glyph(d->font, ' ', &space)) return "Not a usable font (no space): " + path;
  // Widths in a PDF font are whole thousandths; the column width is the
  // rounded advance, so that the text and the strokes agree to the point.
  advance_ = static_cast<double>(static_cast<long>(hb->hb_font_get_glyph_h_advance(d->font, space) * k + 0.5));
  // If the font has no such extents, the members keep their defaults; the same holds for the cap
  // height and the box below.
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
  // Four values of two bytes from offset 36 end at byte 44, so a shorter table is not read.
  if (h != nullptr && head_len >= 44) {
    for (int i = 0; i < 4; ++i) bbox_[i] = static_cast<int>(be16(h + 36 + 2 * i) * k);
  }
  hb->hb_blob_destroy(head);

  // Both tables have one entry per glyph id of the whole font, and their size is the bound
  // lookup() checks against.
  used_.assign(glyphs, false);
  unicode_.assign(glyphs, 0);
  data_ = std::move(d);
  // The printable ASCII glyphs are always in the subset: nearly every
  // listing draws most of them, and the cache then needs no test of its own.
  for (char32_t c = 32; c < 127; ++c) {
    // A character the font lacks leaves its ascii_ entry at 0, which sends glyph() on to lookup()
    // for it.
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

bool PdfFont::write(PdfWriter& w, std::uint32_t type0_id, std::uint32_t ascii_id, const std::string& base_name) {
  if (!data_) return false;
  const HarfBuzz* hb = data_->hb;
  hb_subset_input_t* input = hb->hb_subset_input_create_or_fail();
  if (input == nullptr) return false;
  hb_set_t* set = hb->hb_subset_input_glyph_set(input);
  // An FNV-1a hash over the base name and then the used glyph ids in ascending order. The order of
  // drawing therefore has no effect on the tag, while the name keeps two faces with the same glyph
  // ids apart.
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
  // bytes points into the blob, so the blob is released only after the data has been compressed.
  hb_blob_t* blob = hb->hb_face_reference_blob(sub);
  unsigned len = 0;
  const char* bytes = hb->hb_blob_get_data(blob, &len);
  std::string packed;
  const bool packed_ok = deflate_append(std::string_view(bytes, len), packed);
  hb->hb_blob_destroy(blob);
  hb->hb_face_destroy(sub);
  if (!packed_ok) return false;

  // The tag is six base-26 digits of the hash, lowest first: a value of 27 would give 1, 1 and
  // then zeros, which is BBAAAA.
  std::string name(6, 'A');
  for (char& ch : name) {
    ch = static_cast<char>('A' + tag_sum % 26);
    tag_sum /= 26;
  }
  name += '+';
  name += base_name;

  // The numbers are taken only now, so that a failure up to here has neither reserved nor written
  // an object.
  const std::uint32_t file_id = w.reserve();
  const std::uint32_t desc_id = w.reserve();
  const std::uint32_t cid_id = w.reserve();
  const std::uint32_t map_id = w.reserve();
  // Length1 is the size of the font program before compression; the writer adds the compressed
  // size as Length itself.
  w.stream(file_id, "/Filter /FlateDecode /Length1 " + std::to_string(len), packed);

  // Flags: 1 fixed pitch, 32 nonsymbolic.
  std::string desc = "<< /Type /FontDescriptor /FontName /" + name + " /Flags 33 /FontBBox [" +
                     std::to_string(bbox_[0]) + " " + std::to_string(bbox_[1]) + " " + std::to_string(bbox_[2]) +
                     " " + std::to_string(bbox_[3]) + "] /ItalicAngle 0 /Ascent " + pdf_number(ascent_) +
                     " /Descent " + pdf_number(descent_) + " /CapHeight " + pdf_number(cap_height_) +
                     " /StemV 80 /FontFile2 " + std::to_string(file_id) + " 0 R >>";
  w.object(desc_id, desc);
  // There is no width array, so the default width DW applies to every glyph. That suits a
  // monospaced face and matches the column width given by advance().
  w.object(cid_id, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                       " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                       " /FontDescriptor " + std::to_string(desc_id) + " 0 R /DW " + pdf_number(advance_) +
                       " /CIDToGIDMap /Identity >>");

  // The ToUnicode map: each glyph drawn to the character it was drawn for,
  // in blocks of at most 100 entries as the CMap syntax requires.
  static const char kHex[] = "0123456789ABCDEF";
  auto hex4 = [&](std::string& s, unsigned v) {
    for (int shift = 12; shift >= 0; shift -= 4) s += kHex[(v >> shift) & 0xF];
  };
  // Entries gather apart from cmap because a block starts with its count, known only once the
  // block is closed: 250 glyphs give blocks of 100, 100 and 50.
  std::string entries;
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  int block = 0;
  auto close_block = [&]() {
    // Makes the last call harmless when the number of glyphs is a multiple of 100, or zero.
    if (block == 0) return;
    cmap += std::to_string(block) + " beginbfchar\n" + entries + "endbfchar\n";
    entries.clear();
    block = 0;
  };
  // Starts at 1 because glyph 0, the missing glyph, stands for no particular character.
  for (std::size_t g = 1; g < used_.size(); ++g) {
    if (!used_[g] || unicode_[g] == 0) continue;
    entries += '<';
    hex4(entries, static_cast<unsigned>(g));
    entries += "> <";
    const char32_t c = unicode_[g];
    // Beyond U+FFFF the value is a UTF-16 surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
    // upper bits 0x3D give D83D and lower ten bits 0x200 give DE00.
    if (c >= 0x10000) {
      hex4(entries, 0xD800 + static_cast<unsigned>((c - 0x10000) >> 10));
      hex4(entries, 0xDC00 + static_cast<unsigned>((c - 0x10000) & 0x3FF));
    } else {
      hex4(entries, static_cast<unsigned>(c));
    }
    entries += ">\n";
    if (++block == 100) close_block();
  }
  close_block();
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  std::string packed_map;
  if (!deflate_append(cmap, packed_map)) return false;
  w.stream(map_id, "/Filter /FlateDecode", packed_map);

  w.object(type0_id, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                         " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cid_id) +
                         " 0 R] /ToUnicode " + std::to_string(map_id) + " 0 R >>");

  // The one-byte font: a CMap from each printable ASCII code to its glyph,
  // and a ToUnicode map that is one range, code to the same character.
  const std::string cmap_name = "Tarvo-ASCII-" + base_name;
  std::string ascii_cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n"
      "/CMapName /" + cmap_name + " def\n/CMapType 1 def\n"
      "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n95 begincidchar\n";
  // Runs over exactly the 95 codes announced in the begincidchar line above; the two must change
  // together. A character without a glyph is written too, mapped to glyph 0.
  for (unsigned c = 0x20; c < 0x7F; ++c) {
    ascii_cmap += '<';
    ascii_cmap += kHex[c >> 4];
    ascii_cmap += kHex[c & 0xF];
    ascii_cmap += "> " + std::to_string(ascii_[c]) + "\n";
  }
  ascii_cmap += "endcidchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  const std::string ascii_unicode =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n"
      "1 beginbfrange\n<20> <7E> <0020>\nendbfrange\n"
      "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  std::string packed_cmap, packed_unicode;
  if (!deflate_append(ascii_cmap, packed_cmap) || !deflate_append(ascii_unicode, packed_unicode)) return false;
  const std::uint32_t cmap_id = w.reserve();
  const std::uint32_t unicode_id = w.reserve();
  w.stream(cmap_id,
           "/Type /CMap /CMapName /" + cmap_name +
               " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /Filter /FlateDecode",
           packed_cmap);
  w.stream(unicode_id, "/Filter /FlateDecode", packed_unicode);
  // Names the same descendant font as the two-byte font, so the font program is embedded once and
  // serves both encodings.
  w.object(ascii_id, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding " +
                         std::to_string(cmap_id) + " 0 R /DescendantFonts [" + std::to_string(cid_id) +
                         " 0 R] /ToUnicode " + std::to_string(unicode_id) + " 0 R >>");
  return true;
}
