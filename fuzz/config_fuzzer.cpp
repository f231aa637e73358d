// The configuration reader and loader over arbitrary bytes: the bytes are
// the configuration file. Each input is loaded against the program's own
// keyword table and against a table with the rows that table lacks (a
// character value with an allowed set, type letters in lower case, an
// unknown type, targets smaller than their buffers). Whatever the bytes,
// the load ends with a whole message or none, leaves every value inside
// its buffer, and the clamping brings every setting into its range.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "config/config_reader.h"
#include "config/settings.h"
#include "fuzz/fuzz_support.h"
#include "run/context.h"
#include "run/startup.h"

namespace {

const ConfigKeyword kOddTable[] = {
    {"CHARACTER", 'C', "xyz\x1b", 0, nullptr, nullptr, nullptr, nullptr},
    {"ANYCHAR", 'c', "", 0, nullptr, nullptr, nullptr, nullptr},
    {"WIDTH", 'i', "", 0, &Settings::WIDTH, nullptr, nullptr, nullptr},
    {"FLAG", 'b', "", 0, &Settings::DOUBLESTRIKE, nullptr, nullptr, nullptr},
    {"SHORTTEXT", 'A', "", 8, nullptr, nullptr, nullptr, &Settings::SEARCHPATH},
    {"SHORTSEQ", 'S', "", 3, nullptr, nullptr, &Settings::BDARK, nullptr},
    {"NOTARGET", 'S', "", 60, nullptr, nullptr, nullptr, nullptr},
    {"QUEER", 'Q', "", 0, nullptr, nullptr, nullptr, nullptr},
    {nullptr, '\0', "", 0, nullptr, nullptr, nullptr, nullptr},
};

void check_sequence(const ControlSequence& seq, int capacity) {
  fuzz::require(seq.length >= 0 && seq.length <= capacity, "a sequence longer than its capacity");
}

void load_and_check(const ConfigKeyword* table, int short_text, int short_seq) {
  auto run = std::make_unique<Run>();
  fuzz::MemoryStream out, err;
  run->listing_to(out.file());
  run->err = err.file();

  const int whole = load_config(*run, "fz.cnf", table, true);
  const std::string_view message = err.text();
  if (whole) {
    fuzz::require(message.empty(), "a message after a clean load", message);
    fuzz::require(run->st.config.error == kConfigOk, "an error code after a clean load");
  } else {
    fuzz::require(message.starts_with("\nERROR - ") && message.ends_with(".\n\tAborting configuration.\n"),
                  "an error message of the wrong shape", message);
    fuzz::require(run->st.config.error < 0 && run->st.config.error >= kConfigIllegal,
                  "an error code out of its range");
  }
  fuzz::require(!run->st.config.is_open(), "the configuration file left open");
  fuzz::require(out.text().empty(), "the loader wrote to the listing");

  Settings& s = run->set;
  fuzz::require(std::memchr(s.SEARCHPATH, '\0', sizeof s.SEARCHPATH) != nullptr, "SEARCHPATH not terminated");
  // An 8-byte target takes at most 6 characters (or keeps its default).
  if (short_text)
    fuzz::require(std::strcmp(s.SEARCHPATH, "EINCLUDE") == 0 || std::strlen(s.SEARCHPATH) <= 6,
                  "a text longer than its buffer allows");
  for (const ControlSequence* seq :
       {&s.INITIALIZE, &s.NORMAL, &s.EDARK, &s.BCNTL, &s.ECNTL, &s.HLINE, &s.VLINE, &s.TCRNR, &s.BCRNR})
    check_sequence(*seq, kSequenceCapacity);
  check_sequence(s.BDARK, short_seq ? 3 : kSequenceCapacity);

  clamp_settings(s);
  fuzz::require(s.WIDTH >= 60 && s.WIDTH <= 200, "WIDTH out of its range");
  fuzz::require(s.LENGTH >= 20 && s.LENGTH <= 32767, "LENGTH out of its range");
  fuzz::require(s.MARGIN >= 0 && s.MARGIN <= 30, "MARGIN out of its range");
  fuzz::require(s.DEPTH >= 5 && s.DEPTH <= 30, "DEPTH out of its range");
  fuzz::require(s.TABSTOPS >= 1 && s.TABSTOPS <= 10, "TABSTOPS out of its range");
  if (s.DOUBLESTRIKE)
    fuzz::require(s.BDARK.length == 0 && s.EDARK.length == 0, "bold sequences beside overstriking");
}

// The private directory of the files the inputs become.
std::string g_dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzz::make_private_directory("config");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::WorkIn in_private(g_dir);
  fuzz::write_file("fz.cnf", std::string_view(reinterpret_cast<const char*>(data), size));
  load_and_check(config_keywords, 0, 0);
  load_and_check(kOddTable, 1, 1);
  return 0;
}
