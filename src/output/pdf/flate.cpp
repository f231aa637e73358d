#include "output/pdf/flate.h"

#include <zlib.h>

bool deflate_append(std::string_view data, std::string& out) {
  const std::size_t start = out.size();
  // Level 6 is zlib's default: pages of a listing compress to a fifth of
  // their size; higher levels save a few per cent at twice the time.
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
