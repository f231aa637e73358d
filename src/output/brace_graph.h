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

// The graph's width in cells for a line that ends at depth end: DEPTH, or
// PageState::graph_width as widened before, widened first, for good, when
// the line ends as deep as the graph is wide; in the modern dialect never
// wider than brace_graph_room.
int brace_graph_width(ListingOutput& out, int end);

// Writes the graph's cells for a line that starts at brace depth start and
// ends at depth end: brace_graph_width cells (more when the line starts
// deeper, in the classic dialect), count cells for the indentation, and a
// blank. In the modern dialect a line deeper than the graph shows its
// innermost levels: the outer ones are left out from the left, so that a
// cell stays right of its deepest corner. Gives the graph's width in cells
// as drawn.
int draw_brace_graph(ListingOutput& out, int start, int end, int count);
