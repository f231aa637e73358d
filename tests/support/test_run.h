// A Run over memory streams, for tests: the listing and the messages are
// captured and can be read back at any point.
#pragma once

#include <cstdio>
#include <string>

#include "run/context.h"

class TestRun {
 public:
  TestRun();
  ~TestRun();
  TestRun(const TestRun&) = delete;
  TestRun& operator=(const TestRun&) = delete;

  Run run;

  // Everything written so far to the listing and to the messages.
  std::string out();
  std::string err();
  // Forgets what was captured so far.
  void clear();

 private:
  char* out_buf_ = nullptr;
  std::size_t out_len_ = 0;
  char* err_buf_ = nullptr;
  std::size_t err_len_ = 0;
  std::size_t out_mark_ = 0;
  std::size_t err_mark_ = 0;
};

// A scratch directory under the system's temporary directory, removed with
// everything in it when the object goes; the process works inside it while
// the object lives (the previous working directory comes back).
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes a file (relative to the directory), creating its directories.
  void write(const std::string& relative, const std::string& content) const;

 private:
  std::string path_;
  std::string previous_;
};

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);  // value nullptr: unset
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};
