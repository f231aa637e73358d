// The brace graph: a column of line-drawing cells between the line-number
// prefix and the text that joins each '{' with its '}'.
#pragma once

struct ListingOutput;

struct Settings;

// The prefix "%5u/%-4u " takes this many columns for numbers of up to five
// and four digits; continuation lines are indented by as many blanks, and
// the graph follows them.
inline constexpr int kPrefixColumns = 11;

// The modern dialect's widest graph on the page: its cells and the blank
// behind them take at most half of what a row has for text behind the
// prefix (WIDTH - MARGIN - kPrefixColumns), so that no row is wider than WIDTH.
int brace_graph_room(const Settings& set);

// Writes the graph's cells for a line that starts at brace depth start and
// ends at depth end: the graph's width in cells (PageState::graph_width)
// (more when the line starts deeper), count cells for the indentation, and a
// blank. Widens the graph first, for good, when the line ends as deep as the
// graph is wide. Gives the graph's width in cells as drawn.
int draw_brace_graph(ListingOutput& out, int start, int end, int count);

// The modern dialect's graph: as draw_brace_graph, but never wider than
// brace_graph_room (nor is a configured DEPTH); a line deeper than the
// graph shows its innermost levels, the outer ones left out from the left,
// so that a cell stays right of its deepest corner. With drawn, count is
// the line's indentation, drawn as deep as it leaves a quarter of the
// row's width for text, and *drawn receives the cells it took. Gives the
// graph's width in cells as drawn.
int draw_modern_graph(ListingOutput& out, int start, int end, int count, int* drawn = nullptr);
