// Following C text through a file: the depth of { } blocks, of /* */
// comments (which nest), and whether a string or character constant on the
// current line was left open. Apparent mismatches are warned about and
// repaired at the end of each line.
#pragma once

#include <cstdint>

struct Run;
struct SourceLine;

// The three counters of a scan. Each keeps the 16-bit width of the
// tracker: a depth wraps like the 16-bit count it has always been.
struct LexCounters {
  std::int16_t brace = 0;
  std::int16_t comment = 0;
  std::int16_t quotes = 0;
};

// Scans text[0..len) and updates the counters in place. No other effect.
void lex_scan(const char* text, int len, LexCounters& c);

// Takes the line-start snapshots, scans the whole line into brace_depth and
// comment_depth, then warns about and repairs an extra */, an extra } and an
// open quote, in that order.
void update_lexical_state(Run& run, const SourceLine& line);

// The counters just before text[position], scanned from the line-start
// snapshots and a quote count of 0.
LexCounters lexical_state_at(const Run& run, const char* text, int position);

// The same answers for every position of a line from one scan: build once,
// then ask by index. Built from the line-start snapshots in force; the text
// must stay as it was while the map is asked (a line longer than kCapacity,
// which no line buffer holds, is answered beyond it by rescanning the text).
class LineLexMap {
 public:
  static constexpr int kCapacity = 2048;

  void build(const Run& run, const char* text, int len);
  // The counters just before text[position]; position is held to 0..len.
  LexCounters at(int position) const;

 private:
  // Plain counters, left unset until build: a map is made per line, and
  // only the positions of the line are ever written and read.
  struct State {
    std::int16_t brace, comment, quotes, unused;  // 8 bytes: runs fill fast
  };
  State states_[kCapacity + 1];
  const char* text_ = nullptr;
  LexCounters start_;
  int len_ = 0;
};

// Yes for a '#' at comment depth 0 outside strings, or a '.' at comment
// depth exactly 1; no for anything else.
bool is_directive_start(const Run& run, const char* text, int position);
// The same test for a character and the counters just before it.
bool is_directive_start(char ch, const LexCounters& before);
