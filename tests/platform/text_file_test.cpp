// Reading DOS text: CR LF folding, the bounded pieces of long lines, NUL
// bytes, byte-offset positions and single characters. Each fixture file is
// written byte for byte into a scratch directory and read back.

#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/test_run.h"

namespace {

// Checks TextFile on files with known bytes: the pieces read_line gives, the offsets tell and seek
// work with, the characters of get_char, and the identity of an open file. Table cases go through
// pieces_of, which writes the content, opens it and reads until read_line returns false. Position
// tests use the TextFileAt fixture, which keeps one file open so that reading, tell and seek can
// be mixed. Files are opened by bare name, so a ScratchDir has to exist before the open.
constexpr std::size_t kPiece = 197;

// Every piece the file gives, read with room for kPiece characters.
std::vector<std::string> pieces_of(const std::string& content, std::size_t max = kPiece) {
  ScratchDir dir;
  dir.write("t.c", content);
  TextFile f;
  // An ASSERT macro needs a function returning void, so a failed open is only recorded here;
  // read_line then returns false at once and the result is empty.
  EXPECT_TRUE(f.open("t.c"));
  std::vector<std::string> out;
  char buf[512];
  std::size_t len = 0;
  while (f.read_line(buf, max, len)) {
    EXPECT_LE(len, max);
    // The length bounds the piece, since a NUL byte can be part of it.
    out.emplace_back(buf, len);
  }
  return out;
}

using Pieces = std::vector<std::string>;

struct PieceCase {
  const char* what;
  std::string content;
  Pieces expected;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// PieceCase; a failing case is then printed by its description.
void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.what; }

class TextFilePieces : public ::testing::TestWithParam<PieceCase> {};

TEST_P(TextFilePieces, GivesThesePieces) {
  EXPECT_EQ(pieces_of(GetParam().content), GetParam().expected) << GetParam().what;
}

const std::string a197(197, 'a');
const std::string a196(196, 'a');

// A piece ends once it holds 197 characters, before the line end is seen. So 197 characters and a
// LF give the full piece, and the next read meets only the LF and gives an empty one; 394 = 2 *
// 197 ends the same way. With no LF after the 197 nothing is left to read, so no empty piece
// follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFilePieces,
    ::testing::Values(
        PieceCase{"empty file", "", {}},
        PieceCase{"plain lines", "one\ntwo\n", {"one", "two"}},
        PieceCase{"CR LF folds to a line end", "one\r\ntwo\r\n", {"one", "two"}},
        PieceCase{"lone CR is data", "a\rb\n\r\n\rc\n", {"a\rb", "", "\rc"}},
        PieceCase{"CR CR LF keeps the first CR", "a\r\r\nb", {"a\r", "b"}},
        PieceCase{"CR at the very end is data", "a\r", {"a\r"}},
        PieceCase{"no final line feed", "one\ntwo", {"one", "two"}},
        PieceCase{"empty lines", "\n\n", {"", ""}},
        PieceCase{"NUL bytes are data", std::string("a\0b\n\0\n", 6),
                  {std::string("a\0b", 3), std::string("\0", 1)}},
        PieceCase{"200 characters give 197 and 3", std::string(200, 'x') + "\nz\n",
                  {std::string(197, 'x'), "xxx", "z"}},
        PieceCase{"exactly 197 and a LF give a second, empty piece", a197 + "\nz\n", {a197, "", "z"}},
        PieceCase{"exactly 197 and CR LF give a second, empty piece", a197 + "\r\nz", {a197, "", "z"}},
        PieceCase{"196 and CR LF: the CR does not count, one piece", a196 + "\r\nz", {a196, "z"}},
        PieceCase{"196, a lone CR and more: the CR fills the piece", a196 + "\rbc\n",
                  {a196 + "\r", "bc"}},
        PieceCase{"exactly 197 without a LF: one piece", a197, {a197}},
        PieceCase{"394 characters: two full pieces and an empty one", std::string(394, 'q') + "\n",
                  {std::string(197, 'q'), std::string(197, 'q'), ""}}));

TEST(TextFile, LinesAcrossTheReadBlockBoundary) {
  // Lines of 99 characters and a CR LF: the 64 KiB block ends inside some of
  // them and between the CR and the LF of others.
  std::string content;
  std::vector<std::string> expected;
  for (int i = 0; i < 2000; ++i) {
    // Each line takes 101 bytes in the file, 202000 in all, so the reader has to refill its block
    // several times. The letter changes from line to line, so a line lost or given twice at a
    // refill shows in the comparison.
    std::string line(99, static_cast<char>('a' + i % 26));
    content += line + "\r\n";
    expected.push_back(line);
  }
  EXPECT_EQ(pieces_of(content), expected);
}

// The file is read in blocks of 64 KiB: these files put a CR at offset
// 65535 and its LF at 65536, where a first block ends.
std::string crlf_at_block_end() {
  std::string content;
  for (int i = 0; i < 331; ++i) content += std::string(196, 'c') + "\n";  // 65207 bytes
  content += std::string(328, 'd') + "\r\n";                              // CR at 65535
  content += "tail\r";
  return content;
}

TEST(TextFile, CrLfStraddlingTheReadBlockBoundaryInPieces) {
  Pieces expected(331, std::string(196, 'c'));
  expected.push_back(std::string(197, 'd'));
  // The 328 d's split into 197 and 131; the divided CR LF ends the second piece without leaving
  // its CR in it.
  expected.push_back(std::string(131, 'd'));
  expected.push_back("tail\r");
  EXPECT_EQ(pieces_of(crlf_at_block_end()), expected);
}

TEST(TextFile, CrLfStraddlingTheReadBlockBoundaryInCharacters) {
  const std::string content = crlf_at_block_end();
  ScratchDir dir;
  dir.write("t.c", content);
  TextFile f;
  ASSERT_TRUE(f.open("t.c"));
  std::string got;
  // Bytes come back as 0 to 255, so only the end of the file stops the loop.
  for (int c = f.get_char(); c >= 0; c = f.get_char()) got.push_back(static_cast<char>(c));
  std::string expected = content;
  expected.erase(65535, 1);  // the CR before the LF
  EXPECT_EQ(got, expected);
}

class TextFileAt : public ::testing::Test {
 protected:
  void open(const std::string& content) {
    dir_.write("t.c", content);
    // A failure here leaves open() only; the test body that called it goes on.
    ASSERT_TRUE(f_.open("t.c"));
  }
  std::string line() {
    std::size_t len = 0;
    // The marker keeps the end of the file apart from an empty line, which gives "".
    if (!f_.read_line(buf_, kPiece, len)) return "<end>";
    return std::string(buf_, len);
  }
  // Declared before f_, so it is destroyed after it: the file object goes first, then the
  // directory.
  ScratchDir dir_;
  TextFile f_;
  char buf_[kPiece + 3];
};

TEST_F(TextFileAt, TellGivesByteOffsetsCountingTheCr) {
  open("ab\r\ncd\nef");
  EXPECT_EQ(f_.tell(), 0);
  EXPECT_EQ(line(), "ab");
  // Two letters, the CR and the LF make 4, although the line came back with 2 characters.
  EXPECT_EQ(f_.tell(), 4);
  EXPECT_EQ(line(), "cd");
  EXPECT_EQ(f_.tell(), 7);
  EXPECT_EQ(line(), "ef");
  EXPECT_EQ(f_.tell(), 9);
  EXPECT_EQ(line(), "<end>");
}

TEST_F(TextFileAt, SeekBackToALineStartAfterReadingOn) {
  open("first\r\nsecond\r\nthird\r\n");
  EXPECT_EQ(line(), "first");
  const long second = f_.tell();
  EXPECT_EQ(line(), "second");
  EXPECT_EQ(line(), "third");
  EXPECT_EQ(line(), "<end>");
  // The end of the file has already been reported, so the seek to offset 7 must also let reading
  // start again.
  ASSERT_TRUE(f_.seek(second));
  EXPECT_EQ(f_.tell(), second);
  EXPECT_EQ(line(), "second");
  EXPECT_EQ(line(), "third");
}

TEST_F(TextFileAt, SeekAfterReopenResumesTheLine) {
  // An includer is closed, reopened and put back where it stood.
  open("one\ntwo\nthree\n");
  EXPECT_EQ(line(), "one");
  // Offset 4, just after "one" and its LF; as a plain byte offset it still holds for the newly
  // opened file.
  const long at = f_.tell();
  ASSERT_TRUE(f_.close());
  ASSERT_TRUE(f_.open("t.c"));
  ASSERT_TRUE(f_.seek(at));
  EXPECT_EQ(line(), "two");
  EXPECT_EQ(line(), "three");
}

TEST_F(TextFileAt, SeekFarBeyondTheBlock) {
  std::string content(200000, 'z');
  content[150000] = '\n';
  open(content);
  // The target lies beyond the first 64 KiB block, and none of the bytes before it have been read.
  ASSERT_TRUE(f_.seek(150001));
  EXPECT_EQ(line(), std::string(197, 'z'));
  EXPECT_EQ(f_.tell(), 150001 + 197);
  // Now backwards by 208 bytes, from 150198: ten characters remain before the LF at 150000.
  ASSERT_TRUE(f_.seek(149990));
  EXPECT_EQ(line(), std::string(10, 'z'));
}

TEST_F(TextFileAt, SeekIntoAPieceBoundaryCrLf) {
  // After a full piece the position is at the CR of its CR LF, and reading
  // from there gives the empty piece again.
  open(std::string(197, 'k') + "\r\nnext\n");
  EXPECT_EQ(line(), std::string(197, 'k'));
  const long at = f_.tell();
  EXPECT_EQ(at, 197);
  EXPECT_EQ(line(), "");
  ASSERT_TRUE(f_.seek(at));
  EXPECT_EQ(line(), "");
  EXPECT_EQ(line(), "next");
}

TEST_F(TextFileAt, NegativeSeekFailsAndLeavesThePosition) {
  open("ab\ncd\n");
  EXPECT_EQ(line(), "ab");
  EXPECT_FALSE(f_.seek(-1));
  EXPECT_EQ(line(), "cd");
}

TEST_F(TextFileAt, GetCharFoldsCrLfAndEndsWithMinusOne) {
  // The length is given because the content holds a NUL, which would otherwise end the string. The
  // 0xff byte must come back as 255 and not as -1, and the end is asked for twice to show that it
  // stays the end.
  open(std::string("a\r\nb\rc\xff\0\r", 9));
  const std::vector<int> expected = {'a', '\n', 'b', '\r', 'c', 0xff, 0, '\r', -1, -1};
  std::vector<int> got;
  for (std::size_t i = 0; i < expected.size(); ++i) got.push_back(f_.get_char());
  EXPECT_EQ(got, expected);
}

TEST_F(TextFileAt, GetCharAndReadLineShareThePosition) {
  open("xy\nzz\n");
  EXPECT_EQ(f_.get_char(), 'x');
  EXPECT_EQ(f_.tell(), 1);
  EXPECT_EQ(line(), "y");
  EXPECT_EQ(f_.get_char(), 'z');
  EXPECT_EQ(line(), "z");
  EXPECT_EQ(line(), "<end>");
}

TEST(TextFile, DirectoryAndMissingFileDoNotOpen) {
  ScratchDir dir;
  dir.write("sub/x.c", "x\n");
  TextFile f;
  EXPECT_FALSE(f.open("sub"));
  EXPECT_FALSE(f.is_open());
  EXPECT_FALSE(f.open("nothing.c"));
  EXPECT_FALSE(f.is_open());
  char buf[8];
  // Starts nonzero to show that a failed read sets it to 0.
  std::size_t len = 5;
  EXPECT_FALSE(f.read_line(buf, 8, len));
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(f.get_char(), -1);
  EXPECT_TRUE(f.close());
}

TEST(TextFile, OpenAgainReadsTheNewFileFromItsStart) {
  ScratchDir dir;
  dir.write("a.c", "alpha\nmore\n");
  dir.write("b.c", "beta\n");
  TextFile f;
  char buf[16];
  std::size_t len = 0;
  ASSERT_TRUE(f.open("a.c"));
  ASSERT_TRUE(f.read_line(buf, 15, len));
  // The first file is still open, with "more" unread; none of its text may turn up in the reads
  // that follow.
  ASSERT_TRUE(f.open("b.c"));
  EXPECT_EQ(f.tell(), 0);
  ASSERT_TRUE(f.read_line(buf, 15, len));
  EXPECT_EQ(std::string(buf, len), "beta");
  EXPECT_FALSE(f.read_line(buf, 15, len));
}

TEST(TextFile, IdentityIsTheFileWhateverItsName) {
  ScratchDir dir;
  dir.write("a.c", "a\n");
  dir.write("b.c", "a\n");  // the same text in another file
  ASSERT_EQ(symlink("a.c", "link.c"), 0);
  TextFile a, b, link;
  FileId ia, ib, il;
  EXPECT_FALSE(a.identity(ia));  // nothing open
  ASSERT_TRUE(a.open("a.c"));
  ASSERT_TRUE(b.open("b.c"));
  ASSERT_TRUE(link.open("link.c"));
  ASSERT_TRUE(a.identity(ia));
  ASSERT_TRUE(b.identity(ib));
  ASSERT_TRUE(link.identity(il));
  EXPECT_EQ(ia, il);
  EXPECT_FALSE(ia == ib);
  // Equal identities must hash alike for use as keys in hashed containers. Different files may
  // collide, so unequal hashes are not required.
  EXPECT_EQ(std::hash<FileId>{}(ia), std::hash<FileId>{}(il));
}

// A full piece read as UTF-8 ends before a character it would part, when
// the bytes after it complete that character; the next piece begins with
// it. Bytes that make no character stay where the piece cut them.
struct CharacterCut {
  const char* what;
  std::string content;
  std::size_t first;  // the first piece's length after the cut
};

void PrintTo(const CharacterCut& c, std::ostream* os) { *os << c.what; }

class TextFileCharacterCut : public ::testing::TestWithParam<CharacterCut> {};

TEST_P(TextFileCharacterCut, EndsThePieceBeforeAPartedCharacter) {
  const CharacterCut& c = GetParam();
  ScratchDir dir;
  dir.write("t.c", c.content);
  TextFile f;
  ASSERT_TRUE(f.open("t.c"));
  char buf[256];
  std::size_t len = 0;
  ASSERT_TRUE(f.read_line(buf, kPiece, len));
  ASSERT_EQ(len, kPiece);
  EXPECT_EQ(f.end_piece_at_character(buf, len), c.first);
  // The rest of the line follows from the cut.
  ASSERT_TRUE(f.read_line(buf, kPiece, len));
  const std::string rest = c.content.substr(c.first, c.content.find('\n') - c.first);
  EXPECT_EQ(std::string(buf, len), rest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileCharacterCut,
    ::testing::Values(
        CharacterCut{"two bytes, the lead last", std::string(196, 'a') + "\xC3\xBC.\n", 196},
        CharacterCut{"two bytes within the piece", std::string(195, 'a') + "\xC3\xBC.\n", 197},
        CharacterCut{"three bytes, one in the piece", std::string(196, 'a') + "\xE4\xB8\xAD.\n", 196},
        CharacterCut{"three bytes, two in the piece", std::string(195, 'a') + "\xE4\xB8\xAD.\n", 195},
        CharacterCut{"four bytes, three in the piece", std::string(194, 'a') + "\xF0\x9F\x98\x80.\n", 194},
        CharacterCut{"an ASCII byte last", std::string(197, 'a') + "\xE4\xB8\xAD.\n", 197},
        CharacterCut{"a sequence the next bytes do not complete", std::string(196, 'a') + "\xE4\xB8x\n", 197},
        CharacterCut{"a lead byte before the line feed", std::string(196, 'a') + "\xE4\n", 197},
        CharacterCut{"an overlong form is no character", std::string(196, 'a') + "\xC0\xAF.\n", 197},
        CharacterCut{"a surrogate is no character", std::string(195, 'a') + "\xED\xA0\x80.\n", 197},
        CharacterCut{"a lone continuation byte last", std::string(196, 'a') + "\x80\x80.\n", 197}));

// Read from a pipe, the bytes go back within the read block all the same.
TEST(TextFile, ACharacterCutFromAPipeGoesBackInTheBlock) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string text = std::string(196, 'a') + "\xE4\xB8\xAD.\n";
  ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fds[1]);
  {
    TextFile f;
    ASSERT_TRUE(f.open("/dev/fd/" + std::to_string(fds[0])));
    char buf[256];
    std::size_t len = 0;
    ASSERT_TRUE(f.read_line(buf, kPiece, len));
    EXPECT_EQ(f.end_piece_at_character(buf, len), 196u);
    ASSERT_TRUE(f.read_line(buf, kPiece, len));
    EXPECT_EQ(std::string(buf, len), "\xE4\xB8\xAD.");
  }
  close(fds[0]);
}

}  // namespace
