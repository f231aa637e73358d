// The byte offsets of a document's objects, held until the trailer's
// cross-reference table lists them. A document of any length keeps at most
// a fixed number of blocks of them in memory: the older blocks go to an
// unnamed temporary file (under TMPDIR, else /tmp) and come back, in order,
// when the table is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Invariants: entry i lives in block i / kBlockEntries; a block is either
// resident (blocks_[b] holds it) or, once evicted, only in the file at
// b * kBlockEntries entries; blocks are made in order and leave in the same
// order, so the resident ones are those from first_resident_ on; once the
// file fails, failed() stays true.
class OffsetTable {
 public:
  static constexpr std::size_t kBlockEntries = 8192;

  // Keeps at most resident_blocks blocks in memory (at least one) before
  // older ones move to the file.
  explicit OffsetTable(std::size_t resident_blocks = 64);
  ~OffsetTable();
  OffsetTable(const OffsetTable&) = delete;
  OffsetTable& operator=(const OffsetTable&) = delete;

  // A new entry, holding 0; gives its index (0, 1, 2 ...).
  std::uint32_t add();
  std::uint32_t size() const { return size_; }
  // Sets entry index (which add() gave) to value.
  void set(std::uint32_t index, std::uint64_t value);
  // Calls visit with each entry's value, in order. Gives false when the
  // file has failed or fails to give a block back (the visits stop there).
  bool for_each(const std::function<void(std::uint64_t)>& visit);

  // Whether any block has left memory (for the tests).
  bool spilled() const { return fd_ >= 0; }
  bool failed() const { return failed_; }

 private:
  void evict_oldest();

  std::size_t resident_limit_;
  std::uint32_t size_ = 0;
  std::vector<std::unique_ptr<std::uint64_t[]>> blocks_;
  std::size_t first_resident_ = 0;
  int fd_ = -1;
  bool no_file_ = false;  // the file could not be made: every block stays
  bool failed_ = false;
};
