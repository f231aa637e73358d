#include "output/brace_graph.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "output/listing_output.h"

namespace {

// A run of n cells of one sequence (nothing for n <= 0). On the printer a
// run of up to kShortRun one-byte cells goes out as one short sequence,
// which the device copies in one fixed-size move (it copies up to 16 bytes
// of a sequence at once); as a repeat it would be a fill, a call to memset
// for a byte or two: the levels that run through a line are a few, its
// corners one or two, and the stroke to the text rarely longer. Always
// inlined: it is called for each kind of cell of every line, and with two
// graphs to draw the optimiser left it out of line, a call for each run.
constexpr unsigned long kShortRun = 16;
template <class Out>
[[gnu::always_inline]] inline void cell_run(Out& out, Sequence which, long n) {
  if constexpr (std::is_same_v<Out, TextDevice>) {
    const ControlSequence& cell = out.bytes_of(which);
    if (cell.length == 1 && static_cast<unsigned long>(n) <= kShortRun) {
      ControlSequence run;
      run.length = static_cast<std::int8_t>(n);
      std::memset(run.bytes, cell.bytes[0], kShortRun);
      out.put(run);
      return;
    }
  }
  out.repeat(which, n);
}

// The cells into out, a TextDevice (the printer's bytes, with every call
// inline) or the ListingWriter of any other device.
// Always inlined: each of its callers (the classic graph's and the modern
// one's) has its own copy, as the classic graph had when it was alone.
template <class Out>
[[gnu::always_inline]] inline void draw(Out& out, std::int32_t width, int s, int e, int count) {
  std::int32_t cells = 0;
  // Levels that run through the line, from the left.
  if (s > 0) {
    const int through = s < e ? s : e;
    cell_run(out, Sequence::VLine, through);
    cells += through;
  }
  // Levels the line opens or closes, as corners right of them.
  if (e > s) {
    cell_run(out, Sequence::TopCorner, e - s);
    cells += e - s;
  } else if (e < s) {
    cell_run(out, Sequence::BottomCorner, s - e);
    cells += s - e;
  }
  // A line whose depth changes draws a stroke from its corners to the text;
  // one whose depth stays shows blanks.
  const bool stroke = e != s;
  const std::int64_t fill = (width > cells ? width - cells : 0) + (count > 0 ? count : 0);
  if (stroke) {
    cell_run(out, Sequence::HLine, static_cast<long>(fill));
  } else if constexpr (std::is_same_v<Out, TextDevice>) {
    // On the printer the blank after the graph is one more of the fill's.
    out.blanks(static_cast<long>(fill) + 1);
    return;
  } else {
    out.blanks(static_cast<long>(fill));
  }
  out.text(' ');
}

}  // namespace

int brace_graph_room(const Settings& set) {
  const int text_width = set.WIDTH - set.MARGIN - kPrefixColumns;
  const int room = text_width / 2 - 1;
  return room > 1 ? room : 1;
}

int draw_brace_graph(ListingOutput& o, int start, int end, int count) {
  std::int32_t& width = o.page.graph_width;
  if (width < o.set.DEPTH) width = o.set.DEPTH;
  // The graph widens for good when a line ends as deep as it is wide, so
  // the line's deepest corner always has a cell to its right.
  if (end >= width) width = end + 1;
  if (TextDevice* text = o.listing.text_device())
    draw(*text, width, start, end, count);
  else
    draw(o.listing, width, start, end, count);
  return width;
}

int draw_modern_graph(ListingOutput& o, int start, int end, int count, int* drawn) {
  const Settings& set = o.set;
  std::int32_t& width = o.page.graph_width;
  if (width < set.DEPTH) width = set.DEPTH;
  if (end >= width) width = end + 1;
  // No wider than its room (a configured DEPTH neither).
  const int room = brace_graph_room(set);
  if (width > room) width = room;
  // A line deeper than the graph shows its innermost levels, a cell right
  // of the deepest corner.
  const int deepest = start > end ? start : end;
  if (deepest >= width) {
    const int outer = deepest - (width - 1);
    start = start > outer ? start - outer : 0;
    end = end > outer ? end - outer : 0;
  }
  if (drawn) {
    // The indentation as deep as it leaves a quarter of the row for text.
    const int text_width = set.WIDTH - set.MARGIN - kPrefixColumns - width - 1;
    const int most = text_width - text_width / 4;
    if (count > most) count = most;
    *drawn = count;
  }
  if (TextDevice* text = o.listing.text_device())
    draw(*text, width, start, end, count);
  else
    draw(o.listing, width, start, end, count);
  return width;
}
