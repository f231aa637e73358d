// Where a row of listing text ends: how much of a text fits in the columns
// left on a row, and (under the modern dialect) where a wrap reads well.
#pragma once

// The end, as a byte index, of the row that begins at text[from] (of a text
// of len bytes) when `room` columns are left on it. Columns are counted as
// the renderer shows the text under the encoding (a TextEncoding): a byte
// one column under BYTES; under UTF-8 a character its terminal columns (a
// character of none stays with the one before it) and a byte of no
// character two. Gives len when the rest fits; otherwise the place behind
// the last unit that fits, and a row always takes one unit, however
// narrow. With at_word_ends (the modern dialect) the row ends instead
// behind the last blank, or the last punctuation mark not followed by
// another, that ends in the last quarter of the room, when there is one:
// an identifier or a number is then not cut in two.
int row_end(const unsigned char* text, int from, int len, int room, int encoding, bool at_word_ends);
