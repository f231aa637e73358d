/*
 * Test helpers that hold process state for an object's lifetime: captured streams, a working
 * directory, an environment variable. Captured text is read from a mark onwards, and clearing only
 * moves the mark. Nested helpers must end in reverse order, since each restores what it found.
 */
#include "support/test_run.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

TestRun::TestRun() {
  std::FILE* const out = open_memstream(&out_buf_, &out_len_);
  run.err = open_memstream(&err_buf_, &err_len_);
  if (!out || !run.err) throw std::runtime_error("open_memstream failed");
  run.listing_to(out);
}

TestRun::~TestRun() {
  // What the device still holds goes to the memory stream, which then closes.
  std::FILE* const out = run.out;
  run.listing_to(stdout);
  std::fclose(out);
  std::fclose(run.err);
  // The stream may move its buffer until fclose, so freeing comes last.
  free(out_buf_);
  free(err_buf_);
}

std::string TestRun::out() {
  // Listing first, then the stream: fflush is what updates out_buf_ and out_len_.
  run.output.listing.flush();
  std::fflush(run.out);
  return std::string(out_buf_ + out_mark_, out_len_ - out_mark_);
}

std::string TestRun::err() {
  std::fflush(run.err);
  return std::string(err_buf_ + err_mark_, err_len_ - err_mark_);
}

void TestRun::clear() {
  run.output.listing.flush();
  std::fflush(run.out);
  std::fflush(run.err);
  // After 10 bytes the mark is 10; 4 more, and out() returns just those 4.
  out_mark_ = out_len_;
  err_mark_ = err_len_;
}

ScratchDir::ScratchDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "tarvo-test-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // Leave before removing; the error_code forms keep the destructor from throwing.
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

void ScratchDir::write(const std::string& relative, const std::string& content) const {
  const std::filesystem::path p = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f.write(content.data(), static_cast<std::streamsize>(content.size()));
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = getenv(name)) {
    had_ = true;
    // Copied, as setenv may invalidate getenv's pointer; had_ tells an empty value from an unset
    // one.
    old_ = old;
  }
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    setenv(name_.c_str(), old_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}
