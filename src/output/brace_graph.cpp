#include "output/brace_graph.h"

#include <cstdint>

#include "output/listing_buffer.h"
#include "run/context.h"

void draw_brace_graph(Run& run, int count) {
  ListingBuffer out(run.out);
  draw_brace_graph(run, count, out);
}

void draw_brace_graph(Run& run, int count, ListingBuffer& out) {
  Settings& set = run.set;
  const int s = run.st.line_start_brace_depth;
  const int e = run.st.brace_depth;
  // The graph widens for good when a line ends as deep as it is wide, so
  // the line's deepest corner always has a cell to its right.
  if (e >= set.DEPTH) set.DEPTH = e + 1;

  std::int32_t cells = 0;
  // Levels that run through the line, from the left.
  if (s > 0) {
    const int through = s < e ? s : e;
    out.repeat(set.VLINE, through);
    cells += through;
  }
  // Levels the line opens or closes, as corners right of them.
  if (e > s) {
    out.repeat(set.TCRNR, e - s);
    cells += e - s;
  } else if (e < s) {
    out.repeat(set.BCRNR, s - e);
    cells += s - e;
  }
  // A line whose depth changes draws a stroke from its corners to the text;
  // one whose depth stays shows blanks.
  const bool stroke = e != s;
  const std::int64_t fill = (set.DEPTH > cells ? set.DEPTH - cells : 0) + (count > 0 ? count : 0);
  if (stroke) {
    out.repeat(set.HLINE, static_cast<long>(fill));
  } else {
    out.blanks(static_cast<long>(fill));
  }
  out.put(static_cast<unsigned char>(' '));
}
