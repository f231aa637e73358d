// The lexical scan of a line, in the three forms the pipeline uses: the
// plain scan (lex_scan), the map that answers by position (LineLexMap), and
// the per-line step that takes the snapshots and builds the map in one scan
// (update_lexical_state), and a position query.
#include <benchmark/benchmark.h>

#include "analysis/lexer.h"
#include "bench_support.h"
#include "run/line_steps.h"

namespace {

void BM_LexScan(benchmark::State& state) {
  const auto& lines = bench::sample_lines();
  for (auto _ : state) {
    for (std::string_view l : lines) {
      LexCounters c;
      lex_scan(l.data(), static_cast<int>(l.size()), c);
      benchmark::DoNotOptimize(c);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bench::sample_bytes()));
}
BENCHMARK(BM_LexScan);

void BM_LineLexMapBuild(benchmark::State& state) {
  bench::BenchRun b;
  const auto& lines = bench::sample_lines();
  LineLexMap map;
  for (auto _ : state) {
    for (std::string_view l : lines) {
      map.build(line_start(b.run), l.data(), static_cast<int>(l.size()));
      benchmark::DoNotOptimize(map);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bench::sample_bytes()));
}
BENCHMARK(BM_LineLexMapBuild);

void BM_UpdateLexicalState(benchmark::State& state) {
  bench::BenchRun b;
  const auto& lines = bench::sample_lines();
  std::vector<SourceLine> prepared(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) bench::set_line(prepared[i], lines[i]);
  LineLexMap map;
  for (auto _ : state) {
    for (const SourceLine& line : prepared) {
      update_lexical_state(b.run, line, &map);
      benchmark::DoNotOptimize(b.run.st.brace_depth);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bench::sample_bytes()));
}
BENCHMARK(BM_UpdateLexicalState);

void BM_LineLexMapAt(benchmark::State& state) {
  bench::BenchRun b;
  const std::string_view l = bench::sample_lines()[12];  // strings, escapes, a fake comment
  LineLexMap map;
  map.build(line_start(b.run), l.data(), static_cast<int>(l.size()));
  for (auto _ : state) {
    for (int p = 0; p <= static_cast<int>(l.size()); ++p) benchmark::DoNotOptimize(map.at(p));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (l.size() + 1)));
}
BENCHMARK(BM_LineLexMapAt);

}  // namespace
