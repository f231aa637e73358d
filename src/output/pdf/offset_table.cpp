#include "output/pdf/offset_table.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBlockBytes = OffsetTable::kBlockEntries * sizeof(std::uint64_t);

// Writes (or reads) the whole of n bytes at offset; false when the file
// would not take (or give) them.
bool transfer(int fd, void* data, std::size_t n, off_t offset, bool write) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t done = write ? pwrite(fd, p, n, offset) : pread(fd, p, n, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    p += done;
    n -= static_cast<std::size_t>(done);
    offset += done;
  }
  return true;
}

// An unnamed file of our own: made under TMPDIR (else /tmp) and unlinked at
// once, so that it goes with the process whatever happens. -1 when none
// can be made.
int unnamed_file() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") + "/tarvo-offsets-XXXXXX";
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) unlink(path.c_str());
  return fd;
}

}  // namespace

OffsetTable::OffsetTable(std::size_t resident_blocks) : resident_limit_(resident_blocks < 1 ? 1 : resident_blocks) {}

OffsetTable::~OffsetTable() {
  if (fd_ >= 0) close(fd_);
}

std::uint32_t OffsetTable::add() {
  const std::uint32_t index = size_++;
  if (index % kBlockEntries == 0) {
    if (blocks_.size() - first_resident_ >= resident_limit_) evict_oldest();
    blocks_.push_back(std::make_unique<std::uint64_t[]>(kBlockEntries));
  }
  return index;
}

void OffsetTable::evict_oldest() {
  if (no_file_ || failed_) return;
  if (fd_ < 0) {
    fd_ = unnamed_file();
    if (fd_ < 0) {
      // Without a file the table stays whole in memory: a larger run, but
      // the same document.
      no_file_ = true;
      return;
    }
  }
  const std::size_t b = first_resident_;
  if (!transfer(fd_, blocks_[b].get(), kBlockBytes, static_cast<off_t>(b * kBlockBytes), true)) failed_ = true;
  blocks_[b].reset();
  ++first_resident_;
}

void OffsetTable::set(std::uint32_t index, std::uint64_t value) {
  const std::size_t b = index / kBlockEntries;
  const std::size_t i = index % kBlockEntries;
  if (blocks_[b]) {
    blocks_[b][i] = value;
    return;
  }
  // An object numbered long ago and written now: its entry is mended in
  // the file.
  if (!failed_ && !transfer(fd_, &value, sizeof value, static_cast<off_t>(b * kBlockBytes + i * sizeof value), true))
    failed_ = true;
}

bool OffsetTable::for_each(const std::function<void(std::uint64_t)>& visit) {
  if (failed_) return false;
  std::unique_ptr<std::uint64_t[]> back;
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const std::uint64_t* block = blocks_[b].get();
    if (block == nullptr) {
      if (!back) back = std::make_unique<std::uint64_t[]>(kBlockEntries);
      if (!transfer(fd_, back.get(), kBlockBytes, static_cast<off_t>(b * kBlockBytes), false)) {
        failed_ = true;
        return false;
      }
      block = back.get();
    }
    const std::size_t n = b + 1 < blocks_.size() ? kBlockEntries : size_ - b * kBlockEntries;
    for (std::size_t i = 0; i < n; ++i) visit(block[i]);
  }
  return true;
}
