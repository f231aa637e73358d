// The whole line pipeline (process_line) without a cross-reference: lexer,
// both directive passes, the identifier scan, marking, tab expansion and
// rendering, as a listing of these lines would run them. Arg 0: default
// switches; 1: -H -G.
#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/directives.h"
#include "bench_support.h"
#include "run/line_steps.h"
#include "run/listing.h"
#include "run/state.h"

namespace {

void BM_ProcessLine(benchmark::State& state) {
  bench::BenchRun b;
  b.run.st.opt.opt_highlight = state.range(0) != 0 ? 1 : 0;
  b.run.st.opt.opt_brace_graph = state.range(0) != 0 ? 1 : 0;
  b.run.output.brace_graph = b.run.st.opt.opt_brace_graph;  // as a listing's start sets it
  const auto& lines = bench::sample_lines();
  // The lines go through one file level of their own, as a listed file's do.
  const auto level = std::make_unique<FileLevel>();
  std::uint16_t n = 0;
  for (auto _ : state) {
    for (std::string_view l : lines) {
      bench::set_line(level->line, l);
      b.run.st.listing_line = ++n;
      level->file_line = n;
      process_line(b.run, *level);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bench::sample_bytes()));
}
BENCHMARK(BM_ProcessLine)->Arg(0)->Arg(1);

// Directive pass 1 over lines of which a few hold '#' or '.' (most of them
// no directive), with the line's map as the pipeline hands it over.
void BM_DirectivePass(benchmark::State& state) {
  bench::BenchRun b;
  const bench::MappedLines sample(b.run);
  const auto scratch = std::make_unique<LineLexMap>();
  for (auto _ : state) {
    for (std::size_t i = 0; i < sample.lines.size(); ++i)
      benchmark::DoNotOptimize(directive_pass(b.run, sample.lines[i], 1, &sample.maps[i], *scratch));
    b.run.output.head.title_stack.clear();  // the sample's .title pushes a text each time
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bench::sample_bytes()));
}
BENCHMARK(BM_DirectivePass);

}  // namespace
