#include "config/settings.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "config/config_reader.h"
#include "config/filter.h"
#include "platform/ascii.h"
#include "platform/visible_text.h"

namespace {

ControlSequence sequence_of(std::initializer_list<unsigned char> bytes) {
  ControlSequence seq;
  for (const unsigned char b : bytes) seq.bytes[seq.length++] = b;
  return seq;
}

// The settings arithmetic is 16-bit: a value read from the file is already
// wrapped, and stepping it down wraps too (-32768 - 1 is 32767).
int wrap16(int value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

// Keyword words are read into 20 bytes: a longer word can name no keyword.
constexpr std::size_t kWordMax = 19;

// The first row, in table order, whose name holds the word anywhere; so a
// full name selects its own row and a part of a name the first row that has
// it ("LINE" is HLINE, "T" is WIDTH).
const ConfigKeyword* find_keyword(const ConfigKeyword* table, const std::string& word) {
  if (word.size() > kWordMax) return nullptr;
  for (const ConfigKeyword* row = table; row->name != nullptr && row->name[0] != '\0'; ++row)
    if (std::string_view(row->name).find(word) != std::string_view::npos) return row;
  return nullptr;
}


// The DIALECT statement just read: the dialect it names, or, for a name
// that is none, the message and CLASSIC. An unknown dialect does not end
// the reading: it is a value that could not be used, not a file that could
// not be read, and the statements after it still hold.
void check_dialect(Settings& set, std::FILE* err) {
  if (parse_dialect(set.DIALECT, set.dialect)) return;
  std::fprintf(err,
               "\nERROR - While configuring DIALECT: Unknown dialect %s (CLASSIC or MODERN).\n"
               "\tUsing CLASSIC.\n",
               visible_text(set.DIALECT).c_str());
  set.dialect = Dialect::kClassic;
}

// Equal without regard to the case of ASCII letters.
bool same_name(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (ascii::to_upper(*a) != ascii::to_upper(*b)) return false;
  return *a == *b;
}

// Reads the value part of one statement into the row's target. The error
// of the value, if any, is left in the reader's error; a value that was
// read but is not among the allowed names is given back, for the message.
std::string read_value(Settings& set, ConfigReader& reader, std::FILE* err, const ConfigKeyword& row) {
  std::int16_t& error = reader.error;
  switch (ascii::to_upper(row.type)) {
    case 'I': {
      const std::int16_t value = reader.int_value();
      if (error == kConfigOk && row.int_target) set.*row.int_target = value;
      break;
    }
    case 'B': {
      const int value = reader.bool_value();
      if (error == kConfigOk && row.int_target) set.*row.int_target = value;
      break;
    }
    case 'C': {
      const int value = reader.char_value();
      // An allowed set replaces any error already recorded with its own.
      const char* allowed = row.allowed ? row.allowed : "";
      if (allowed[0] != '\0' && (value == 0 || std::strchr(allowed, value) == nullptr))
        error = kConfigIllegal;
      if (error == kConfigOk && row.char_target) set.*row.char_target = static_cast<unsigned char>(value);
      break;
    }
    case 'S': {
      if (!row.seq_target) break;
      ControlSequence& seq = set.*row.seq_target;
      const int capacity = row.max_length < kSequenceCapacity ? row.max_length : kSequenceCapacity;
      // The target is emptied first: a failing statement leaves it empty.
      seq.length = 0;
      std::memset(seq.bytes, 0, static_cast<std::size_t>(capacity > 0 ? capacity : 0));
      reader.sequence_value(seq, capacity);
      break;
    }
    case 'A': {
      if (!row.text_target) break;
      const int size = row.max_length < kSearchPathSize ? row.max_length : kSearchPathSize;
      reader.string_value(set.*row.text_target, size);
      if (error == kConfigOk && row.text_target == &Settings::DIALECT) check_dialect(set, err);
      break;
    }
    case 'E': {
      if (!row.int_target) break;
      // A failing statement leaves the bytes encoding, whatever an earlier
      // statement chose: a listing never runs in an encoding it was not
      // plainly given.
      set.*row.int_target = kEncodingBytes;
      char name[kSearchPathSize];
      reader.string_value(name, static_cast<int>(sizeof name));
      if (error != kConfigOk) break;
      for (int e = 0; e < static_cast<int>(std::size(kEncodingNames)); ++e) {
        if (same_name(name, kEncodingNames[e])) {
          set.*row.int_target = e;
          return {};
        }
      }
      error = kConfigIllegal;
      return name;
    }
    default:
      break;  // an unknown type reads nothing
  }
  return {};
}

}  // namespace

bool parse_dialect(const char* text, Dialect& dialect) {
  std::string name(text);
  for (char& c : name) c = ascii::to_upper(c);
  if (name == "CLASSIC") {
    dialect = Dialect::kClassic;
    return true;
  }
  if (name == "MODERN") {
    dialect = Dialect::kModern;
    return true;
  }
  return false;
}

std::string user_config_path() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/tarvo/tr.cnf";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.config/tarvo/tr.cnf";
  return "";
}

Settings default_settings() {
  Settings s;
  s.INITIALIZE = sequence_of({15});
  s.NORMAL = sequence_of({18});
  s.BDARK = sequence_of({27, 71});
  s.EDARK = sequence_of({27, 72});
  s.BCNTL = sequence_of({});
  s.ECNTL = sequence_of({8, 95});
  s.HLINE = sequence_of({45});
  s.VLINE = sequence_of({124});
  s.TCRNR = sequence_of({44});
  s.BCRNR = sequence_of({96});
  s.FORMFEED = sequence_of({12});
  return s;
}

// The keyword table. Its order decides abbreviations: a word selects the
// first row whose name contains it, and no name lies inside an earlier one.
const ConfigKeyword config_keywords[] = {
    {"WIDTH", 'I', "", 0, &Settings::WIDTH, nullptr, nullptr, nullptr},
    {"LENGTH", 'I', "", 0, &Settings::LENGTH, nullptr, nullptr, nullptr},
    {"MARGIN", 'I', "", 0, &Settings::MARGIN, nullptr, nullptr, nullptr},
    {"DEPTH", 'I', "", 0, &Settings::DEPTH, nullptr, nullptr, nullptr},
    {"TABSTOPS", 'I', "", 0, &Settings::TABSTOPS, nullptr, nullptr, nullptr},
    {"INITIALIZE", 'S', "", kSequenceCapacity, nullptr, nullptr, &Settings::INITIALIZE, nullptr},
    {"NORMAL", 'S', "", kSequenceCapacity, nullptr, nullptr, &Settings::NORMAL, nullptr},
    {"BDARK", 'S', "", kSequenceCapacity, nullptr, nullptr, &Settings::BDARK, nullptr},
    {"EDARK", 'S', "", kSequenceCapacity, nullptr, nullptr, &Settings::EDARK, nullptr},
    {"BCNTL", 'S', "", kSequenceCapacity, nullptr, nullptr, &Settings::BCNTL, nullptr},
    {"ECNTL", 'S', "", kSequenceCapacity, nullptr, nullptr, &Settings::ECNTL, nullptr},
    {"HLINE", 'S', "", kSequenceCapacity, nullptr, nullptr, &Settings::HLINE, nullptr},
    {"VLINE", 'S', "", kSequenceCapacity, nullptr, nullptr, &Settings::VLINE, nullptr},
    {"TCRNR", 'S', "", kSequenceCapacity, nullptr, nullptr, &Settings::TCRNR, nullptr},
    {"BCRNR", 'S', "", kSequenceCapacity, nullptr, nullptr, &Settings::BCRNR, nullptr},
    {"SEARCHPATH", 'A', "", kSearchPathSize, nullptr, nullptr, nullptr, &Settings::SEARCHPATH},
    {"DOUBLESTRIKE", 'B', "", 0, &Settings::DOUBLESTRIKE, nullptr, nullptr, nullptr},
    // Rows added later stand behind the older ones, so that every word that
    // selected a keyword before still selects it.
    {"FORMFEED", 'S', "", kSequenceCapacity, nullptr, nullptr, &Settings::FORMFEED, nullptr},
    {"ENCODING", 'E', "", 0, &Settings::ENCODING, nullptr, nullptr, nullptr},
    {"DIALECT", 'A', "", kSearchPathSize, nullptr, nullptr, nullptr, &Settings::DIALECT},
    {"PAGES", 'I', "", 0, &Settings::PAGES, nullptr, nullptr, nullptr},
    {nullptr, '\0', "", 0, nullptr, nullptr, nullptr, nullptr},
};

int load_config(Settings& set, ConfigReader& reader, std::FILE* err, const char* file_name,
                const ConfigKeyword* table, bool report_open_failure) {
  if (!reader.open(file_name)) {
    reader.error = kConfigNoFile;
    if (report_open_failure) reader.report(err, file_name);
    return 0;
  }
  std::string word;
  while (reader.word(word)) {
    const ConfigKeyword* row = find_keyword(table, word);
    std::string rejected;
    if (!row) {
      reader.error = kConfigNoKeyword;
    } else {
      reader.error = kConfigOk;
      rejected = read_value(set, reader, err, *row);
    }
    if (reader.error != kConfigOk) {
      reader.report(err, word.c_str(), rejected.empty() ? nullptr : rejected.c_str());
      reader.close();
      return 0;
    }
  }
  reader.close();
  return 1;
}

void clamp_settings(Settings& set) {
  // The ranges, in 16-bit arithmetic; WIDTH loses one column before it is
  // clamped.
  set.WIDTH = wrap16(set.WIDTH - 1);
  if (set.WIDTH > 200)
    set.WIDTH = 200;
  else if (set.WIDTH < 60)
    set.WIDTH = 60;

  set.LENGTH = wrap16(set.LENGTH);
  if (set.LENGTH < 20) set.LENGTH = 20;

  set.MARGIN = wrap16(set.MARGIN);
  if (set.MARGIN > 30)
    set.MARGIN = 30;
  else if (set.MARGIN < 0)
    set.MARGIN = 0;

  set.DEPTH = wrap16(set.DEPTH);
  if (set.DEPTH > 30)
    set.DEPTH = 30;
  else if (set.DEPTH < 5)
    set.DEPTH = 5;

  set.TABSTOPS = wrap16(set.TABSTOPS);
  if (set.TABSTOPS > 10)
    set.TABSTOPS = 10;
  else if (set.TABSTOPS < 1)
    set.TABSTOPS = 1;

  // A sheet holds one listing page or two.
  set.PAGES = wrap16(set.PAGES);
  if (set.PAGES > 2)
    set.PAGES = 2;
  else if (set.PAGES < 1)
    set.PAGES = 1;

  // Overstriking replaces the bold sequences, whatever the file set them to.
  if (set.DOUBLESTRIKE != 0) {
    set.BDARK.length = 0;
    set.EDARK.length = 0;
  }
}

