// Recording a reference in the cross-reference store: a hash probe for the
// name, a new symbol (with its place in the sorted list) the first time, and
// a reference appended to its chain. Arg: how many distinct names the
// references cycle through (few: mostly known names; many: more new ones
// and a larger index). The store is emptied every 64K references, outside
// the timing, so that its memory stays bounded.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "run/xref_entries.h"
#include "xref/store.h"

namespace {

void BM_RecordReference(benchmark::State& state) {
  bench::BenchRun b;
  Run& run = b.run;
  run.st.opt.xref_mode = 3;
  renew_xref_file_name(run);
  const int distinct = static_cast<int>(state.range(0));
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(distinct));
  for (int i = 0; i < distinct; ++i) names.push_back("name_" + std::to_string(i * 7919 % 100003));
  std::size_t k = 0;
  std::uint64_t recorded = 0;
  for (auto _ : state) {
    // A line of its own for every reference: a name is recorded once a line.
    ++run.st.lines_read;
    ++run.st.listing_line;
    record_reference(run, names[k], static_cast<int>(k & 1), run.st.listing_line, 1);
    if (++k == names.size()) k = 0;
    if (++recorded % 65536 == 0) {
      state.PauseTiming();
      reset_xref_store(run);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RecordReference)->Arg(64)->Arg(4096)->Arg(65536);

}  // namespace
