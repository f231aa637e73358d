#include "run/driver.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "config/settings.h"
#include "output/page.h"
#include "platform/cpus.h"
#include "platform/visible_text.h"
#include "platform/wildcard.h"
#include "run/context.h"
#include "run/diagnostics.h"
#include "run/html_listing.h"
#include "run/listing.h"
#include "run/listing_pool.h"
#include "run/pdf_listing.h"
#include "run/startup.h"
#include "run/switches.h"
#include "run/xref_entries.h"
#include "xref/xref_listing.h"

namespace {

// The most threads a run takes (--jobs, TARVO_JOBS).
constexpr int kMaxJobs = 4096;

// "--jobs=N", a whole argument.
constexpr std::string_view kJobsOption = "--jobs=";

// A number of threads: decimal digits only, 1 to kMaxJobs; 0 for any other
// text.
int parse_jobs(std::string_view text) {
  if (text.empty() || text.size() > 4) return 0;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= kMaxJobs ? n : 0;
}

// The number of threads from the command line: the last "--jobs=N" before
// "--"; -1 when there is none. A value that is no number of threads is
// reported (class What) and ends the run (status 1), before anything is
// listed.
int jobs_from_command_line(Run& run, const std::vector<CommandArgument>& args) {
  int jobs = -1;
  for (const CommandArgument& a : args) {
    if (a.from_expansion) continue;
    if (a.text == "--") break;
    if (!a.text.starts_with(kJobsOption)) continue;
    jobs = parse_jobs(std::string_view(a.text).substr(kJobsOption.size()));
    if (jobs == 0) {
      const std::string text = "Not a number of threads from 1 to " + std::to_string(kMaxJobs) + ": " +
                               visible_text(a.text) + "\n";
      report(run, kWhat, text.c_str());
      finish_run(run, kExitFatal);
      return -1;
    }
  }
  return jobs;
}

// TARVO_JOBS when the command line sets no number: a value that is no
// number of threads is a warning, and the run keeps its own number.
void jobs_from_environment(Run& run) {
  const char* value = std::getenv("TARVO_JOBS");
  if (!value || !*value) return;
  const int jobs = parse_jobs(value);
  if (jobs == 0) {
    const std::string text = "TARVO_JOBS is not a number of threads from 1 to " + std::to_string(kMaxJobs) +
                             ". Using " + std::to_string(run.jobs) + ".\n";
    report(run, kWarning, text.c_str());
    return;
  }
  run.jobs = jobs;
}

// The tally after a file argument whose listing had errors, in three pieces:
// "There was 1 error during the listing." or "There were 3 errors ...".
void report_tally(Run& run, int errors) {
  report(run, kUhOh, "There w");
  std::fprintf(run.err, "%s ", errors == 1 ? "as" : "ere");
  std::fprintf(run.err, "%d error%sduring the listing.\n", errors, errors == 1 ? " " : "s ");
}

// Whether a whole-argument option is given: typed, before any "--" (behind
// it every argument is a file name).
bool has_option(const std::vector<CommandArgument>& args, const char* option) {
  for (const CommandArgument& a : args) {
    if (a.from_expansion) continue;
    if (a.text == "--") return false;
    if (a.text == option) return true;
  }
  return false;
}

// The arguments that are switches, as typed, in order: before any "--",
// beginning with a '-', and neither "-" (standard input) nor a
// whole-argument option; the argument walk below reads them so.
std::vector<std::string> switch_arguments(const std::vector<CommandArgument>& args) {
  std::vector<std::string> switches;
  for (const CommandArgument& a : args) {
    if (a.from_expansion) continue;
    if (a.text == "--") break;
    if (a.text == "-" || is_consumed_option(a.text)) continue;
    if (a.text.starts_with('-')) switches.push_back(a.text);
  }
  return switches;
}

// The whole-argument option that carries a value, "--profile=NAME": the
// value of the last one typed before any "--", or none.
constexpr std::string_view kProfileOption = "--profile=";
std::optional<std::string> profile_option(const std::vector<CommandArgument>& args) {
  std::optional<std::string> value;
  for (const CommandArgument& a : args) {
    if (a.from_expansion) continue;
    if (a.text == "--") break;
    if (a.text.starts_with(kProfileOption)) value = a.text.substr(kProfileOption.size());
  }
  return value;
}

// Two conveniences, each only when it is a whole argument: the usage text
// and the version. They end the run before anything else happens.
bool answer_help_or_version(Run& run, const std::vector<CommandArgument>& args) {
  if (has_option(args, "--help")) {
    print_help(run, installed_profile_directory());
    return true;
  }
  if (has_option(args, "--version")) {
    std::fprintf(run.out, "%s version %s\n", kProgramName, kVersion);
    run.ended = true;
    run.exit_status = 0;
    return true;
  }
  return false;
}

// The paper of the system's setting, when its name is not known.
void warn_unknown_paper(Run& run, const std::string& unknown_paper) {
  if (unknown_paper.empty()) return;
  const std::string text = "Unknown paper size " + visible_text(unknown_paper) + ", using A4.\n";
  report(run, kWarning, text.c_str());
}

}  // namespace

ArgumentRole argument_role(const CommandArgument& arg, bool& switches_ended, FileArgument& kind) {
  // A name found on disk is a file; "-" standard input; before "--" a typed
  // argument may be an option or switches.
  kind = FileArgument::kTyped;
  if (arg.from_expansion) {
    kind = FileArgument::kMatch;
    return ArgumentRole::kFile;
  }
  if (arg.text == "-") {
    kind = FileArgument::kStandardInput;
    return ArgumentRole::kFile;
  }
  if (switches_ended) return ArgumentRole::kFile;
  if (arg.text == "--") {
    switches_ended = true;
    return ArgumentRole::kNone;
  }
  if (is_consumed_option(arg.text)) return ArgumentRole::kNone;
  return ArgumentRole::kMaybeSwitches;
}

bool split_switches(Run& run, const std::string& arg) {
  // On this host a name may hold a '-' anywhere but at its start
  // (my-prog.c, linux-6.1/lib/bsearch.c): only an argument that begins with
  // one is a group of switches.
  if (arg.empty() || arg[0] != '-') return true;
  std::size_t dash = 0;
  while (dash != std::string::npos) {
    std::size_t letter = dash + 1;
    int on = 1;
    if (letter < arg.size() && arg[letter] == '!') {
      on = 0;
      ++letter;
    }
    parse_switch(run, arg.c_str() + letter, on);
    if (run.ended) return false;
    // A '-' among the letters a switch takes starts the next switch.
    dash = arg.find('-', letter);
  }
  return false;
}

int run_arguments(Run& run, const std::vector<std::string>& args) {
  std::vector<CommandArgument> typed;
  typed.reserve(args.size());
  for (const std::string& a : args) typed.push_back(CommandArgument{a, false});
  return run_command_line(run, typed);
}

int run_command_line(Run& run, const std::vector<CommandArgument>& args) {
  ListingState& st = run.st;
  if (args.empty()) {
    print_usage(run);
    return run.exit_status;
  }
  if (answer_help_or_version(run, args)) return run.exit_status;
  const int jobs = jobs_from_command_line(run, args);
  if (run.ended) return run.exit_status;
  // A run writes one document: a PDF or an HTML one, not both.
  const bool pdf = has_option(args, "--pdf");
  const bool html = has_option(args, "--html");
  if (pdf && html) {
    report(run, kWhat, "--pdf and --html together: a run makes one document, a PDF or an HTML one.");
    finish_run(run, kExitFatal);
    return run.exit_status;
  }
  // A PDF on a terminal is a screenful of binary: refused before anything
  // is listed.
  if (pdf && isatty(fileno(run.out))) {
    report(run, kWhat, "A PDF listing is not for a terminal: send standard output to a file or a pipe.");
    finish_run(run, kExitFatal);
    return run.exit_status;
  }

  run.quiet = has_option(args, "--quiet");
  if (!run.quiet) print_sign_on(run);
  if (jobs > 0)
    run.jobs = jobs;
  else
    jobs_from_environment(run);
  // A PDF or an HTML document is for today's printers, browsers and C: its
  // text is read as UTF-8 and in the modern dialect unless the
  // configuration says otherwise.
  if (pdf || html) {
    run.set.ENCODING = kEncodingUtf8;
    std::snprintf(run.set.DIALECT, sizeof run.set.DIALECT, "%s", "MODERN");
    run.set.dialect = Dialect::kModern;
  }
  // A PDF's dates, the pages' among them, have four digits for the year.
  if (pdf) st.latest_year = kPdfLatestYear;
  run.profile = profile_option(args);
  prepare_run(run);
  if (run.ended) return run.exit_status;
  if (FileId id; regular_file_identity(run.out, id)) run.listing_identity = id;
  std::unique_ptr<PdfDevice> pdf_device;
  std::unique_ptr<HtmlDevice> html_device;
  // The printer device is put back before the PDF device goes, on every
  // way out: the writer must never hold a device that is gone.
  struct PrinterDeviceBack {
    Run& run;
    ~PrinterDeviceBack() { run.output.listing.use(run.output.text_device); }
  } printer_device_back{run};
  // Two pages a sheet is a way of drawing a PDF; the printer bytes have no
  // sheets, and the argument says so rather than be taken for switches.
  const bool two_up = has_option(args, "--2up");
  if (two_up && !pdf) report(run, kWarning, "--2up lays out the sheets of a PDF: without --pdf it changes nothing.\n");
  if (pdf) {
    std::string unknown_paper;
    const PdfOptions options = pdf_options(run.set, two_up, switch_arguments(args), run.clock, &unknown_paper);
    warn_unknown_paper(run, unknown_paper);
    pdf_device = std::make_unique<PdfDevice>(run.out, options);
    const std::string failure = pdf_device->open();
    if (!failure.empty()) {
      // The text may carry a path the system gave.
      const std::string text = visible_text(failure) + ".";
      report(run, kCant, text.c_str());
      finish_run(run, kExitFatal);
      return run.exit_status;
    }
    run.output.listing.use(*pdf_device);
  }
  if (html) {
    std::string unknown_paper;
    const HtmlOptions options = html_options(run.set, args, &unknown_paper);
    warn_unknown_paper(run, unknown_paper);
    html_device = std::make_unique<HtmlDevice>(run.out, options);
    html_device->open();
    run.output.listing.use(*html_device);
  }
  run.output.listing.sequence(Sequence::Initialize);

  // Listings on several threads, each written in its turn (none when one
  // thread would do as well: see ListingPool::start).
  std::unique_ptr<ListingPool> pool = run.jobs > 1 ? ListingPool::start(run, args, pdf || html) : nullptr;

  int listing_number = 0;
  bool files_seen = false;
  bool switches_ended = false;
  std::string buffer;
  for (std::size_t index = 0; index < args.size(); ++index) {
    const CommandArgument& arg = args[index];
    FileArgument kind = FileArgument::kTyped;
    const ArgumentRole role = argument_role(arg, switches_ended, kind);
    if (role == ArgumentRole::kNone) continue;
    if (role == ArgumentRole::kMaybeSwitches) {
      buffer = arg.text;
      if (!split_switches(run, buffer)) {
        if (run.ended) return run.exit_status;
        continue;
      }
    }
    int result = 0;
    for (int copy = 0; copy < st.opt.copies; ++copy) {
      ++listing_number;
      buffer = arg.text;
      // With more than one thread the listing may have been made ahead of
      // its turn; it is written now, as if made now.
      const int count = pool ? pool->list(run, index, copy, buffer, listing_number, kind)
                             : list_file(run, buffer, listing_number, kind);
      if (run.ended) return run.exit_status;
      result = count < 0 ? -count : count;
      // An abandoned listing (a negative count) is a file argument not
      // listed; errors of a listing that went through are not.
      if (count < 0) ++run.arguments_not_listed;
      if (result != 0) break;
    }
    files_seen = true;
    if (result != 0) report_tally(run, result);
  }

  // Every listing is written: the threads are done.
  pool.reset();

  if (!files_seen) {
    report(run, kWhy, "No files specified to print.");
    finish_run(run, kExitFatal);
    return run.exit_status;
  }
  // A global cross-reference whose write fails says so itself, in the
  // very words of the check below, which then need not repeat them.
  bool xref_reported_write_error = false;
  if (st.opt.xref_global) {
    st.opt.xref_global = false;
    const std::int32_t errors_before = st.diag.errors;
    list_cross_reference(run);
    xref_reported_write_error = st.diag.abandoned && st.diag.errors != errors_before;
  }
  // A cross-reference still held was never listed (the last listing was
  // abandoned, or writing it failed): its entries never come.
  drop_unlisted_entries(run);
  run.output.listing.sequence(Sequence::Normal);

  // A listing that could not be written must not end as a success.
  if (!run.output.listing.device().finish()) {
    if (!xref_reported_write_error) report(run, kUhOh, "Error on write, aborting.\n");
    finish_run(run, kExitFatal);
    return run.exit_status;
  }
  finish_run(run, kExitDone);
  return run.exit_status;
}

int run_main(int argc, char** argv) {
  std::vector<std::string> raw;
  for (int i = 1; i < argc; ++i) raw.emplace_back(argv[i]);
  std::vector<CommandArgument> args;
  if (!expand_wildcards(raw, args)) {
    std::fputs("Abnormal program termination\n", stderr);
    return 3;
  }
  // The listing goes out in large blocks.
  static char listing_buffer[1 << 16];
  std::setvbuf(stdout, listing_buffer, _IOFBF, sizeof listing_buffer);
  // Messages are collected and go out when the next listing starts (and
  // when the buffer fills, and at the end): a listing of a large tree writes
  // thousands of them, and a write per message costs more than the listing
  // of its line.
  static char message_buffer[1 << 14];
  std::setvbuf(stderr, message_buffer, _IOFBF, sizeof message_buffer);

  auto run = std::make_unique<Run>();
  // The program lists on every processor it may use, unless told otherwise.
  run->jobs = available_cpus();
  const int status = run_guarded(*run, args);
  run->output.listing.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

int run_guarded(Run& run, const std::vector<CommandArgument>& args) {
  try {
    return run_command_line(run, args);
  } catch (const std::bad_alloc&) {
    // The library's containers report an exhausted heap only by throwing;
    // nothing below can go on without the memory it asked for, so the run
    // ends here. What was said and listed so far is kept (the streams'
    // buffers are static and writing needs no heap).
    report_out_of_memory(run);
    return run.exit_status;
  }
}

void report_out_of_memory(Run& run) {
  report(run, kUhOh, "Out of memory, listing line ");
  std::fprintf(run.err, "%u.\n", static_cast<unsigned>(run.st.listing_line));
  finish_run(run, kExitOutOfMemory);
}
