// Where a row of listing text ends: the rest when it fits, else as much as
// fits, and under the modern rules behind a blank or a punctuation mark in
// the last quarter of the row.

#include "output/row_break.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"

namespace {

struct RowCase {
  const char* name;
  std::string text;
  int from;
  int room;
  int encoding;
  bool word_ends;
  int end;  // the byte index the row ends at
};

TEST(RowEnd, EndsWhereTheRulesSay) {
  const std::vector<RowCase> cases = {
      {"the rest fits", "abc", 0, 3, kEncodingBytes, true, 3},
      {"full under the classic rule", "abcdef", 0, 4, kEncodingBytes, false, 4},
      {"a later start", "abcdef", 2, 3, kEncodingBytes, false, 5},
      {"behind a blank in the last quarter", "aaaa bbbb", 0, 6, kEncodingBytes, true, 5},
      {"the same without word ends", "aaaa bbbb", 0, 6, kEncodingBytes, false, 6},
      {"a blank before the last quarter is no end", "aaaa bbbbbbbbbbbbb", 0, 12, kEncodingBytes, true, 12},
      {"behind a punctuation mark", "exe_file_deny_write_access(exe_file));", 0, 32, kEncodingBytes, true, 27},
      {"an underscore is a letter", "abcdefgh_ijklmnop", 0, 12, kEncodingBytes, true, 12},
      {"two marks in a row stay together", "abcde f->gh", 0, 8, kEncodingBytes, true, 6},
      {"the last of several ends", "a, b, c, d, e, f", 0, 12, kEncodingBytes, true, 12},
      {"a row too narrow for a quarter", "ab cd", 0, 3, kEncodingBytes, true, 3},
      {"a wide character that does not fit waits", "ab\xe6\x97\xa5", 0, 3, kEncodingUtf8, false, 2},
      {"a combining mark stays with its letter", "abe\xcc\x81" "c", 0, 3, kEncodingUtf8, false, 5},
      {"a row takes one unit however narrow", "\xe6\x97\xa5x", 0, 1, kEncodingUtf8, false, 3},
      {"a byte of no character takes two columns", "\xff\xff" "ab", 0, 3, kEncodingUtf8, false, 1},
      {"no end before a combining mark", "aaaa \xcc\x81" "bbbbbb", 0, 6, kEncodingUtf8, true, 8},
      {"under BYTES every byte is a column", "\xe6\x97\xa5\xe6\x97\xa5", 0, 4, kEncodingBytes, false, 4},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(row_end(reinterpret_cast<const unsigned char*>(c.text.data()), c.from, static_cast<int>(c.text.size()),
                      c.room, c.encoding, c.word_ends),
              c.end);
  }
}

}  // namespace
