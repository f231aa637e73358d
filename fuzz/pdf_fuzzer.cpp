// The whole program writing a PDF (--pdf) of an arbitrary source file, under
// switches and a configuration taken from the first bytes of the input:
//
//   byte 0   1 -H, 2 -G, 4 -!I, 8 -S, 16 -C, 32 -CG (with 16), 64 -2, 128 --2up
//   byte 1   1 -PBF, 2 -PAF, 4 DOUBLESTRIKE, 8 an include file, 16 the include
//            file listed as a second argument, 32 ENCODING "BYTES",
//            64 DIALECT "CLASSIC", 128 -CF (with 16)
//   byte 2   WIDTH = 40 + byte       byte 3  LENGTH = byte
//   byte 4   DEPTH = byte % 40       byte 5  with an include file: its length, from the end
//   the rest main.c (and inc.h)
//
// The run is made in this process over memory streams, in a private
// directory. It must end normally, its document must hold up to the
// structural check of tests/support (the cross-reference table and every
// object at its offset, the page tree, links and outline entries leading to
// pages, the page labels, every content stream read operator by operator),
// and it must have a page (a sheet, two pages a sheet) for every page of the
// text listing of the same input.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "run/context.h"
#include "run/driver.h"
#include "support/pdf_check.h"

namespace {

std::string g_dir;

struct Outcome {
  int status;
  std::string out, err;
};

Outcome run(const std::vector<std::string>& args) {
  auto r = std::make_unique<Run>();
  fuzz::MemoryStream out, err;
  r->listing_to(out.file());
  r->err = err.file();
  const int status = run_arguments(*r, args);
  return {status == 0 && r->exit_status == 0 ? 0 : 1, std::string(out.text()), std::string(err.text())};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzz::make_private_directory("pdf");
  fuzz::isolate_runs();
  setenv("PAPERSIZE", "a4", 1);  // the paper too
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const fuzz::WorkIn in_private(g_dir);
  const unsigned sw = data[0], more = data[1];
  const int width = 40 + data[2], length = data[3], depth = data[4] % 40;
  const auto [source, include] = fuzz::split_sources(data, size, 6, (more & 8) != 0, data[5]);
  char config[256];
  std::snprintf(config, sizeof config, "WIDTH = %d; LENGTH = %d; DEPTH = %d;\n%s%s%s", width, length, depth,
                (more & 4) ? "DOUBLESTRIKE = yes;\n" : "", (more & 32) ? "ENCODING = \"BYTES\";\n" : "",
                (more & 64) ? "DIALECT = \"CLASSIC\";\n" : "");
  fuzz::write_file("TR.CNF", config);
  fuzz::write_file("xfilter.tr", "");
  fuzz::write_file("main.c", source);
  fuzz::write_file("inc.h", include);

  std::vector<std::string> args;
  if (sw & 1) args.push_back("-H");
  if (sw & 2) args.push_back("-G");
  if (sw & 4) args.push_back("-!I");
  if (sw & 8) args.push_back("-S");
  if (sw & 16) args.push_back((sw & 32) ? "-CG" : (more & 128) ? "-CF" : "-C");
  if (sw & 64) args.push_back("-2");
  if (more & 1) args.push_back("-PBF");
  if (more & 2) args.push_back("-PAF");
  args.push_back("main.c");
  if (more & 16) args.push_back("inc.h");

  // The text listing the PDF draws: the same switches, and the encoding
  // and dialect a PDF reads by default unless the configuration says.
  std::string text_config = config;
  if (!(more & 32)) text_config += "ENCODING = \"UTF-8\";\n";
  if (!(more & 64)) text_config += "DIALECT = \"MODERN\";\n";
  fuzz::write_file("TR.CNF", text_config);
  const Outcome text = run(args);
  fuzz::write_file("TR.CNF", config);
  std::vector<std::string> pdf_args = args;
  pdf_args.insert(pdf_args.begin(), "--pdf");
  const bool two_up = (sw & 128) != 0;
  if (two_up) pdf_args.insert(pdf_args.begin(), "--2up");
  const Outcome pdf = run(pdf_args);

  fuzz::require(pdf.status == 0, "a PDF run of valid switches did not end well", pdf.err);
  fuzz::require(pdf.err.ends_with("\nTarvo finished.\n"), "the PDF run did not end with its final message", pdf.err);
  fuzz::require(pdf.err == text.err, "the PDF run's messages are not the text run's", pdf.err);
  PdfFacts facts;
  const std::string why = check_pdf_structure(pdf.out, &facts);
  fuzz::require(why.empty(), "the document does not hold up", why);

  // A page for every page of the text listing (each ends with its form
  // feed; the sequences of the default configuration hold none, and
  // neither does the text where the files hold none: a heading of CLASSIC
  // text carries its bytes as they are), at least one; two pages a sheet,
  // half as many sheets.
  if (source.find('\f') != std::string_view::npos || include.find('\f') != std::string_view::npos) return 0;
  long pages = 0;
  for (char c : text.out) pages += c == '\f';
  const long want = pages == 0 ? 1 : two_up ? (pages + 1) / 2 : pages;
  fuzz::require(facts.pages == want, "the document's pages are not the text listing's",
                std::to_string(facts.pages) + " pages, " + std::to_string(pages) + " in the text listing");
  return 0;
}
