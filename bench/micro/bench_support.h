// What the micro-benchmarks share: a set of source lines of the kinds a
// listing of C headers is made of, and a Run whose listing goes to
// /dev/null with the geometry that the default configuration leaves.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "analysis/lexer.h"
#include "output/header.h"
#include "run/context.h"
#include "run/line_steps.h"
#include "run/state.h"

namespace bench {

// Lines as they come from real headers: declarations, preprocessor lines,
// comments (one with a directive), strings with escapes, tabs, blank lines.
inline const std::vector<std::string_view>& sample_lines() {
  static const std::vector<std::string_view> lines = {
      "/* Copyright (C) 1991-2022 Free Software Foundation, Inc.",
      "   This file is part of the GNU C Library.",
      " */",
      "",
      "#ifndef\t_STDIO_H",
      "#define _STDIO_H\t1",
      "#include <bits/types.h>",
      "typedef struct _IO_FILE FILE;",
      "extern int fprintf (FILE *__restrict __stream,",
      "\t\t    const char *__restrict __format, ...);",
      "static inline int max(int a, int b) { return a > b ? a : b; }",
      "\tif (c == '\\'' || c == '\"') {",
      "\t\tputs(\"a string with \\\"quotes\\\" and /* no comment */\");",
      "\t}",
      "  struct point { long x, y; } origin = { 0, 0 };",
      "/* .title The sample; a point in prose. Another one here. */",
      "#endif /* _STDIO_H */",
      "\tfor (unsigned int i = 0; i < count; ++i) total += values[i];",
      "    switch (kind) { case 1: return sizeof(double); default: break; }",
      "#define FT_EXPORT( x )  extern  x",
  };
  return lines;
}

inline std::size_t sample_bytes() {
  std::size_t n = 0;
  for (std::string_view l : sample_lines()) n += l.size();
  return n;
}

inline void set_line(SourceLine& line, std::string_view text) {
  std::memcpy(line.text, text.data(), text.size());
  line.len = static_cast<int>(text.size());
  line.text[line.len] = 0;
}

// The sample lines as the pipeline holds them, each with its lexical map
// from line-start snapshots of 0 (as a fresh Run leaves them).
struct MappedLines {
  std::vector<SourceLine> lines;
  std::vector<LineLexMap> maps;

  explicit MappedLines(const Run& run) : lines(sample_lines().size()), maps(sample_lines().size()) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      set_line(lines[i], sample_lines()[i]);
      maps[i].build(line_start(run), lines[i].text, lines[i].len);
    }
  }
};

// A Run set up as prepare_run leaves it for the default configuration
// (held WIDTH 130, LENGTH 61), listing to /dev/null and messages likewise.
struct BenchRun {
  std::unique_ptr<Run> owner = std::make_unique<Run>();
  Run& run = *owner;
  std::FILE* sink = std::fopen("/dev/null", "w");

  BenchRun() {
    run.listing_to(sink);
    run.err = sink;
    run.set.WIDTH = 130;
    run.set.LENGTH = 61;
    run.output.head.file_name = "SAMPLE.H";
    run.output.head.date_text = "01/01/26";
    run.output.lzero = 1;
    run.output.page.page_number = 1;
    run.st.list_source = 1;
    compose_header(run.output.head, run.set);
  }
  ~BenchRun() {
    run.output.listing.flush();
    if (sink) std::fclose(sink);
  }
  BenchRun(const BenchRun&) = delete;
  BenchRun& operator=(const BenchRun&) = delete;
};

}  // namespace bench
