// Names and words from files and the command line, as they may be shown on
// a terminal or a printer: a control byte in a name (an escape sequence
// that sets a window title or clears the screen) must not reach the device
// as a control. Control bytes are shown in caret notation, the way
// terminals echo them, each shown byte taking one column:
//
//   0x00..0x1F  ^@ .. ^_   (ESC is ^[)
//   0x7F        ^?
//   C1 controls M-^@ .. M-^_: a byte 0x80..0x9F that is no part of a UTF-8
//               sequence, and the UTF-8 form of U+0080..U+009F (C2 80..C2 9F)
//   bidirectional controls (U+202A..U+202E, U+2066..U+2069, which reorder
//               what a reader sees): <U+202E>, the code point in hexadecimal
//
// Everything else passes as it is, UTF-8 names included.
#pragma once

#include <string>
#include <string_view>

// True when text holds a byte that visible_text would change.
bool needs_visible(std::string_view text);

// The text with its control bytes shown as above.
std::string visible_text(std::string_view text);
