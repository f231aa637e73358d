// Rendering: tab expansion, and one source line through the renderer and
// the page engine (prefix, text, line end, a page end and a header every
// LENGTH lines), plain and with highlighted keywords and the brace graph.
// The listing goes to /dev/null, so the figures include the stdio writes.
#include <benchmark/benchmark.h>

#include "analysis/keywords.h"
#include "analysis/lexer.h"
#include "bench_support.h"
#include "output/render.h"
#include "run/line_steps.h"

namespace {

void BM_ExpandTabs(benchmark::State& state) {
  bench::BenchRun b;
  const auto& lines = bench::sample_lines();
  SourceLine line;
  for (auto _ : state) {
    for (std::string_view l : lines) {
      bench::set_line(line, l);
      expand_tabs(b.run.set, line);
      benchmark::DoNotOptimize(line.len);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bench::sample_bytes()));
}
BENCHMARK(BM_ExpandTabs);

// Arg 0: plain; 1: keywords marked and highlighted, and the brace graph.
void BM_RenderLine(benchmark::State& state) {
  bench::BenchRun b;
  const bool fancy = state.range(0) != 0;
  b.run.st.opt.opt_highlight = fancy ? 1 : 0;
  b.run.output.brace_graph = fancy;
  const auto& lines = bench::sample_lines();
  std::vector<SourceLine> prepared(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bench::set_line(prepared[i], lines[i]);
    if (fancy) mark_keywords(b.run, prepared[i]);
    expand_tabs(b.run.set, prepared[i]);
  }
  std::uint16_t n = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < prepared.size(); ++i) {
      // A graph that opens, runs through and closes levels.
      ++n;
      render_line(b.run.output, prepared[i], n, n, static_cast<int>(i % 3), static_cast<int>((i + 1) % 3));
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bench::sample_bytes()));
}
BENCHMARK(BM_RenderLine)->Arg(0)->Arg(1);

}  // namespace
