// Listing text as HTML: escaped, every byte visible, columns as the listing
// counted them.
#include "output/html/html_text.h"

#include <gtest/gtest.h>

#include <string>

#include "output/text_width.h"

namespace {

struct TextCase {
  const char* label;
  std::string bytes;
  bool utf8;
  HtmlTextIn in;
  std::string html;
  int columns;
};

class HtmlText : public ::testing::TestWithParam<TextCase> {};

TEST_P(HtmlText, ShowsEveryByteAndCountsItsColumns) {
  const TextCase& c = GetParam();
  HtmlTextForm form;
  form.utf8_columns = c.utf8;
  form.char_columns = &char_columns;
  std::string out;
  EXPECT_EQ(append_html_text(out, c.bytes, form, c.in), c.columns);
  EXPECT_EQ(out, c.html);
}

const HtmlTextIn kBody = HtmlTextIn::kBody;
const HtmlTextIn kControl = HtmlTextIn::kControl;
const HtmlTextIn kPlain = HtmlTextIn::kPlain;

INSTANTIATE_TEST_SUITE_P(
    Table, HtmlText,
    ::testing::Values(
        TextCase{"plain", "int x;", true, kBody, "int x;", 6},
        TextCase{"markup", "</pre><script>a&b\"", true, kBody, "&lt;/pre&gt;&lt;script&gt;a&amp;b&quot;", 18},
        // A control byte shows as its letter in the control style, as the
        // listing shows a control character: ESC as '[', NUL as '@', DEL as '?'.
        TextCase{"controls", std::string("a\x1b" "b\0c\x7f", 6), true, kBody,
                 "a<u>[</u>b<u>@</u>c<u>?</u>", 6},
        TextCase{"control inside the control style", "\x01", true, kControl, "A", 1},
        TextCase{"controls where no element stands", "\x1b]0;x\x07", true, kPlain, "^[]0;x^G", 6},
        // UTF-8: a character as itself, a wide one in a box of two columns,
        // a byte of no character as its two digits (two columns).
        TextCase{"utf-8", "Gr\xc3\xbc\xc3\x9f" "e", true, kBody, "Gr\xc3\xbc\xc3\x9f" "e", 5},
        TextCase{"wide", "\xe6\x97\xa5", true, kBody, "<span class=\"w2\">\xe6\x97\xa5</span>", 2},
        TextCase{"combining mark", "e\xcc\x81", true, kBody, "e\xcc\x81", 1},
        TextCase{"invalid byte", "a\xff" "b", true, kBody, "a<u>ff</u>b", 4},
        TextCase{"cut sequence", "\xe6\x97", true, kBody, "<u>e6</u><u>97</u>", 4},
        // HTML admits neither C1 controls nor noncharacters.
        TextCase{"c1 control", "\xc2\x85", true, kBody, "<u>c2</u><u>85</u>", 4},
        TextCase{"noncharacter", "\xef\xbf\xbe", true, kBody, "<u>ef</u><u>bf</u><u>be</u>", 6},
        TextCase{"invalid where no element stands", "\xff", true, kPlain, "&lt;ff&gt;", 2},
        // BYTES: every byte a column; a character in the box of its bytes, a
        // byte of no character squeezed into its one.
        TextCase{"bytes, a character", "\xc3\xbc", false, kBody, "<span class=\"w2\">\xc3\xbc</span>", 2},
        TextCase{"bytes, no character", "\x80", false, kBody, "<u class=\"x\">80</u>", 1}),
    [](const ::testing::TestParamInfo<TextCase>& info) {
      std::string name;
      for (const char* p = info.param.label; *p; ++p) name += (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') ? *p : '_';
      return name;
    });

}  // namespace
