// Pieces shared by the fuzz targets: a private working directory for the
// files a target writes, memory streams for the listing and the messages,
// and a hard stop when a property does not hold.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fuzz {

// Makes a fresh directory under TMPDIR (or /tmp) for the files of the
// inputs and gives its path; the files of one input are written over by
// the next.
// The directory goes when the fuzzer exits normally; after a crash it
// stays with the files of the input that crashed.
inline std::string make_private_directory(const char* tag) {
  static std::string made;
  const char* tmp = getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvo-fuzz-" + tag + "-XXXXXX";
  if (!mkdtemp(templ.data())) {
    std::perror("tarvo fuzz: private directory");
    abort();
  }
  made = templ;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(made, ec);
  });
  return templ;
}

// Leaves nothing of the environment that could find files for a run (the
// configuration, the search variables) and fixes the run date, so that an
// input gives the same run on every machine.
inline void isolate_runs() {
  unsetenv("TRCONFIG");
  unsetenv("INCLUDE");
  unsetenv("EINCLUDE");
  setenv("SOURCE_DATE_EPOCH", "567993600", 1);
}

// The files of an input: its bytes from `from` on are main.c, of which the
// last include_length bytes (all, when there are fewer) are inc.h instead
// when with_include.
struct SourceFiles {
  std::string_view source, include;
};
inline SourceFiles split_sources(const std::uint8_t* data, std::size_t size, std::size_t from, bool with_include,
                                 std::size_t include_length) {
  SourceFiles f{std::string_view(reinterpret_cast<const char*>(data) + from, size - from), {}};
  if (with_include) {
    const std::size_t n = include_length < f.source.size() ? include_length : f.source.size();
    f.include = f.source.substr(f.source.size() - n);
    f.source = f.source.substr(0, f.source.size() - n);
  }
  return f;
}

// Works in a directory while it lives, then goes back: the program finds
// its files in the working directory, while the fuzzer reads its corpus
// and writes its findings relative to the directory it was started in.
class WorkIn {
 public:
  explicit WorkIn(const std::string& dir) {
    if (!getcwd(previous_, sizeof previous_) || chdir(dir.c_str()) != 0) {
      std::perror("tarvo fuzz: working directory");
      abort();
    }
  }
  ~WorkIn() {
    if (chdir(previous_) != 0) abort();
  }
  WorkIn(const WorkIn&) = delete;
  WorkIn& operator=(const WorkIn&) = delete;

 private:
  char previous_[4096];
};

// Writes a whole file in the working directory.
inline void write_file(const char* name, std::string_view content) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f || std::fwrite(content.data(), 1, content.size(), f) != content.size() || std::fclose(f) != 0) {
    std::perror(name);
    abort();
  }
}

// The page of a listing run, taken from bytes 2 to 6 of the input: WIDTH,
// LENGTH, MARGIN, DEPTH and TABSTOPS, each in a range on both sides of the
// values the configuration accepts, so that its clamping is exercised too.
// The listing and HTML targets read them alike.
struct PageLayout {
  int width, length, margin, depth, tabstops;
};
inline PageLayout page_layout(const std::uint8_t* data) {
  return {40 + data[2], data[3], data[4] % 40 - 4, data[5] % 40, data[6] % 13 - 1};
}

// The switches of a listing run, taken from two bytes of the input: the
// listing and the HTML targets read them alike, so that one input means the
// same run in both. The last arguments are main.c and, when asked, inc.h as
// a second file argument.
inline std::vector<std::string> listing_arguments(unsigned sw, unsigned more) {
  std::vector<std::string> args;
  if (sw & 1) args.push_back("-H");
  if (sw & 2) args.push_back("-G");
  if (sw & 4) args.push_back("-!I");
  if (sw & 8) args.push_back("-S");
  if (sw & 16) args.push_back((more & 32) ? "-CG" : "-C");
  if (sw & 32) args.push_back("-PBF");
  if (sw & 64) args.push_back("-PAF");
  if (sw & 128) args.push_back("-2");
  if (more & 1) args.push_back("-PBI");
  if (more & 2) args.push_back("-PAI");
  args.push_back("main.c");
  if (more & 16) args.push_back("inc.h");
  return args;
}

// A stream that collects what is written to it, readable at any time.
class MemoryStream {
 public:
  MemoryStream() : file_(open_memstream(&buf_, &len_)) {
    if (!file_) abort();
  }
  ~MemoryStream() {
    std::fclose(file_);
    free(buf_);
  }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  std::FILE* file() { return file_; }
  std::string_view text() {
    std::fflush(file_);
    return std::string_view(buf_, len_);
  }

 private:
  char* buf_ = nullptr;
  std::size_t len_ = 0;
  std::FILE* file_;
};

// A property that does not hold is a crash for the fuzzer, with the reason
// on standard error.
inline void require(bool ok, const char* what, std::string_view detail = {}) {
  if (ok) return;
  std::fprintf(stderr, "tarvo fuzz: property failed: %s\n%.*s\n", what,
               static_cast<int>(detail.size() > 2000 ? 2000 : detail.size()), detail.data());
  abort();
}

}  // namespace fuzz
