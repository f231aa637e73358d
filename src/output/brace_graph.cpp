#include "output/brace_graph.h"

#include <cstdint>
#include <type_traits>

#include "output/listing_output.h"

namespace {

// The cells into out, a TextDevice (the printer's bytes, with every call
// inline) or the ListingWriter of any other device.
template <class Out>
void draw(Out& out, std::int32_t width, int s, int e, int count) {
  std::int32_t cells = 0;
  // Levels that run through the line, from the left.
  if (s > 0) {
    const int through = s < e ? s : e;
    out.repeat(Sequence::VLine, through);
    cells += through;
  }
  // Levels the line opens or closes, as corners right of them.
  if (e > s) {
    out.repeat(Sequence::TopCorner, e - s);
    cells += e - s;
  } else if (e < s) {
    out.repeat(Sequence::BottomCorner, s - e);
    cells += s - e;
  }
  // A line whose depth changes draws a stroke from its corners to the text;
  // one whose depth stays shows blanks.
  const bool stroke = e != s;
  const std::int64_t fill = (width > cells ? width - cells : 0) + (count > 0 ? count : 0);
  if (stroke) {
    out.repeat(Sequence::HLine, static_cast<long>(fill));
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
