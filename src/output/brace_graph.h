// The brace graph: a column of line-drawing cells between the line-number
// prefix and the text that joins each '{' with its '}'.
#pragma once

struct ListingOutput;

// Writes the graph's cells for a line that starts at brace depth start and
// ends at depth end: the graph's width in cells (PageState::graph_width) (more when the line
// starts deeper), count cells for the indentation, and a blank. Widens the
// graph first, for good, when the line ends as deep as the graph is wide.
// Gives the graph's width in cells as drawn.
int draw_brace_graph(ListingOutput& out, int start, int end, int count);
