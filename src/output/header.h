// The texts of the page header: the header line composed once per listing,
// and the title, subtitle and author stacks that directives and the
// cross-reference listing push onto, already centred or right-justified.
#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"
#include "run/state.h"

struct Run;

// The text, its leading space characters skipped, centred in width columns
// (the blanks before it rounded down); a text of width or more is kept whole.
// Its columns are counted under the encoding (a TextEncoding).
std::string center_text(std::string_view text, int width, int encoding = kEncodingBytes);
// The same, right-aligned in width columns.
std::string right_justify(std::string_view text, int width, int encoding = kEncodingBytes);

// Composes header_format from file_name, date_text, WIDTH and MARGIN.
void compose_header(Run& run);

// Interprets a directive text and pushes it onto (or pops) the stack:
// "<" pops, "0" pushes an empty text, ">" right-justifies, "|" centres,
// anything else is pushed as it is. The text is trimmed, cut at "*/" and
// cut to width columns first (under UTF-8 never inside a character).
void push_text(TextStack& stack, std::string_view text, int width, int encoding = kEncodingBytes);

// The same as push_text(stack, "<", ...) followed by push_text(stack, text,
// width): the top text (if any) gives way to the text, its storage reused.
void replace_top_text(TextStack& stack, std::string_view text, int width);

// The top text of a stack, "" for an empty stack.
const std::string& stack_top(const TextStack& stack);
