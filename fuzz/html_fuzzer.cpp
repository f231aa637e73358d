// The whole program as an HTML listing (--html) over an arbitrary source
// file, under switches and a configuration taken from the first bytes of
// the input:
//
//   byte 0   switches: 1 -H, 2 -G, 4 -!I, 8 -S, 16 -C, 32 -PBF, 64 -PAF, 128 -2
//   byte 1   1 -PBI, 2 -PAI, 4 DOUBLESTRIKE, 8 an include file, 16 the include
//            file listed as a second argument, 32 -CG (with 16, -C), 64 a filter
//            "!*", 128 the classic dialect and BYTES in place of --html's
//            modern dialect and UTF-8
//   byte 2   WIDTH = 40 + byte       byte 3  LENGTH = byte
//   byte 4   MARGIN = byte % 40 - 4  byte 5  DEPTH = byte % 40
//   byte 6   TABSTOPS = byte % 13 - 1
//   byte 7   with an include file: its length, taken from the end
//   the rest main.c (and inc.h)
//
// The run is made in this process over memory streams, in a private
// directory. It must end normally, and its document must be sound as the
// tests' reader checks it: elements the device writes and nothing else,
// well nested, nothing unescaped, valid UTF-8, every id once and every
// link's target in the document. One input in four (without DOUBLESTRIKE,
// under the modern dialect and UTF-8) is listed as text too, with every
// control sequence empty and the graph's cells blank: the document's pages
// must be the text listing's pages, character for character.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "run/context.h"
#include "run/driver.h"
#include "support/html_check.h"
#include "support/page_model.h"

namespace {

std::string g_dir;

// Runs the program over the arguments; gives the listing, and the messages
// in *messages.
std::string run_once(const std::vector<std::string>& args, int* status, std::string* messages) {
  auto run = std::make_unique<Run>();
  fuzz::MemoryStream out, err;
  run->listing_to(out.file());
  run->err = err.file();
  *status = run_arguments(*run, args);
  run.reset();
  *messages = std::string(err.text());
  return std::string(out.text());
}

// The pages of a text listing, as the document shows them: the listing
// sends DEL as it stands (a byte that shows nothing), and HTML admits no
// such control, so the document shows it as its letter, '?', in the
// control style.
std::vector<std::string> text_pages(std::string listing) {
  for (char& c : listing)
    if (c == '\x7f') c = '?';
  return pages_of(listing);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzz::make_private_directory("html");
  // Nothing of the environment may find files for the run.
  unsetenv("TRCONFIG");
  unsetenv("INCLUDE");
  unsetenv("EINCLUDE");
  setenv("SOURCE_DATE_EPOCH", "567993600", 1);
  setenv("PAPERSIZE", "a4", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const fuzz::WorkIn in_private(g_dir);
  const unsigned sw = data[0], more = data[1];
  const auto [width, length, margin, depth, tabstops] = fuzz::page_layout(data);
  const bool classic = (more & 128) != 0;
  std::string_view source(reinterpret_cast<const char*>(data) + 8, size - 8);
  std::string_view include;
  if (more & 8) {
    const std::size_t n = data[7] < source.size() ? data[7] : source.size();
    include = source.substr(source.size() - n);
    source = source.substr(0, source.size() - n);
  }

  char config[512];
  std::snprintf(config, sizeof config, "WIDTH = %d; LENGTH = %d; MARGIN = %d; DEPTH = %d; TABSTOPS = %d;\n%s%s",
                width, length, margin, depth, tabstops, (more & 4) ? "DOUBLESTRIKE = yes;\n" : "",
                classic ? "DIALECT = \"CLASSIC\"; ENCODING = \"BYTES\";\n" : "");
  // The sequences that make the text listing the pages' characters.
  const std::string plain = std::string(config) +
                            "DIALECT = \"MODERN\"; ENCODING = \"UTF-8\";\n"
                            "INITIALIZE; NORMAL; BDARK; EDARK; BCNTL; ECNTL;\n"
                            "VLINE = 32; TCRNR = 32; BCRNR = 32; HLINE = 32;\n";
  fuzz::write_file("TR.CNF", config);
  fuzz::write_file("xfilter.tr", (more & 64) ? "!*\nmain()\n" : "");
  fuzz::write_file("main.c", source);
  fuzz::write_file("inc.h", include);

  const std::vector<std::string> args = fuzz::listing_arguments(sw, more);
  std::vector<std::string> html_args = args;
  html_args.insert(html_args.begin(), "--html");

  int status = 0;
  std::string messages;
  const std::string html = run_once(html_args, &status, &messages);
  fuzz::require(status == 0, "a run of valid switches did not end well", messages);
  fuzz::require(messages.ends_with("\nTarvo finished.\n"), "the run did not end with its final message", messages);
  const std::vector<std::string> faults = html_faults(html);
  fuzz::require(faults.empty(), "the document is not sound", faults.empty() ? "" : faults[0]);

  if ((more & 4) || classic || ((data[0] ^ data[size - 1]) & 3) != 0) return 0;
  // (The document is the same under these sequences: it writes none.)
  fuzz::write_file("TR.CNF", plain);
  const std::string text = run_once(args, &status, &messages);
  const std::vector<std::string> want = text_pages(text);
  const std::vector<std::string> got = html_page_texts(html);
  fuzz::require(got.size() == want.size(), "the document has not the text listing's pages",
                std::to_string(got.size()) + " pages for " + std::to_string(want.size()));
  for (std::size_t p = 0; p < want.size(); ++p)
    fuzz::require(got[p] == want[p], "a page of the document is not the text listing's", "page " + std::to_string(p + 1));
  return 0;
}
