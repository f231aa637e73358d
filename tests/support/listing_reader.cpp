#include "support/listing_reader.h"

#include <utf8proc.h>

#include <cstdio>

namespace {

// Under UTF-8, what stands for the source bytes at s[i] (s[i] >= 0x80): a
// character, written as its own bytes in the columns of the Unicode width
// table, or a single byte that belongs to none (or to a C1 control, which
// is not sent), written as two lower-case hexadecimal digits between BCNTL
// and ECNTL in two columns. The bytes are judged by libutf8proc's decoder,
// not the program's.
struct Utf8Unit {
  std::size_t bytes;
  int columns;
  bool hex;
};

Utf8Unit utf8_unit(std::string_view s, std::size_t i) {
  utf8proc_int32_t cp = 0;
  const utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                                              static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
  if (n > 0 && !(cp >= 0x80 && cp <= 0x9F))
    return {static_cast<std::size_t>(n), utf8proc_charwidth(cp), false};
  return {1, 2, true};
}

bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The C keywords that a bold run begun by a marked letter can spell (in any
// case): the marking takes the whole run of letters as the word.
constexpr std::string_view kKeywords[] = {
    "auto",   "asm",    "break",   "char",     "const",    "cdecl",     "continue", "case",
    "double", "do",     "default", "extern",   "else",     "entry",     "enum",     "float",
    "far",    "for",    "goto",    "huge",     "int",      "interrupt", "if",       "long",
    "near",   "pascal", "return",  "register", "struct",   "short",     "static",   "signed",
    "sizeof", "switch", "typedef", "union",    "unsigned", "void",      "volatile", "while",
};

bool is_keyword(std::string_view word) {
  for (std::string_view k : kKeywords)
    if (k == word) return true;
  return false;
}

// The keywords of the modern dialect (C23, the older _Bool-style spellings,
// asm): a bold run there is a whole identifier in its own case.
constexpr std::string_view kModernKeywords[] = {
    "_Alignas", "_Alignof",  "_Atomic",  "_BitInt",   "_Bool",    "_Complex",      "_Decimal128",
    "_Decimal32", "_Decimal64", "_Generic", "_Imaginary", "_Noreturn", "_Static_assert", "_Thread_local",
    "alignas",  "alignof",   "asm",      "auto",      "bool",     "break",         "case",
    "char",     "const",     "constexpr", "continue", "default",  "do",            "double",
    "else",     "enum",      "extern",   "false",     "float",    "for",           "goto",
    "if",       "inline",    "int",      "long",      "nullptr",  "register",      "restrict",
    "return",   "short",     "signed",   "sizeof",    "static",   "static_assert", "struct",
    "switch",   "thread_local", "true",  "typedef",   "typeof",   "typeof_unqual", "union",
    "unsigned", "void",      "volatile", "while",
};

bool is_modern_keyword(std::string_view word) {
  for (std::string_view k : kModernKeywords)
    if (k == word) return true;
  return false;
}

bool is_ident(unsigned char c) { return is_letter(c) || is_digit(c) || c == '_'; }

// A few bytes of a listing, printable, for messages.
std::string shown(std::string_view s, std::size_t max = 60) {
  std::string r;
  for (std::size_t i = 0; i < s.size() && i < max; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 32 && c < 127 && c != '\\') {
      r += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      r += buf;
    }
  }
  if (s.size() > max) r += "...";
  return r;
}

bool all_blanks(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// A view with a read position: the layout is taken apart by matching the
// pieces it is made of, one after another.
struct Cursor {
  std::string_view s;
  std::size_t pos = 0;

  std::string_view rest() const { return s.substr(pos); }
  bool at(std::string_view t) const { return rest().starts_with(t); }
  bool take(std::string_view t) {
    if (!at(t)) return false;
    pos += t.size();
    return true;
  }
  // How often t repeats from here, taking them all. An empty t counts 0.
  int count(std::string_view t) {
    if (t.empty()) return 0;
    int n = 0;
    while (take(t)) ++n;
    return n;
  }
};

// The modern rules' widest graph: its cells and the blank behind them take
// at most half of what a row holds behind the prefix.
int modern_graph_room(const ListingFormat& f) {
  const int room = (f.width - f.margin - 11) / 2 - 1;
  return room > 1 ? room : 1;
}

// The columns a row has for text behind the prefix and (with the graph,
// depth cells wide) the graph.
int text_width(const ListingFormat& f, int depth) {
  return f.width - f.margin - 11 - (f.brace_graph ? depth + 1 : 0);
}

class Reader {
 public:
  Reader(std::string_view listing, const ListingFormat& f)
      : in_(listing), f_(f), depth_(f.modern && f.depth > modern_graph_room(f) ? modern_graph_room(f) : f.depth) {}

  ListingRead read() {
    if (!in_.starts_with(f_.initialize)) {
      fail(0, "the listing does not begin with the INITIALIZE sequence");
      return std::move(out_);
    }
    if (!in_.substr(f_.initialize.size()).ends_with(f_.normal)) {
      fail(in_.size(), "the listing does not end with the NORMAL sequence");
      return std::move(out_);
    }
    pos_ = f_.initialize.size();
    end_ = in_.size() - f_.normal.size();
    while (pos_ < end_)
      if (!read_page()) break;
    return std::move(out_);
  }

 private:
  bool fail(std::size_t at, const std::string& what) {
    if (out_.error.empty())
      out_.error = "byte " + std::to_string(at) + ": " + what + " [" +
                   shown(in_.substr(at < in_.size() ? at : in_.size())) + "]";
    return false;
  }

  // The text up to the next line feed, which is taken too.
  bool next_line(std::string_view& line) {
    const std::size_t lf = in_.find('\n', pos_);
    if (lf == std::string_view::npos || lf >= end_) return false;
    line = in_.substr(pos_, lf - pos_);
    pos_ = lf + 1;
    return true;
  }

  // The footer at the read position: WIDTH - 8 blanks, "Page", a blank, the
  // page number in three columns (zeros or blanks in front) or in more
  // digits, and the form feed.
  bool at_footer(std::size_t& after, int& page) const {
    Cursor c{in_.substr(0, end_), pos_};
    // Under the modern rules a page number of four digits or more takes
    // from the blanks, so that the footer still ends in column WIDTH.
    const int lead = f_.modern ? c.count(" ") : f_.width - 8;
    if (f_.modern && (lead > f_.width - 8 || lead < f_.width - 14)) return false;
    for (int i = 0; i < lead && !f_.modern; ++i)
      if (!c.take(" ")) return false;
    if (!c.take("Page ")) return false;
    const std::size_t ff = in_.find('\f', c.pos);
    if (ff == std::string_view::npos || ff >= end_ || ff - c.pos > 6) return false;
    const std::string_view field = in_.substr(c.pos, ff - c.pos);
    const std::size_t first = field.find_first_not_of(' ');
    if (field.size() < 3 || first == std::string_view::npos) return false;
    if (field.size() > 3 && (first != 0 || field[0] == '0')) return false;
    if (f_.modern && lead + 5 + static_cast<int>(field.size()) != f_.width) return false;
    page = 0;
    for (std::size_t i = first; i < field.size(); ++i) {
      if (!is_digit(static_cast<unsigned char>(field[i]))) return false;
      page = page * 10 + (field[i] - '0');
    }
    after = ff + 1;
    return true;
  }

  bool read_page() {
    const std::size_t page_start = pos_;
    int newlines = 0;
    std::string_view header;
    if (!next_line(header)) return fail(pos_, "a page without a header line");
    ++newlines;
    if (header.size() < static_cast<std::size_t>(f_.margin) || !all_blanks(header.substr(0, f_.margin)))
      return fail(page_start, "a header line without its margin");
    const std::size_t source = header.rfind("Source file ");
    if (source == std::string_view::npos) return fail(page_start, "a header line without \"Source file\"");
    page_name_ = std::string(header.substr(source + 12));

    // Author, title and subtitle lines, then the blank line under them.
    for (int extras = 0;; ++extras) {
      std::string_view line;
      const std::size_t at = pos_;
      if (!next_line(line)) return fail(at, "a header that does not end");
      ++newlines;
      if (line.empty()) break;
      if (extras == 3) return fail(at, "more than three heading lines");
    }

    int blanks_seen = 0;
    for (;;) {
      std::size_t after = 0;
      int page = 0;
      if (at_footer(after, page)) {
        if (page != 1 && page != last_page_ + 1)
          return fail(pos_, "page " + std::to_string(page) + " after page " + std::to_string(last_page_));
        last_page_ = page;
        pos_ = after;
        break;
      }
      std::string_view line;
      const std::size_t at = pos_;
      if (!next_line(line)) return fail(at, "a page that does not end with its footer");
      ++newlines;
      if (line.empty()) {
        ++blanks_seen;
        announced_ = false;
        continue;
      }
      if (blanks_seen > 0 && !f_.includes) return fail(at, "a body line after blank lines");
      blanks_seen = 0;
      if (!body_line(line, at)) return false;
    }
    // LENGTH lines and one more blank line above the footer; a page that
    // took two line ends in a row when it was full holds one more (an
    // include boundary on a full page).
    const bool regular = newlines == f_.length + 1 || (f_.includes && newlines == f_.length + 2);
    if (!regular)
      return fail(page_start, "a page of " + std::to_string(newlines) + " lines where " +
                                  std::to_string(f_.length + 1) + " belong");
    ++out_.pages;
    return true;
  }

  bool body_line(std::string_view line, std::size_t at) {
    if (line.size() < static_cast<std::size_t>(f_.margin) || !all_blanks(line.substr(0, f_.margin)))
      return fail(at, "a body line without its margin");
    const std::string_view rest = line.substr(f_.margin);
    if (rest.size() >= 11 && all_blanks(rest.substr(0, 11))) {
      // A name that holds a colon may end a full row with it: the
      // announcement goes on in the row under the prefix.
      if (!announcing_ && announced_ && f_.includes) {
        out_.announcements.back().push_back(':');
        announcing_ = true;
      }
      announced_ = false;
      if (announcing_) return announcement_row(rest.substr(11), at);
      return continuation(rest.substr(11), at);
    }
    announced_ = false;
    if (numbered(rest, at)) return true;
    if (!out_.error.empty()) return false;
    if ((f_.includes || f_.announcements) && !rest.empty() && rest.back() == ':') {
      out_.announcements.emplace_back(rest.substr(0, rest.size() - 1));
      open_ = -1;
      announced_ = true;
      return true;
    }
    // A name too long for a row: its announcement goes on in rows under the
    // prefix, up to the one that ends with the colon.
    if (f_.includes && !rest.empty() && rest[0] != ' ') {
      out_.announcements.emplace_back(rest);
      announcing_ = true;
      open_ = -1;
      return true;
    }
    return fail(at, "a body line that is neither numbered nor a continuation");
  }

  // "%5u/%-4u ": the listing line number right-aligned in five columns, a
  // slash, the file line number left-aligned in four, a blank. False (with
  // no error) when the line does not begin that way.
  bool numbered(std::string_view rest, std::size_t at) {
    if (rest.size() < 11 || rest[5] != '/') return false;
    unsigned listing_line = 0;
    bool digits = false;
    for (int i = 0; i < 5; ++i) {
      const unsigned char c = static_cast<unsigned char>(rest[i]);
      if (is_digit(c)) {
        listing_line = listing_line * 10 + (c - '0');
        digits = true;
      } else if (c != ' ' || digits) {
        return false;
      }
    }
    if (!digits) return false;
    std::size_t i = 6;
    unsigned file_line = 0;
    while (i < rest.size() && i < 11 && is_digit(static_cast<unsigned char>(rest[i])))
      file_line = file_line * 10 + (rest[i++] - '0');
    const std::size_t width = i - 6;
    if (width == 0) return false;
    for (std::size_t pad = width; pad < 4; ++pad)
      if (i >= rest.size() || rest[i++] != ' ') return false;
    if (i >= rest.size() || rest[i++] != ' ') return false;

    ListedLine l;
    l.listing_line = listing_line;
    l.file_line = file_line;
    l.file_name = page_name_;
    std::string_view text = rest.substr(i);
    // The modern rules count a fifth digit of the file line.
    int start = f_.margin + 11 + (f_.modern && width == 5 ? 1 : 0);
    if (f_.brace_graph) {
      if (!graph(text, l, at)) return false;
      start += depth_ + 1 + l.indent;
      open_indent_ = l.indent_capped ? 1 << 20 : l.indent;
    } else {
      // Without the graph the indentation is text.
      const std::size_t first = text.find_first_not_of(' ');
      open_indent_ = static_cast<int>(first == std::string_view::npos ? text.size() : first);
    }
    out_.lines.push_back(std::move(l));
    open_ = static_cast<long>(out_.lines.size()) - 1;
    append_segment(out_.lines.back(), text, start);
    return true;
  }

  // The brace graph of a numbered line: vertical lines for the levels that
  // run through it, corners for those it opens or closes, then the fill up
  // to DEPTH cells and the indentation, a stroke when the depth changes and
  // blanks when not, then one blank. The depths at the start and end of
  // the line follow from the cells, and with them the widening of DEPTH.
  bool graph(std::string_view& text, ListedLine& l, std::size_t at) {
    Cursor c{text};
    const int v = c.count(f_.vline);
    const int t = c.count(f_.tcrnr);
    const int b = t == 0 ? c.count(f_.bcrnr) : 0;
    const int e = v + t;  // with closing corners, the line ends at v
    if (e >= depth_) depth_ = e + 1;
    if (f_.modern && depth_ > modern_graph_room(f_)) depth_ = modern_graph_room(f_);
    const int cells = v + t + b;
    if (f_.modern && cells >= depth_) return fail(at, "a modern brace graph without a cell right of its corners");
    // A full graph may show the innermost levels of a deeper line: the
    // continuation then shows those its end depth keeps.
    open_windowed_ = f_.modern && cells == depth_ - 1;
    const int fill = depth_ > cells ? depth_ - cells : 0;
    int m = 0;
    if (t > 0 || b > 0) {
      m = c.count(f_.hline);
      if (!c.take(" ")) return fail(at, "a brace graph without the blank behind it");
    } else {
      m = c.count(" ") - 1;
      if (m < 0) return fail(at, "a brace graph without the blank behind it");
    }
    if (m < fill) return fail(at, "a brace graph narrower than DEPTH");
    l.indent = m - fill;
    if (f_.modern) {
      // The indentation is drawn as deep as leaves a quarter of the row.
      const int tw = text_width(f_, depth_);
      const int deepest = tw - tw / 4;
      if (l.indent > deepest) return fail(at, "an indentation drawn deeper than three quarters of the row");
      l.indent_capped = l.indent == deepest;
    }
    open_end_depth_ = e;
    text = c.rest();
    return true;
  }

  // A continuation: the margin and eleven blanks (taken by the caller), and
  // with the graph the vertical lines of the depth the line ends at, blanks
  // up to DEPTH cells, and one blank.
  bool continuation(std::string_view text, std::size_t at) {
    if (open_ < 0) return fail(at, "a continuation line with no line to continue");
    int start = f_.margin + 11;
    if (f_.brace_graph) {
      Cursor c{text};
      const int verticals = c.count(f_.vline);
      if (verticals < open_end_depth_ || verticals > (open_windowed_ ? depth_ - 1 : open_end_depth_))
        return fail(at, "a continuation without the vertical lines of its depth");
      for (int i = verticals; i < depth_; ++i)
        if (!c.take(" ")) return fail(at, "a continuation graph narrower than DEPTH");
      if (!c.take(" ")) return fail(at, "a continuation graph without the blank behind it");
      text = c.rest();
      start += depth_ + 1;
    }
    if (f_.modern) {
      // Under the line's own indentation when that leaves half of the row.
      const int indent = 2 * open_indent_ <= text_width(f_, depth_) ? open_indent_ : 0;
      if (text.size() < static_cast<std::size_t>(indent) || !all_blanks(text.substr(0, indent))) {
        // The place of a header listed before, under its "#include" line.
        if (f_.includes) return true;
        return fail(at, "a continuation not under the line's indentation");
      }
      text.remove_prefix(static_cast<std::size_t>(indent));
      start += indent;
    }
    append_segment(out_.lines[static_cast<std::size_t>(open_)], text, start);
    return true;
  }

  // A further row of an announcement: with the graph, the vertical lines of
  // the depth the next line starts at, blanks up to DEPTH and one more.
  bool announcement_row(std::string_view text, std::size_t at) {
    if (f_.brace_graph) {
      Cursor c{text};
      const int v = c.count(f_.vline);
      for (int i = v; i < depth_; ++i)
        if (!c.take(" ")) return fail(at, "an announcement's row with a graph narrower than DEPTH");
      if (!c.take(" ")) return fail(at, "an announcement's row without the blank behind its graph");
      text = c.rest();
    }
    std::string& name = out_.announcements.back();
    name.append(text);
    if (!name.empty() && name.back() == ':') {
      name.pop_back();
      announcing_ = false;
      announced_ = true;
    }
    return true;
  }

  // A keyword cut by the wrap is closed before the line end and opened
  // again behind the continuation's prefix: the pair is no part of the text.
  void append_segment(ListedLine& l, std::string_view text, int start) {
    if (!l.segments.empty() && !f_.bdark.empty() && !f_.edark.empty() &&
        std::string_view(l.text).ends_with(f_.edark) && text.starts_with(f_.bdark)) {
      l.text.resize(l.text.size() - f_.edark.size());
      text.remove_prefix(f_.bdark.size());
    }
    l.segments.push_back({l.text.size(), start});
    l.text.append(text);
  }

  std::string_view in_;
  const ListingFormat& f_;
  int depth_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  long open_ = -1;  // the line that continuation lines belong to
  int open_end_depth_ = 0;
  bool open_windowed_ = false;  // its graph may have left outer levels out
  int open_indent_ = 0;         // its indentation (modern rules)
  bool announcing_ = false;     // an announcement goes on in the next row
  bool announced_ = false;      // the row before was an announcement's last, as far as it shows
  int last_page_ = 0;
  std::string page_name_;
  ListingRead out_;
};

// Matches the encoded text of one listed line against the source text it
// should show, byte by byte, and checks that each physical line holds what
// the page width allows.
class TextMatcher {
 public:
  TextMatcher(const ListedLine& got, std::string_view want, const ListingFormat& f)
      : got_(got), text_(got.text), want_(want), f_(f) {}

  std::string match() {
    std::size_t w = 0;
    for (int i = 0; i < got_.indent; ++i, ++w)
      if (w >= want_.size() || want_[w] != ' ')
        return "the brace graph drew more indentation than the line has";
    // An indentation deeper than the modern graph draws is left out.
    if (got_.indent_capped)
      while (w < want_.size() && want_[w] == ' ') ++w;
    if (f_.modern) row_end_ = modern_row_end(w, room(0));
    bool bold = false;
    bool keyword = false;
    std::string word;
    for (; w < want_.size(); ++w) {
      w_ = w;
      const unsigned char x = static_cast<unsigned char>(want_[w]);
      if (f_.utf8 && x >= 0x80) {
        // No keyword run is open here: a run ends at the first byte that
        // is no letter.
        const Utf8Unit u = utf8_unit(want_, w);
        if (!sync(u.columns)) return why_;
        if (!utf8(u, w)) return why_ + " (source byte " + std::to_string(w) + ")";
        seg_bytes_ += u.columns;
        w += u.bytes - 1;
        continue;
      }
      if (!sync()) return why_;
      if (!unit(x, bold, keyword, word)) return why_ + " (source byte " + std::to_string(w) + ")";
      ++seg_bytes_;
      if (!bold) continue;
      // The end of a bold run may stand at a wrap (with an empty EDARK): the
      // row left must then have been full, or too short for what follows.
      w_ = w + 1;
      if (!sync(next_columns(w + 1))) return why_;
      const bool letter_follows = w + 1 < want_.size() && goes_on(static_cast<unsigned char>(want_[w + 1]));
      if (!letter_follows) {
        if (!take(f_.edark)) return "a bold run not closed by EDARK at source byte " + std::to_string(w);
      } else {
        // A letter goes on with the run, unless it is itself marked: a
        // keyword that follows a marked byte directly opens a run of its own.
        const char next = want_[w + 1];
        if (f_.doublestrike || !f_.highlight || !at(f_.edark, f_.bdark, std::string_view(&next, 1))) continue;
        take(f_.edark);
      }
      if (keyword && !(f_.modern ? is_modern_keyword(word) : is_keyword(word)))
        return "a bold run \"" + word + "\" that is no keyword";
      bold = keyword = false;
    }
    w_ = want_.size();
    if (!sync()) return why_;
    if (p_ != text_.size()) return "more text than the source line holds: [" + shown(text_.substr(p_)) + "]";
    if (seg_ + 1 != got_.segments.size()) return "a continuation line too many";
    if (f_.modern) {
      // The last row holds the rest, and no empty row follows it.
      if (row_end_ != want_.size())
        return "physical line " + std::to_string(seg_ + 1) + " holds the rest where its rule ends it at source byte " +
               std::to_string(row_end_);
      return "";
    }
    if (seg_bytes_ >= room(seg_)) return "a physical line that filled the width but was not wrapped";
    return "";
  }

 private:
  // Whether a byte goes on with a bold run: a letter, or in the modern
  // dialect any character of an identifier.
  bool goes_on(unsigned char c) const { return f_.modern ? is_ident(c) : is_letter(c); }

  // Characters of a physical line: what is left of the width behind its
  // start (at least one, since a byte is printed before the wrap test).
  int room(std::size_t seg) const {
    const int r = f_.width - got_.segments[seg].start_column;
    return r < 1 ? 1 : r;
  }

  // The columns of the unit that begins at source byte w: under UTF-8 a
  // byte from 0x80 on starts a character or a byte shown in hexadecimal.
  int next_columns(std::size_t w) const {
    if (!f_.utf8 || w >= want_.size() || static_cast<unsigned char>(want_[w]) < 0x80) return 1;
    return utf8_unit(want_, w).columns;
  }

  // Moves to the next physical line when the read position reaches it; the
  // one left must have been filled, or (under UTF-8) have held text and
  // had too little room left for the next unit, of `next` columns.
  bool sync(int next = 1) {
    while (seg_ + 1 < got_.segments.size() && p_ == got_.segments[seg_ + 1].offset) {
      if (f_.modern) {
        if (w_ != row_end_) {
          why_ = "physical line " + std::to_string(seg_ + 1) + " ends at source byte " + std::to_string(w_) +
                 " where its rule ends it at " + std::to_string(row_end_);
          return false;
        }
        ++seg_;
        seg_bytes_ = 0;
        row_end_ = modern_row_end(w_, room(seg_));
        continue;
      }
      const bool pushed_on = f_.utf8 && seg_bytes_ > 0 && seg_bytes_ + next > room(seg_);
      if (seg_bytes_ != room(seg_) && !pushed_on) {
        why_ = "physical line " + std::to_string(seg_ + 1) + " holds " + std::to_string(seg_bytes_) +
               " characters where " + std::to_string(room(seg_)) + " fit";
        return false;
      }
      ++seg_;
      seg_bytes_ = 0;
    }
    return true;
  }

  // The modern rule's end of a row that begins at source byte from with
  // room columns: the rest when it fits; else behind the last unit that
  // fits (one at least), or behind the last blank, or punctuation mark not
  // followed by another, that ends in the row's last quarter, unless a
  // character of no columns follows it.
  std::size_t modern_row_end(std::size_t from, int room) const {
    const auto punctuation = [](unsigned char c) {
      return c > ' ' && c < 0x7f && !is_ident(c);
    };
    int columns = 0;
    std::size_t i = from;
    std::size_t word_end = 0;
    while (i < want_.size()) {
      std::size_t bytes = 1;
      int width = 1;
      if (f_.utf8 && static_cast<unsigned char>(want_[i]) >= 0x80) {
        const Utf8Unit u = utf8_unit(want_, i);
        bytes = u.bytes;
        width = u.columns;
      }
      if (columns + width > room && i > from) break;
      i += bytes;
      columns += width;
      if (i < want_.size() && columns >= room - room / 4) {
        const unsigned char prev = static_cast<unsigned char>(want_[i - 1]);
        const unsigned char next = static_cast<unsigned char>(want_[i]);
        const bool mark_follows = f_.utf8 && next >= 0x80 && utf8_unit(want_, i).columns == 0;
        if ((prev == ' ' || (punctuation(prev) && !punctuation(next))) && !mark_follows) word_end = i;
      }
    }
    if (i >= want_.size()) return want_.size();
    return word_end > from ? word_end : i;
  }

  // Whether the text at the read position begins with a, then b, then c.
  bool at(std::string_view a, std::string_view b = {}, std::string_view c = {}) const {
    const std::string_view r = text_.substr(p_);
    return r.starts_with(a) && r.substr(a.size()).starts_with(b) &&
           r.substr(a.size() + b.size()).starts_with(c);
  }
  bool take(std::string_view t) {
    if (!at(t)) return false;
    p_ += t.size();
    return true;
  }
  bool take_overstrike(unsigned char c) {
    const char s[3] = {static_cast<char>(c), '\b', static_cast<char>(c)};
    return take(std::string_view(s, 3));
  }
  bool expect(bool ok, const char* what) {
    if (!ok) why_ = std::string(what) + " expected at [" + shown(text_.substr(p_)) + "]";
    return ok;
  }

  // A unit of UTF-8 text (see utf8_unit) at source byte w.
  bool utf8(const Utf8Unit& u, std::size_t w) {
    if (!u.hex) return expect(take(want_.substr(w, u.bytes)), "the character itself");
    constexpr char kDigits[] = "0123456789abcdef";
    const unsigned char b = static_cast<unsigned char>(want_[w]);
    const char digits[2] = {kDigits[b >> 4], kDigits[b & 15]};
    return expect(take(f_.bcntl) && take(std::string_view(digits, 2)) && take(f_.ecntl),
                  "a byte of no character in hexadecimal");
  }

  // One source byte as the renderer writes it.
  bool unit(unsigned char x, bool& bold, bool& keyword, std::string& word) {
    if (x < 32) {
      const char shown_as = static_cast<char>(x + 64);
      return expect(take(f_.bcntl) && take(std::string_view(&shown_as, 1)) && take(f_.ecntl),
                    "a visible control character");
    }
    if (x >= 0xC1 && !f_.utf8) {
      // A byte that carries the keyword mark prints as its low seven bits, bold.
      const unsigned char c = x & 0x7f;
      const char cc = static_cast<char>(c);
      bold = true;
      keyword = false;
      return expect(f_.doublestrike ? take_overstrike(c) : take(f_.bdark) && take(std::string_view(&cc, 1)),
                    "a bold character");
    }
    const char xc = static_cast<char>(x);
    const std::string_view plain(&xc, 1);
    if (bold && goes_on(x)) {
      if (keyword) word += f_.modern ? xc : lower(xc);
      return expect(f_.doublestrike ? take_overstrike(x) : take(plain), "a letter of a bold run");
    }
    if (is_letter(x) || (f_.modern && x == '_')) {
      if (f_.highlight) {
        // A marked letter: the first letter of a keyword.
        const bool marked =
            f_.doublestrike ? take_overstrike(x) : at(f_.bdark, plain) && take(f_.bdark) && take(plain);
        if (marked) {
          bold = keyword = true;
          word.assign(1, f_.modern ? xc : lower(xc));
          return true;
        }
      }
    }
    return expect(take(plain), "the character itself");
  }

  const ListedLine& got_;
  std::string_view text_;
  std::string_view want_;
  const ListingFormat& f_;
  std::size_t p_ = 0;
  std::size_t seg_ = 0;
  int seg_bytes_ = 0;
  std::string why_;
  std::size_t w_ = 0;        // the source byte the walk stands at
  std::size_t row_end_ = 0;  // modern: where the current row's rule ends it
};

std::string describe(std::size_t index, const ExpectedLine& e) {
  return "line " + std::to_string(index + 1) + " of the listing (" + e.file_name + " " +
         std::to_string(e.listing_line) + "/" + std::to_string(e.file_line) + " [" + shown(e.text) + "])";
}

}  // namespace

ListingRead read_listing(std::string_view listing, const ListingFormat& format) {
  return Reader(listing, format).read();
}

// Where a piece that the reader cut at `end` (before the end of its line)
// ends under UTF-8: before the last character begun in it when the text
// after the cut completes that character (by libutf8proc's decoder), so that
// no piece parts a character.
std::size_t utf8_cut(std::string_view text, std::size_t start, std::size_t end) {
  for (std::size_t back = 1; back <= 3 && end - back > start; ++back) {
    const unsigned char c = static_cast<unsigned char>(text[end - back]);
    if ((c & 0xC0) == 0x80) continue;
    if (c < 0xC0) return end;  // ASCII: the piece ends after a whole character
    utf8proc_int32_t cp = 0;
    const utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + end - back),
                                                static_cast<utf8proc_ssize_t>(text.size() - (end - back)), &cp);
    return n > static_cast<utf8proc_ssize_t>(back) ? end - back : end;
  }
  return end;
}

std::vector<std::string> source_pieces(std::string_view content, bool whole_lines, bool utf8,
                                       std::size_t long_line) {
  // A CR directly before a LF is no part of the text.
  std::string folded;
  folded.reserve(content.size());
  for (std::size_t i = 0; i < content.size(); ++i)
    if (!(content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n')) folded += content[i];

  std::vector<std::string> pieces;
  const std::string_view text(folded);
  std::size_t i = 0;
  if (whole_lines) {
    // A line is one line up to long_line characters; a longer one goes on
    // in pieces of that many, and its line feed ends the last of them.
    while (i < text.size()) {
      const std::size_t lf = text.find('\n', i);
      const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
      do {
        std::size_t take = end - i < long_line ? end - i : long_line;
        if (utf8 && i + take < end) take = utf8_cut(text, i, i + take) - i;
        pieces.emplace_back(text.substr(i, take));
        i += take;
      } while (i < end);
      i = end + 1;
    }
    return pieces;
  }
  constexpr std::size_t kPiece = 197;
  while (i < text.size()) {
    // A read takes at most 197 characters, the line feed among them when it
    // is one of them: a line of 197 characters leaves its line feed to an
    // empty piece of its own.
    const std::size_t window = text.size() - i < kPiece ? text.size() - i : kPiece;
    const std::size_t lf = text.substr(i, window).find('\n');
    if (lf == std::string_view::npos) {
      // Under UTF-8 a full piece ends before a character it would part.
      const std::size_t take = utf8 && window == kPiece ? utf8_cut(text, i, i + window) - i : window;
      pieces.emplace_back(text.substr(i, take));
      i += take;
    } else {
      pieces.emplace_back(text.substr(i, lf));
      i += lf + 1;
    }
  }
  return pieces;
}

std::string expand_tabs_like_listing(std::string_view piece, int tabstops, bool utf8) {
  std::string out;
  out.reserve(piece.size());
  int p = 1;  // the position in the tab cycle, 1..tabstops
  const auto advance = [&] { p = p % tabstops + 1; };
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const char c = piece[i];
    if (c == '\t') {
      do {
        out += ' ';
        advance();
      } while (p != 1);
    } else if (utf8 && static_cast<unsigned char>(c) >= 0x80) {
      // A unit of UTF-8 text moves on by its columns.
      const Utf8Unit u = utf8_unit(piece, i);
      out.append(piece.substr(i, u.bytes));
      for (int k = 0; k < u.columns; ++k) advance();
      i += u.bytes - 1;
    } else {
      out += c;
      advance();
    }
  }
  return out;
}

void append_expected(std::vector<ExpectedLine>& into, std::string_view content, const std::string& shown_name,
                     int tabstops, bool utf8, bool whole_lines, std::size_t long_line) {
  unsigned n = 0;
  for (const std::string& piece : source_pieces(content, whole_lines, utf8, long_line)) {
    ++n;
    // Both numbers are 16-bit counts: line 65536 prints as 0.
    into.push_back({n & 0xFFFFu, n & 0xFFFFu, shown_name, expand_tabs_like_listing(piece, tabstops, utf8)});
  }
}

std::string compare_listing(const ListingRead& read, const std::vector<ExpectedLine>& expected,
                            const ListingFormat& format) {
  if (!read.error.empty())
    return "the listing is malformed after " + std::to_string(read.lines.size()) + " lines: " + read.error;
  const std::size_t common = read.lines.size() < expected.size() ? read.lines.size() : expected.size();
  for (std::size_t i = 0; i < common; ++i) {
    const ListedLine& g = read.lines[i];
    const ExpectedLine& e = expected[i];
    if (g.listing_line != e.listing_line || g.file_line != e.file_line)
      return describe(i, e) + " is numbered " + std::to_string(g.listing_line) + "/" +
             std::to_string(g.file_line);
    if (g.file_name != e.file_name) return describe(i, e) + " stands on a page of " + g.file_name;
    const std::string why = TextMatcher(g, e.text, format).match();
    if (!why.empty()) return describe(i, e) + ": " + why + "; listed as [" + shown(g.text) + "]";
  }
  if (read.lines.size() < expected.size()) return describe(common, expected[common]) + " is missing";
  if (read.lines.size() > expected.size())
    return "an extra line " + std::to_string(read.lines[common].listing_line) + "/" +
           std::to_string(read.lines[common].file_line) + " [" + shown(read.lines[common].text) + "]";
  return "";
}

std::string check_nothing_lost(std::string_view listing, const ListingFormat& format,
                               const std::vector<ExpectedLine>& expected) {
  return compare_listing(read_listing(listing, format), expected, format);
}

namespace {

// One line of the program's reading: a word that runs to the end of the
// line ends there.
bool line_may_hold_directive(std::string_view line, std::string_view name) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '.') continue;
    std::size_t j = i + 1;
    while (j < line.size() && is_letter(static_cast<unsigned char>(line[j]))) ++j;
    const std::size_t n = j - i - 1;
    if (n == 0 || n > name.size()) continue;
    bool prefix = true;
    for (std::size_t k = 0; k < n && prefix; ++k) prefix = lower(line[i + 1 + k]) == name[k];
    if (prefix) return true;
  }
  return false;
}

}  // namespace

bool valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
  std::size_t i = 0;
  while (i < s.size()) {
    utf8proc_int32_t cp;
    const utf8proc_ssize_t n = utf8proc_iterate(p + i, static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
    if (n <= 0) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

bool may_hold_directive(std::string_view content, std::string_view name) {
  // The program looks for directives in the pieces it reads, so a long line
  // cut after ".n" holds ".nolist" although the whole line does not.
  for (const std::string& piece : source_pieces(content))
    if (line_may_hold_directive(piece, name)) return true;
  return false;
}
