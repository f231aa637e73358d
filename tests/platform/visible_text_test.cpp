// Names shown on a terminal or a printer: control bytes in caret notation,
// everything else, UTF-8 included, as it is.

#include "platform/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct VisibleCase {
  std::string text;
  std::string shown;
};

class VisibleText : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(VisibleText, ShowsControlBytesInCarets) {
  EXPECT_EQ(visible_text(GetParam().text), GetParam().shown);
  EXPECT_EQ(needs_visible(GetParam().text), GetParam().text != GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VisibleText,
    ::testing::Values(
        VisibleCase{"", ""}, VisibleCase{"STDIO.H", "STDIO.H"}, VisibleCase{"A B~%.C", "A B~%.C"},
        // The title-setting and clear-screen sequences of a hostile name.
        VisibleCase{"A\x1b]0;PWNED\x07\x1b[2J.H", "A^[]0;PWNED^G^[[2J.H"},
        VisibleCase{std::string("\0\x1f\x7f", 3), "^@^_^?"}, VisibleCase{"\t\n\r", "^I^J^M"},
        // UTF-8 passes: a, e acute, s acute (its second byte is 0x9B), the
        // euro sign, a four-byte emoji.
        VisibleCase{"a\xc3\xa9\xc5\x9b\xe2\x82\xac\xf0\x9f\x98\x80", "a\xc3\xa9\xc5\x9b\xe2\x82\xac\xf0\x9f\x98\x80"},
        // C1 controls: a stray byte, and the UTF-8 form of U+009B (CSI).
        VisibleCase{"x\x9b" "2J", "xM-^[2J"}, VisibleCase{"x\xc2\x9b" "2J", "xM-^[2J"},
        VisibleCase{"\xc2\x80\xc2\x9f\xc2\xa0", "M-^@M-^_\xc2\xa0"},
        // Not UTF-8: a Latin-1 byte passes; an overlong CSI (E0 82 9B) is
        // no sequence, so its bytes stand alone and the 0x82 and 0x9B show.
        VisibleCase{"caf\xe9", "caf\xe9"}, VisibleCase{"\xe0\x82\x9b", "\xe0M-^BM-^["},
        // A lead byte cut off at the end of the text.
        VisibleCase{"a\xc2", "a\xc2"},
        // The bidirectional controls, which reorder what a reader sees, by
        // their code points: RLO, LRE, PDF, RLI, PDI; their neighbours
        // (U+2029, U+202F, U+2065, U+206A) pass.
        VisibleCase{"a\xe2\x80\xae" "b", "a<U+202E>b"},
        VisibleCase{"\xe2\x80\xaa\xe2\x80\xac\xe2\x81\xa7\xe2\x81\xa9",
                    "<U+202A><U+202C><U+2067><U+2069>"},
        VisibleCase{"\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
                    "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"}));

}  // namespace
