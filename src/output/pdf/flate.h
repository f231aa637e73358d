// Flate compression of a PDF stream's bytes (zlib's format, which the
// /FlateDecode filter reads).
#pragma once

#include <string>
#include <string_view>

// Appends the compressed form of data to out. Gives false (and leaves out
// as it was) only when zlib fails, which for in-memory data means it could
// not allocate its state.
bool deflate_append(std::string_view data, std::string& out);
