// Shared pieces of the end-to-end tests: a clean environment, the fixed
// messages of every run, and one-page listings.
#pragma once

#include <string>
#include <vector>

#include "support/page_model.h"
#include "support/process.h"

namespace cli {

inline const Geometry kDefault;  // width 130, length 61, margin 5
inline const std::string kInit = "\x0f";
inline const std::string kNormal = "\x12";
inline const std::string kNoConfig = "\n** Warning! Can't find configuration file. Using defaults.\n";
inline const std::string kFinished = "\nTarvo finished.\n";
inline const std::string kAborting = "\nError: aborting Tarvo.\n";

// A run in cwd with no configuration, filter or search variables in the way
// (nor the user's own configuration file).
inline ProcessOptions plain(const std::string& cwd) {
  ProcessOptions o;
  o.cwd = cwd;
  o.env = {{"TRCONFIG", "\x01"}, {"INCLUDE", "\x01"}, {"EINCLUDE", "\x01"},
           {"XDG_CONFIG_HOME", "\x01"}, {"HOME", "\x01"}};
  return o;
}

inline std::string printing(const std::string& name) { return " Printing file " + name + "\n"; }
inline std::string done(const std::string& name) { return "\a  Done listing " + name + "\n\n"; }
inline std::string including(const std::string& name) { return "Including file " + name + "\n"; }
inline std::string resuming(const std::string& name) { return " Resuming file " + name + "\n"; }
// The line that announces a file's lines on a page of the default margin.
inline std::string announce(const std::string& name) { return blanks(5) + name + ":"; }

// The body lines of a file whose lines are all printed, numbered from 1.
inline std::vector<std::string> numbered_lines(const Geometry& g, const std::vector<std::string>& lines) {
  std::vector<std::string> body;
  unsigned n = 0;
  for (const std::string& l : lines) {
    ++n;
    body.push_back(numbered(g, n, n, l));
  }
  return body;
}

// One page of a listing of a file whose lines are given.
inline std::string one_page(const std::string& file, const std::vector<std::string>& lines,
                            int page_number = 1, const Geometry& g = kDefault) {
  return page(g, {header_line(g, kTestDate, file)}, numbered_lines(g, lines), page_number);
}

}  // namespace cli
