// The filter loader over arbitrary bytes: the bytes are xfilter.tr. The
// answers of filter_accepts are compared with a model of the file format
// (lines in pieces of 79, comments, "*" and "!*" lines, names up to the
// first space, the last line of a name deciding) for the names the file
// mentions and a few others, with the heap unlimited and with it giving
// out after a few entries (every name is then accepted).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/filter.h"
#include "fuzz/fuzz_support.h"
#include "run/context.h"

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

struct Model {
  std::vector<std::pair<std::string, int>> entries;  // in file order
  int default_answer = 1;
  bool loaded = true;

  int accepts(std::string_view name) const {
    if (!loaded) return 1;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->first == name) return it->second;
    return default_answer;
  }
};

// The lines as fgets with an 80-byte buffer gives them from a file read as
// text: a CR before a LF dropped, at most 79 characters a piece, and a NUL
// ending the text of its piece.
std::vector<std::string> pieces(std::string_view data) {
  std::string folded;
  for (std::size_t i = 0; i < data.size(); ++i)
    if (!(data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')) folded += data[i];
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < folded.size()) {
    const std::size_t window = folded.size() - i < 79 ? folded.size() - i : 79;
    const std::size_t lf = std::string_view(folded).substr(i, window).find('\n');
    std::string piece = lf == std::string::npos ? folded.substr(i, window) : folded.substr(i, lf);
    i += lf == std::string::npos ? window : lf + 1;
    const std::size_t nul = piece.find('\0');
    if (nul != std::string::npos) piece.resize(nul);
    out.push_back(std::move(piece));
  }
  return out;
}

Model model_of(std::string_view data, int alloc_limit, std::vector<std::string>& probes) {
  Model m;
  int allocated = 0;
  for (const std::string& line : pieces(data)) {
    std::size_t i = 0;
    while (i < line.size() && is_space(line[i])) ++i;
    if (i == line.size() || line[i] == '#') continue;
    int sense = 1;
    if (line[i] == '!') {
      sense = 0;
      ++i;
      while (i < line.size() && is_space(line[i])) ++i;
    }
    if (i < line.size() && line[i] == '*') {
      m.default_answer = sense;
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && !is_space(line[end])) ++end;
    std::string name = line.substr(i, end - i);
    if (probes.size() < 48) {
      probes.push_back(name);
      probes.push_back(name + "()");
      if (!name.empty()) probes.push_back(name.substr(0, name.size() - 1));
    }
    if (alloc_limit >= 0 && allocated == alloc_limit) {
      // The heap gave out: the filter is dropped as a whole.
      m.loaded = false;
      break;
    }
    ++allocated;
    m.entries.emplace_back(std::move(name), sense);
  }
  return m;
}

void load_and_compare(std::string_view data, int alloc_limit) {
  std::vector<std::string> probes = {"main()", "main", "x", "", "errno", "printf()"};
  const Model m = model_of(data, alloc_limit, probes);

  auto run = std::make_unique<Run>();
  fuzz::MemoryStream out, err;
  run->listing_to(out.file());
  run->err = err.file();
  run->st.filter.alloc_budget.limit(alloc_limit);
  const int loaded = load_filter(run->st.filter);
  fuzz::require(loaded == (m.loaded ? 1 : 0), "load_filter gives the wrong status");
  fuzz::require(err.text().empty() && out.text().empty(), "the filter loader wrote something");
  for (const std::string& name : probes) {
    const int got = filter_accepts(run->st.filter, name);
    fuzz::require(got == m.accepts(name), "filter_accepts differs from the file's rules for", name);
  }
}

// The private directory of the files the inputs become.
std::string g_dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzz::make_private_directory("filter");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::WorkIn in_private(g_dir);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::write_file("xfilter.tr", bytes);
  load_and_compare(bytes, -1);
  if (size > 0) load_and_compare(bytes, data[size - 1] % 6);
  return 0;
}
