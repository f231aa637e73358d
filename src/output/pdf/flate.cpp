#include "output/pdf/flate.h"

#include <zlib.h>

bool deflate_append(std::string_view data, std::string& out) {
  const std::size_t start = out.size();
  // zlib's default level (6): on a listing's pages level 9 saves 1% at no
  // cost, but on a page of thousands of graph strokes it takes three times
  // as long; level 3 is a little faster and 10% larger.
  uLongf bound = compressBound(static_cast<uLong>(data.size()));
  out.resize(start + bound);
  const int rc = compress2(reinterpret_cast<Bytef*>(out.data() + start), &bound,
                           reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 6);
  if (rc != Z_OK) {
    out.resize(start);
    return false;
  }
  out.resize(start + bound);
  return true;
}
