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
// corners one or two, and the stroke to the text rarely longer.
constexpr unsigned long kShortRun = 16;
template <class Out>
inline void cell_run(Out& out, Sequence which, long n) {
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
template <class Out>
void draw(Out& out, std::int32_t width, int s, int e, int count) {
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

namespace {

// The graph widens for good when a line ends as deep as it is wide, so the
// line's deepest corner always has a cell to its right.
std::int32_t widen(ListingOutput& o, int end) {
  std::int32_t& width = o.page.graph_width;
  if (width < o.set.DEPTH) width = o.set.DEPTH;
  if (end >= width) width = end + 1;
  return width;
}

// The cells into the listing's device: the printer's bytes with every call
// inline, or the events of any other device.
void draw_to(ListingOutput& o, std::int32_t width, int start, int end, int count) {
  if (TextDevice* text = o.listing.text_device())
    draw(*text, width, start, end, count);
  else
    draw(o.listing, width, start, end, count);
}

// The modern dialect's graph of a line deeper than it, or of a graph grown
// wider than its room: no wider than the room, and the innermost levels
// only, the outer ones left out from the left so that a cell stays right of
// the deepest corner. Out of line: most lines need none of it.
[[gnu::noinline]] int draw_narrowed(ListingOutput& o, int start, int end, int count) {
  const std::int32_t width = brace_graph_width(o, end);
  const int deepest = start > end ? start : end;
  if (deepest >= width) {
    const int outer = deepest - (width - 1);
    start = start > outer ? start - outer : 0;
    end = end > outer ? end - outer : 0;
  }
  draw_to(o, width, start, end, count);
  return width;
}

}  // namespace

int brace_graph_width(ListingOutput& o, int end) {
  std::int32_t width = widen(o, end);
  if (o.set.dialect == Dialect::kModern) {
    const int room = brace_graph_room(o.set);
    if (width > room) o.page.graph_width = width = room;
  }
  return width;
}

int draw_brace_graph(ListingOutput& o, int start, int end, int count) {
  const std::int32_t width = widen(o, end);
  if (o.set.dialect == Dialect::kModern && (width > brace_graph_room(o.set) || start >= width))
    return draw_narrowed(o, start, end, count);
  draw_to(o, width, start, end, count);
  return width;
}
