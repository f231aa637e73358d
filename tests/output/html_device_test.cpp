// The HTML device from its events: what a selection copies (the source text,
// not the numbers or the graph; a wrapped line whole), where ids and links
// go, the targets it gives uses whose entries never came, and a page too
// long to hold.
#include "output/html/html_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/html_check.h"

namespace {

// A device over a memory stream; html() ends the document and gives it.
struct Document {
  Document() : stream(open_memstream(&buffer, &size)), device(stream, options()) { device.open(); }
  ~Document() {
    std::fclose(stream);
    free(buffer);
  }
  static HtmlOptions options() {
    HtmlOptions o;
    o.columns = 80;
    o.lines = 20;
    o.title = "T";
    return o;
  }
  std::string html() {
    EXPECT_TRUE(device.finish());
    std::fflush(stream);
    return std::string(buffer, size);
  }
  void text(const char* s) { device.text(s, std::strlen(s)); }

  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream;
  HtmlDevice device;
};

// The rows of the page element, as written.
std::string page_rows(const std::string& html) {
  const std::size_t from = html.find("<pre>") + 5;
  return html.substr(from, html.find("</pre>") - from);
}

TEST(HtmlDevice, ASelectionCopiesTheSourceTextOfAWrappedIndentedLine) {
  Document d;
  d.device.listing_begins("A.C");
  // A header row, the blank row that ends the header.
  d.text("  head");
  d.device.line_end();
  d.device.line_end();
  // A line at depth 1 indented by three blanks, under the graph: margin,
  // numbers, one level's line, the fill of the graph's other cells and the
  // indentation, its closing blank; then the text, wrapped.
  d.text("  ");
  d.device.source_line(7);
  d.text("    7/3    ");
  d.device.sequence(Sequence::VLine);
  d.text("     ");  // four cells of fill, one of indentation...
  d.text("  ");     // ...two more of it
  d.text(" ");      // the graph's closing blank
  d.device.source_text(3);
  d.device.sequence(Sequence::BeginDark);
  d.text("int");
  d.device.sequence(Sequence::EndDark);
  d.text(" x = 1 +");
  d.device.line_end();
  d.text("  ");
  d.text("           ");
  d.device.sequence(Sequence::VLine);
  d.text("     ");
  d.text(" ");
  d.device.source_text(0);
  d.text("2;");
  d.device.line_end();
  d.text("   Page 001");
  d.device.page_end(1);
  const std::string html = d.html();
  EXPECT_TRUE(html_faults(html).empty()) << html_faults(html)[0];
  // The header rows go in one element a selection leaves out; the line's
  // first row carries its id, its numbers and graph in an element left
  // out, its indentation (drawn as the graph draws it) and text kept; the
  // wrap's line end goes with the continuation's blanks and graph, left
  // out; the line end after the line is kept.
  EXPECT_EQ(page_rows(html),
            "<span class=\"u\">  head\n\n</span>"
            "<span class=\"s\" id=\"l1.7\"><span class=\"n\">      7/3    <i class=\"v\"> </i>    </span>"
            "   <span class=\"n\"> </span><b>int</b> x = 1 +"
            "<span class=\"u\">\n             <i class=\"v\"> </i>      </span>2;</span>\n"
            "<span class=\"u\">   Page 001</span>");
  EXPECT_NE(html.find("<div class=\"page\" id=\"p1.1\"><pre>"), std::string::npos);
}

TEST(HtmlDevice, AWrapThatAPageEndPartsIsNoPartOfTheCopy) {
  Document d;
  d.device.listing_begins("A.C");
  d.device.source_line(9);
  d.text("    9/9    ");
  d.device.source_text(0);
  d.text("int x = 1 +");
  d.device.line_wraps();
  d.device.line_end();
  d.device.line_end();  // the fill
  d.text("Page 001");
  d.device.page_end(1);
  d.text("head");
  d.device.line_end();
  d.device.line_end();
  d.text("           ");
  d.device.source_text(0);
  d.text("2;");
  d.device.line_end();
  d.text("Page 002");
  d.device.page_end(2);
  const std::string html = d.html();
  EXPECT_TRUE(html_faults(html).empty()) << html_faults(html)[0];
  // The wrap's line end stands where the page holds it, left out of a
  // selection; the line goes on in an element of its own on the next page.
  EXPECT_NE(html.find("<span class=\"s\" id=\"l1.9\"><span class=\"n\">    9/9    </span>int x = 1 +</span>"
                      "<span class=\"u\">\n</span><span class=\"u\">\nPage 001</span></pre></div>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<span class=\"u\">head\n\n</span><span class=\"s\"><span class=\"u\">           </span>2;</span>"
                      "\n<span class=\"u\">Page 002</span>"),
            std::string::npos)
      << html;
}

TEST(HtmlDevice, ReferencesAndUsesLinkAndEntriesAreTargets) {
  Document d;
  d.device.listing_begins("A.C");
  d.device.source_line(1);
  d.text("    1/1    ");
  d.device.source_text(0);
  d.text("int ");
  d.device.name_begins(XrefName{"count", false, 1});
  d.text("count");
  d.device.name_ends();
  d.text(";");
  d.device.line_end();
  d.text("Page 001");
  d.device.page_end(1);
  d.device.xref_begins("Variables and Constants");
  d.text("head");
  d.device.line_end();
  d.device.line_end();
  d.text("  ");
  d.device.entry(XrefName{"count", false, 1});
  d.text("   count:  ");
  d.device.reference(1, 1);
  d.text("page 001, line 1;     file A.C,");
  d.device.line_end();
  d.text("Page 002");
  d.device.page_end(2);
  const std::string html = d.html();
  EXPECT_TRUE(html_faults(html).empty()) << html_faults(html)[0];
  EXPECT_NE(html.find("int <a href=\"#v1.count\">count</a>;"), std::string::npos);
  // The reference's link covers "page 001, line 1", and the entry's row
  // is its target.
  EXPECT_NE(html.find("<span class=\"e\" id=\"v1.count\">     count:  <a href=\"#l1.1\">page 001, line 1</a>;     "
                      "file A.C,</span>\n"),
            std::string::npos)
      << html;
  // The contents: the file to its first line, the section to its first entry.
  EXPECT_NE(html.find("<li><a href=\"#l1.1\">A.C</a><ol>\n<li><a href=\"#v1.count\">Cross-reference: Variables and "
                      "Constants</a></li></ol></li></ol>"),
            std::string::npos)
      << html;
}

TEST(HtmlDevice, UsesWhoseEntriesNeverCameGetTargetsOfTheirOwn) {
  Document d;
  d.device.listing_begins("A.C");
  d.device.source_line(1);
  d.text("    1/1    ");
  d.device.source_text(0);
  d.device.name_begins(XrefName{"f", true, 1});
  d.text("f");
  d.device.name_ends();
  d.device.line_end();
  // The listing is abandoned; the next one begins on the same page.
  d.device.entry_dropped(XrefName{"f", true, 1});
  d.device.listing_begins("B.C");
  d.device.source_line(1);
  d.text("    1/1    ");
  d.device.source_text(0);
  d.text("int y;");
  d.device.line_end();
  d.text("Page 001");
  d.device.page_end(1);
  const std::string html = d.html();
  EXPECT_TRUE(html_faults(html).empty()) << html_faults(html)[0];
  EXPECT_NE(html.find("<span id=\"f1.f\">f()</span>"), std::string::npos) << html;
  EXPECT_EQ(html_page_texts(html).size(), 1u);
}

TEST(HtmlDevice, APageTooLongToHoldIsWrittenAsItGrows) {
  Document d;
  d.device.listing_begins("A.C");
  const std::string row(100, 'x');
  std::size_t rows = 0;
  for (; rows * row.size() < 2 * HtmlDevice::kLongPage; ++rows) {
    d.device.source_line(static_cast<std::uint16_t>(rows + 1));
    d.text("    1/1    ");
    d.device.source_text(0);
    d.device.text(row.data(), row.size());
    d.device.line_end();
  }
  // Before its end, most of it has reached the stream.
  std::fflush(d.stream);
  EXPECT_GT(d.size, HtmlDevice::kLongPage);
  d.text("Page 001");
  d.device.page_end(1);
  const std::string html = d.html();
  EXPECT_TRUE(html_faults(html).empty()) << html_faults(html)[0];
  ASSERT_EQ(html_page_texts(html).size(), 1u);
  EXPECT_NE(html.find("<div class=\"page long\"><pre>"), std::string::npos);
  // The id a page takes at its end stands on its footer.
  EXPECT_NE(html.find("<span class=\"u\" id=\"p1.1\">Page 001</span></pre></div>"), std::string::npos);
  // The line ids wrapped past 65535, and stay unique.
  EXPECT_GT(rows, 65536u);
}

}  // namespace
