// The structural check the PDF fuzz target runs: it passes the documents
// the device makes and finds each kind of fault it is there to find.
#include "support/pdf_check.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "output/pdf/pdf_device.h"
#include "output/pdf/pdf_writer.h"

namespace {

// The bytes a writer gives a stream of its own.
std::string written(const std::function<void(std::FILE*)>& write) {
  char* buf = nullptr;
  std::size_t len = 0;
  std::FILE* f = open_memstream(&buf, &len);
  write(f);
  std::fclose(f);
  std::string s(buf, len);
  free(buf);
  return s;
}

// A document of one page whose content stream is content, drawn with the
// font /F1.
std::string one_page(const std::string& content) {
  return written([&](std::FILE* f) {
    PdfWriter w(f);
    w.begin_document();
    const std::uint32_t catalog = w.reserve(), pages = w.reserve(), page = w.reserve(), stream = w.reserve(),
                        font = w.reserve(), info = w.reserve();
    w.stream(stream, "", content);
    w.object(font, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    w.object(page, "<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /Contents " + std::to_string(stream) +
                       " 0 R >>");
    w.object(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 /MediaBox [0 0 595 842]" +
                        " /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> >> >>");
    w.object(info, "<< /Title (t) >>");
    w.object(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
    w.end_document(catalog, info);
  });
}

TEST(PdfCheck, ContentStreamsAreReadOperatorByOperator) {
  struct Case {
    const char* content;
    const char* fault;  // a part of the message; "" when the page holds
  };
  const Case cases[] = {
      {"BT /F1 10 Tf 1 0 0 1 20 800 Tm 12 TL [(a\\)b) -600 (c)] TJ T* (d) Tj ET q 0.5 w 1 2 m 3 4 l S Q", ""},
      {"BT /F1 10 Tf (x) Tj", "BT without ET"},
      {"/F1 10 Tf", "outside BT"},
      {"BT BT ET ET", "BT inside BT"},
      {"ET", "ET without BT"},
      {"q q Q", "q without Q"},
      {"Q", "Q without q"},
      {"BT /F9 10 Tf ET", "font /F9 not in the resources"},
      {"BT 10 Tf ET", "Tf without its operands"},
      {"BT (x) TJ ET", "TJ without its operands"},
      {"1 2 m 3 4 l", "a path never stroked"},
      {"BT 1 2 m ET", "a path inside BT"},
      {"3 4 l S", "l before m"},
      {"1 2 m BT", "BT inside a path"},
      {"BT [(a] TJ ET", "an unclosed string"},
      {"BT [(a) /F1] TJ ET", "a TJ item neither string nor number"},
      {"1 0 0 RG 2", "operands without an operator"},
      {"0 0 1 1 re S", ""},
      {"0 0 1 re S", "re without its operands"},
      {"0 0 1 1 re f", "an unknown operator f"},
  };
  for (const Case& c : cases) {
    const std::string why = check_pdf_structure(one_page(c.content));
    if (c.fault[0] == '\0') {
      EXPECT_EQ(why, "") << c.content;
    } else {
      EXPECT_NE(why.find(c.fault), std::string::npos) << c.content << ": " << why;
    }
  }
}

// A document the device made, with links, an outline and labels, and the
// same document with one fault put in.
TEST(PdfCheck, TheDevicesDocumentsHoldAndEachFaultIsFound) {
  const std::string pdf = written([](std::FILE* f) {
    PdfDevice d(f, {});
    ASSERT_EQ(d.open(), "");
    d.listing_begins("A.C");
    for (int p = 1; p <= 70; ++p) {  // two levels of the page tree
      d.source_line(static_cast<std::uint16_t>(p));
      d.text("int ", 4);
      const std::string s = "line" + std::to_string(p);
      d.name_begins(XrefName{s, false, 1});
      d.text(s.data(), s.size());
      d.name_ends();
      d.line_end();
      d.source_line_named();
      d.page_end(p);
    }
    d.xref_begins("Variables");
    for (int p = 1; p <= 70; ++p) d.entry(XrefName{"line" + std::to_string(p), false, 1});
    for (int p : {1, 35, 70}) {
      d.reference(p, static_cast<std::uint16_t>(p));
      d.text("page", 4);
      d.line_end();
    }
    d.page_end(71);
    d.finish();
  });
  PdfFacts facts;
  ASSERT_EQ(check_pdf_structure(pdf, &facts), "");
  EXPECT_EQ(facts.pages, 71);
  EXPECT_EQ(facts.links, 73);
  EXPECT_EQ(facts.named, 70);
  EXPECT_EQ(facts.outline, 2);
  EXPECT_EQ(facts.labels, 1);

  // Each fault: a change of the document's bytes, and what the check says.
  struct Fault {
    const char* what;
    std::function<std::string(std::string)> make;
    const char* found;
  };
  auto replace_first = [](std::string s, const std::string& from, const std::string& to) {
    const std::size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  };
  const std::size_t table = pdf.rfind("\nxref\n");
  ASSERT_NE(table, std::string::npos);
  const Fault faults[] = {
      {"an offset one byte off",
       [&](std::string s) {
         // The first object in use: its offset's last digit one more.
         const std::size_t entry = s.find(" 00000 n \n", table) - 1;
         if (entry >= s.size()) return std::string();
         s[entry] = static_cast<char>(s[entry] == '9' ? '0' : s[entry] + 1);
         return s;
       },
       "at its offset"},
      {"a page count that is wrong", [&](std::string s) { return replace_first(s, "/Count 71", "/Count 72"); },
       "/Count is not the number of pages"},
      {"a link to an object that is no page",
       [&](std::string s) {
         const std::size_t dest = s.find("/Dest [") + 7;
         // The resources, object 1, are no page.
         return s.replace(dest, s.find(' ', dest) - dest, "1");
       },
       "no page of the tree"},
      {"a link to a name no destination names",
       [&](std::string s) { return replace_first(s, "/Dest (1", "/Dest (9"); }, "which no destination names"},
      {"named destinations out of order",
       [&](std::string s) { return replace_first(s, "(1vline10) [", "(1vline99) ["); }, "keys that do not rise"},
      {"a cut file", [&](std::string s) { return s.substr(0, s.size() - 10); }, "%%EOF"},
      {"a table that is not where startxref says",
       [&](std::string s) { return replace_first(s, "startxref\n", "startxref\n1"); }, "startxref does not lead"},
      {"a stream's /Length one byte off",
       [&](std::string s) {
         std::size_t last = s.find("/Length ") + 8;
         while (std::isdigit(static_cast<unsigned char>(s[last + 1]))) ++last;
         s[last] = static_cast<char>(s[last] == '9' ? '8' : s[last] + 1);
         return s;
       },
       "/Length does not end at endstream"},
      {"a reference to an object not in the table",
       [&](std::string s) {
         // The information's number, as many nines: past the table's end.
         std::size_t at = s.find("/Info ", table) + 6;
         for (; std::isdigit(static_cast<unsigned char>(s[at])); ++at) s[at] = '9';
         return s;
       },
       "not in the table"},
  };
  for (const Fault& f : faults) {
    const std::string why = check_pdf_structure(f.make(pdf));
    EXPECT_NE(why.find(f.found), std::string::npos) << f.what << ": " << why;
  }
}

}  // namespace
