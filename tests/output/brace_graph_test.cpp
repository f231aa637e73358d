#include "output/brace_graph.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "output/header.h"
#include "output/page.h"
#include "output/render.h"
#include "support/test_run.h"

namespace {

std::string graph(int s, int e, int count, int depth = 8, int* depth_after = nullptr) {
  TestRun t;
  t.run.set.DEPTH = depth;
  const int width = draw_brace_graph(t.run.output, s, e, count);
  EXPECT_EQ(width, t.run.output.page.graph_width);
  EXPECT_EQ(t.run.set.DEPTH, depth);  // the configuration stays as it was
  if (depth_after) *depth_after = width;
  return t.out();
}

std::string cells(int n, char c) { return std::string(n, c); }

TEST(BraceGraph, CellsForStartAndEndDepths) {
  // Default cells: VLINE '|', TCRNR ',', BCRNR '`', HLINE '-'; DEPTH 8.
  const struct {
    int s, e, count;
    std::string expected;
  } cases[] = {
      {0, 0, 0, cells(9, ' ')},
      {0, 1, 0, "," + cells(7, '-') + " "},
      {1, 0, 0, "`" + cells(7, '-') + " "},
      {1, 3, 0, "|,," + cells(5, '-') + " "},
      {3, 1, 0, "|``" + cells(5, '-') + " "},
      {2, 2, 0, "||" + cells(6, ' ') + " "},
      {0, 2, 0, ",," + cells(6, '-') + " "},
      // The indentation continues the cells of the line's kind.
      {1, 1, 3, "|" + cells(7, ' ') + cells(3, ' ') + " "},
      {0, 1, 2, "," + cells(7, '-') + cells(2, '-') + " "},
      {2, 1, 4, "|`" + cells(6, '-') + cells(4, '-') + " "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(graph(c.s, c.e, c.count), c.expected) << c.s << "->" << c.e << " +" << c.count;
  }
}

TEST(BraceGraph, DepthRisesWhenALineEndsAsDeepAsTheGraph) {
  int depth = 0;
  // Ends at 8 with DEPTH 8: DEPTH becomes 9, one fill cell right of the corner.
  EXPECT_EQ(graph(7, 8, 0, 8, &depth), cells(7, '|') + ",-" + " ");
  EXPECT_EQ(depth, 9);
  EXPECT_EQ(graph(10, 10, 0, 8, &depth), cells(10, '|') + "  ");
  EXPECT_EQ(depth, 11);
  // Past the configured limit of 30.
  EXPECT_EQ(graph(40, 41, 0, 30, &depth), cells(40, '|') + ",-" + " ");
  EXPECT_EQ(depth, 42);
}

TEST(BraceGraph, LineStartingDeeperThanTheGraphIsWiderThanIt) {
  int depth = 0;
  // The depth rose on lines that were not printed: 3 vertical lines and 9
  // corners, no fill.
  EXPECT_EQ(graph(12, 3, 1, 8, &depth), cells(3, '|') + cells(9, '`') + "- ");
  EXPECT_EQ(depth, 8);
}

TEST(BraceGraph, ModernGraphStaysWithinItsRoomAndShowsTheInnermostLevels) {
  // WIDTH 40, MARGIN 2: 27 columns behind the prefix, half of them less
  // the blank for the graph: 12 cells.
  const struct {
    int s, e, depth;
    std::string expected;
  } cases[] = {
      {0, 0, 30, cells(12, ' ') + " "},  // DEPTH itself is held to the room
      {3, 4, 8, "|||,----" + std::string(" ")},
      {20, 20, 8, cells(11, '|') + "  "},
      {14, 15, 8, cells(10, '|') + ",-" + " "},
      // A line that closes levels from deeper than the graph (8 wide: it
      // widens only for a line that ends deep) shows the innermost seven.
      {15, 2, 8, cells(7, '`') + "-" + " "},
  };
  for (const auto& c : cases) {
    TestRun t;
    t.run.set.dialect = Dialect::kModern;
    t.run.set.WIDTH = 40;
    t.run.set.MARGIN = 2;
    t.run.set.DEPTH = c.depth;
    const int width = draw_modern_graph(t.run.output, c.s, c.e, 0);
    EXPECT_EQ(t.out(), c.expected) << c.s << "->" << c.e;
    EXPECT_LE(width, 12);
  }
  // The indentation drawn as deep as leaves a quarter of the row: 27 - 13
  // columns behind a graph of 12 cells and its blank, three quarters of
  // them 11.
  TestRun t;
  t.run.set.dialect = Dialect::kModern;
  t.run.set.WIDTH = 40;
  t.run.set.MARGIN = 2;
  t.run.set.DEPTH = 30;
  int drawn = 0;
  draw_modern_graph(t.run.output, 0, 1, 20, &drawn);
  EXPECT_EQ(drawn, 11);
  EXPECT_EQ(t.out(), "," + cells(11 + 11, '-') + " ");
}

// The graph in rendered lines: held width 30, margin 2, DEPTH 5.
struct GraphRender : ::testing::Test {
  TestRun t;
  void SetUp() override {
    t.run.set.WIDTH = 30;
    t.run.set.LENGTH = 50;
    t.run.set.MARGIN = 2;
    t.run.set.DEPTH = 5;
    t.run.output.brace_graph = true;
    t.run.output.head.file_name = "X.C";
    t.run.output.head.date_text = "01/01/88";
    compose_header(t.run.output.head, t.run.set);
    print_header(t.run.output);
    t.clear();
  }
  std::string render(const std::string& text, int s, int e) {
    SourceLine line;
    std::memcpy(line.text, text.data(), text.size());
    line.len = static_cast<int>(text.size());
    line.text[line.len] = 0;
    render_line(t.run.output, line, 1, 1, s, e);
    const std::string out = t.out();
    t.clear();
    return out;
  }
};

TEST_F(GraphRender, GraphStandsBetweenPrefixAndText) {
  EXPECT_EQ(render("{", 0, 1), "      1/1    ,---- {\n");
  EXPECT_EQ(render("", 1, 1), "      1/1    |     \n");
}

TEST_F(GraphRender, IndentationIsDrawnAsCells) {
  EXPECT_EQ(render("  x;", 1, 1), "      1/1    |       x;\n");
  EXPECT_EQ(render("  }", 1, 0), "      1/1    `------ }\n");
}

TEST_F(GraphRender, ContinuationShowsTheDepthTheLineEndsAt) {
  // Text starts at column 13 + 5 + 1 = 19: 11 characters fill the line.
  // The continuation has the margin, 11 blanks, the graph for depth 1 to 1,
  // and the rest.
  EXPECT_EQ(render("{ abcdefghijk", 0, 1),
            "      1/1    ,---- { abcdefghi\n" + std::string(13, ' ') + "|     jk\n");
  // The graph is drawn from the depths given; the lexical state stays as it was.
  EXPECT_EQ(t.run.st.line_start_brace_depth, 0);
}

}  // namespace
