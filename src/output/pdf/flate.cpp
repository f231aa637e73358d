#include "output/pdf/flate.h"

#include <zlib.h>

namespace {

// zlib's default level (6): on a listing's pages level 9 saves 1% at no
// cost, but on a page of thousands of graph strokes it takes three times
// as long; level 3 is a little faster and 10% larger.
constexpr int kLevel = 6;

}  // namespace

bool deflate_append(std::string_view data, std::string& out) {
  const std::size_t start = out.size();
  uLongf bound = compressBound(static_cast<uLong>(data.size()));
  out.resize(start + bound);
  const int rc = compress2(reinterpret_cast<Bytef*>(out.data() + start), &bound,
                           reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), kLevel);
  if (rc != Z_OK) {
    out.resize(start);
    return false;
  }
  out.resize(start + bound);
  return true;
}

struct Deflater::State {
  z_stream z{};
};

Deflater::Deflater() : state_(std::make_unique<State>()) {
  ok_ = deflateInit(&state_->z, kLevel) == Z_OK;
}

Deflater::~Deflater() {
  if (ok_) deflateEnd(&state_->z);
}

std::string_view Deflater::compress(std::string_view data) {
  if (!ok_) return {};
  z_stream& z = state_->z;
  if (deflateReset(&z) != Z_OK) {
    ok_ = false;
    return {};
  }
  // deflateBound is what one call with Z_FINISH can need at most.
  const std::size_t bound = deflateBound(&z, static_cast<uLong>(data.size()));
  if (bound > capacity_) {
    out_ = std::make_unique_for_overwrite<unsigned char[]>(bound);
    capacity_ = bound;
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out_.get();
  z.avail_out = static_cast<uInt>(capacity_);
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
    ok_ = false;
    return {};
  }
  return {reinterpret_cast<const char*>(out_.get()), capacity_ - z.avail_out};
}
