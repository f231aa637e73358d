// The whole program over an arbitrary source file, under switches and a
// configuration taken from the first bytes of the input:
//
//   byte 0   switches: 1 -H, 2 -G, 4 -!I, 8 -S, 16 -C, 32 -PBF, 64 -PAF, 128 -2
//   byte 1   1 -PBI, 2 -PAI, 4 DOUBLESTRIKE, 8 an include file, 16 the include
//            file listed as a second argument, 32 -CG, 64 a filter "!*"
//   byte 2   WIDTH = 40 + byte       byte 3  LENGTH = byte
//   byte 4   MARGIN = byte % 40 - 4  byte 5  DEPTH = byte % 40
//   byte 6   TABSTOPS = byte % 13 - 1
//   byte 7   the set of control sequences (byte % 4); 4 DIALECT = "MODERN"; 128 ENCODING "UTF-8"
//   byte 8   with an include file: its length, taken from the end
//   the rest main.c (and inc.h)
//
// The run is made in this process over memory streams, in a private
// directory. It must end normally (status 0, the final message), the
// listing must begin and end with its sequences, a second run of the same
// input (one in eight) must give the same output, and without -S and -C the
// listing must read back as whole pages; when, besides, nothing can
// legitimately hide or add lines (no directive that stops the listing, no
// include that can open) every line of the source must be in the listing,
// as the reader of tests/support finds it. Under UTF-8, with sequences that
// are ASCII, the listing of files that are valid UTF-8 must be valid UTF-8.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "run/context.h"
#include "run/driver.h"
#include "support/listing_reader.h"

namespace {

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The sequences of a set, as configuration text and as the reader needs
// them. Every set keeps the graph cells distinct and not blank, and BDARK
// not empty, so that a listing reads back one way only.
struct SequenceSet {
  const char* config;
  const char* initialize;
  const char* normal;
  const char* bdark;
  const char* edark;
  const char* bcntl;
  const char* ecntl;
  const char* hline;
  const char* vline;
  const char* tcrnr;
  const char* bcrnr;
  bool ascii;  // every sequence is ASCII
};

const SequenceSet kSets[] = {
    {"", "\x0f", "\x12", "\x1bG", "\x1bH", "", "\b_", "-", "|", ",", "`", true},
    {"INITIALIZE = 27, '@'; NORMAL = ^R, 10; BDARK = 27, 'E'; EDARK = 27, 'F';\n"
     "BCNTL = '^'; ECNTL; HLINE = '='; VLINE = '!'; TCRNR = '+'; BCRNR = 92;\n",
     "\x1b@", "\x12\n",
     "\x1b"
     "E",
     "\x1b"
     "F",
     "^", "", "=", "!", "+", "\\", true},
    {"INITIALIZE; NORMAL; BDARK = 27, 69, 27, 71; EDARK = 27, 70, 27, 72; BCNTL = 14; ECNTL = 15;\n"
     "HLINE = 196; VLINE = 27, 40, 124; TCRNR = 218; BCRNR = 192;\n",
     "", "",
     "\x1b"
     "E\x1bG",
     "\x1b"
     "F\x1bH",
     "\x0e", "\x0f", "\xc4", "\x1b(|", "\xda", "\xc0", false},
    {"BCNTL = '<'; ECNTL = '>'; TCRNR = X2F; BCRNR = O134;\n", "\x0f", "\x12", "\x1bG", "\x1bH", "<", ">",
     "-", "|", "/", "\\", true},
};

std::string g_dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzz::make_private_directory("listing");
  fuzz::isolate_runs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  const fuzz::WorkIn in_private(g_dir);
  const unsigned sw = data[0], more = data[1];
  const auto [width, length, margin, depth, tabstops] = fuzz::page_layout(data);
  const SequenceSet& set = kSets[data[7] % 4];
  const bool modern = (data[7] & 4) != 0;
  const bool utf8 = (data[7] & 128) != 0;
  const auto [source, include] = fuzz::split_sources(data, size, 9, (more & 8) != 0, data[8]);

  char config[512];
  std::snprintf(config, sizeof config,
                "WIDTH = %d; LENGTH = %d; MARGIN = %d; DEPTH = %d; TABSTOPS = %d;\n%s%s%s%s", width, length,
                margin, depth, tabstops, (more & 4) ? "DOUBLESTRIKE = yes;\n" : "",
                modern ? "DIALECT = \"MODERN\";\n" : "", utf8 ? "ENCODING = \"UTF-8\";\n" : "", set.config);
  fuzz::write_file("TR.CNF", config);
  fuzz::write_file("xfilter.tr", (more & 64) ? "!*\nmain()\n" : "");
  fuzz::write_file("main.c", source);
  fuzz::write_file("inc.h", include);

  const std::vector<std::string> args = fuzz::listing_arguments(sw, more);
  const bool second = (more & 16) != 0;

  auto run = std::make_unique<Run>();
  fuzz::MemoryStream out, err;
  run->listing_to(out.file());
  run->err = err.file();
  const int status = run_arguments(*run, args);
  const std::string_view listing = out.text();
  const std::string_view messages = err.text();
  fuzz::require(status == 0 && run->exit_status == 0, "a run of valid switches did not end well", messages);
  fuzz::require(messages.ends_with("\nTarvo finished.\n"), "the run did not end with its final message",
                messages);
  fuzz::require(listing.starts_with(set.initialize) && listing.ends_with(set.normal),
                "the listing lacks its INITIALIZE or NORMAL sequence");

  // One input in eight is run a second time in the same process: the
  // listing and the messages must come out the same (nothing may depend on
  // memory left over from before).
  if (((data[0] ^ data[size - 1]) & 7) == 0) {
    auto again = std::make_unique<Run>();
    fuzz::MemoryStream out2, err2;
    again->listing_to(out2.file());
    again->err = err2.file();
    run_arguments(*again, args);
    fuzz::require(out2.text() == listing && err2.text() == messages,
                  "a second run of the same input differs");
  }

  // Under UTF-8 the program adds nothing that is not ASCII but the
  // sequences: valid files make a valid listing, whatever the switches.
  if (utf8 && set.ascii && valid_utf8(source) && valid_utf8(include))
    fuzz::require(valid_utf8(listing), "the listing of valid UTF-8 is not valid UTF-8");

  // Whether the listing should hold exactly the lines of the files.
  const bool includes_on = !(sw & 4);
  const auto quiet = [&](std::string_view text) {
    if (may_hide_lines(text)) return false;
    if (text.find('#') == std::string_view::npos) return true;
    return !includes_on && !may_hold_directive(text, "include");
  };
  if ((sw & 8) || (sw & 16)) return 0;

  ListingFormat f;
  // As held during the run: WIDTH less one, clamped, less one again;
  // LENGTH at least 20, less five.
  f.width = clamp(width - 1, 60, 200) - 1;
  f.length = (length < 20 ? 20 : length) - 5;
  f.margin = clamp(margin, 0, 30);
  f.depth = clamp(depth, 5, 30);
  f.brace_graph = (sw & 2) != 0;
  f.highlight = (sw & 1) != 0;
  f.doublestrike = (more & 4) != 0;
  f.modern = modern;
  f.initialize = set.initialize;
  f.normal = set.normal;
  f.bdark = f.doublestrike ? "" : set.bdark;
  f.edark = f.doublestrike ? "" : set.edark;
  f.bcntl = set.bcntl;
  f.ecntl = set.ecntl;
  f.hline = set.hline;
  f.vline = set.vline;
  f.tcrnr = set.tcrnr;
  f.bcrnr = set.bcrnr;
  f.utf8 = utf8;

  // Whatever the directives and includes do, the listing is made of whole
  // pages of source lines.
  ListingFormat loose = f;
  loose.includes = true;
  const ListingRead shape = read_listing(listing, loose);
  fuzz::require(shape.error.empty(), "the listing is not made of whole pages", shape.error);
  if (!quiet(source) || (second && !quiet(include))) return 0;

  const int stops = clamp(tabstops, 1, 10);
  // With -2 a second copy is made only when the first listing had no
  // errors; the progress messages tell how many listings were begun.
  const auto listings_of = [&](std::string_view name) {
    int n = 0;
    for (std::size_t at = messages.find(name); at != std::string_view::npos; at = messages.find(name, at + 1))
      ++n;
    return n;
  };
  std::vector<ExpectedLine> expected;
  for (int copy = listings_of(" Printing file MAIN.C\n"); copy > 0; --copy)
    append_expected(expected, source, "MAIN.C", stops, utf8, modern);
  for (int copy = second ? listings_of(" Printing file INC.H\n") : 0; copy > 0; --copy)
    append_expected(expected, include, "INC.H", stops, utf8, modern);
  const std::string why = check_nothing_lost(listing, f, expected);
  fuzz::require(why.empty(), "a line of the source is not in the listing", why);
  return 0;
}
