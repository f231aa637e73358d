// The brace graph: a column of line-drawing cells between the line-number
// prefix and the text that joins each '{' with its '}'.
#pragma once

struct Run;
class ListingBuffer;

// Writes DEPTH cells (more when the line starts deeper), count cells for the
// indentation, and a blank; raises DEPTH first when the line ends as deep
// as the graph is wide.
void draw_brace_graph(Run& run, int count);

// The same cells, put into the caller's buffer (the renderer collects a
// whole line before writing it).
void draw_brace_graph(Run& run, int count, ListingBuffer& out);
