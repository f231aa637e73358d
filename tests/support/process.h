// Running the built program as a user would: arguments, extra environment
// variables, a working directory; standard output and standard error are
// captured whole, with the exit status.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/page_model.h"

struct ProcessResult {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or 128 + signal number
  long peak_rss_kb = 0;  // the largest resident size seen while it ran (sampled)
  double seconds = 0;    // wall-clock time from the start to the exit
};

// Where the program's standard output goes.
enum class StdoutMode {
  kCapture,  // into ProcessResult::out
  kDevFull,  // /dev/full: every write fails with "no space"
  kClosed,   // descriptor 1 closed, as with >&-
  kAppend,   // appended to the file ProcessOptions::stdout_path names, as with >>
};

struct ProcessOptions {
  std::vector<std::pair<std::string, std::string>> env;  // set (value "\x01" unsets)
  std::string cwd;  // "" the current directory
  StdoutMode stdout_mode = StdoutMode::kCapture;
  std::string stdout_path;  // for kAppend (relative paths from cwd)
  std::string stdin_path;  // the file standard input reads; "" /dev/null
  int timeout_seconds = 120;
  // Standard input: /dev/null, or (stdin_pipe) a pipe fed stdin_data and
  // then closed, as a shell pipeline gives it.
  bool stdin_pipe = false;
  std::string stdin_data;
  // Standard input: this descriptor of the test (a socket, say), when not
  // negative; it stays open in the test.
  int stdin_fd = -1;
  // The program's stack limit in KB (as ulimit -s); 0 keeps this process's.
  long stack_kb = 0;
  // The program's address-space limit in KB (as ulimit -v); 0 keeps this
  // process's.
  long memory_limit_kb = 0;
};

// Runs the tarvo binary of this build with args (argv[0] excluded).
// SOURCE_DATE_EPOCH is 567993600 (1988-01-01) unless options set it, and
// FONTCONFIG_FILE a configuration of the fonts under /usr/share/fonts whose
// cache stays in the run's own temporary directory.
ProcessResult run_tarvo(const std::vector<std::string>& args, const ProcessOptions& options = {});

// Writes the whole of data to the descriptor (a pipe or a FIFO); stops
// early, giving false, when the reader has gone.
bool write_all(int fd, const std::string& data);

// Reads a whole file; "" when it does not open.
std::string read_file(const std::string& path);
