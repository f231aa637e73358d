#include "output/pdf/flate.h"

#include <zlib.h>

bool deflate_append(std::string_view data, std::string& out) {
  const std::size_t start = out.size();
  // Level 3: a listing's pages come out a tenth larger than at zlib's
  // default (6), in 60% of the time; the compressor is most of the cost of
  // a page.
  uLongf bound = compressBound(static_cast<uLong>(data.size()));
  out.resize(start + bound);
  const int rc = compress2(reinterpret_cast<Bytef*>(out.data() + start), &bound,
                           reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 3);
  if (rc != Z_OK) {
    out.resize(start);
    return false;
  }
  out.resize(start + bound);
  return true;
}
