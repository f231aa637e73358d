// Keyword recognition: the table test on words as the identifier scan
// offers them, and the marking of a whole line under -H (which lowers each
// run of letters and asks the lexical map for the keywords).
#include <benchmark/benchmark.h>

#include "analysis/keywords.h"
#include "analysis/lexer.h"
#include "bench_support.h"
#include "run/line_steps.h"

namespace {

void BM_IsKeyword(benchmark::State& state) {
  static const std::string_view words[] = {
      "int",    "return", "FILE",     "fprintf",  "unsigned", "__stream", "x",
      "static", "struct", "interrupt", "integer", "while",    "_cs",      "values",
  };
  for (auto _ : state)
    for (std::string_view w : words) benchmark::DoNotOptimize(is_keyword(w));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * std::size(words)));
}
BENCHMARK(BM_IsKeyword);

void BM_MarkKeywords(benchmark::State& state) {
  bench::BenchRun b;
  const bench::MappedLines sample(b.run);
  const auto& prepared = sample.lines;
  SourceLine line;
  for (auto _ : state) {
    for (std::size_t i = 0; i < prepared.size(); ++i) {
      std::memcpy(line.text, prepared[i].text, static_cast<std::size_t>(prepared[i].len) + 1);
      line.len = prepared[i].len;
      mark_keywords(b.run, line, &sample.maps[i]);
      benchmark::DoNotOptimize(line.text[0]);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bench::sample_bytes()));
}
BENCHMARK(BM_MarkKeywords);

}  // namespace
