// A balanced tree of a PDF document written in pieces as its items come:
// the page tree (pages under /Pages nodes), a number tree (key and value
// pairs under /Nums, /Kids and /Limits, as /PageLabels is) or a name tree
// (the same with string keys under /Names, as named destinations are). Only the node
// being filled at each level is held; a node is written once it is full and
// a later item needs room, so memory stays that of a few nodes whatever the
// number of items, and a tree of at most kFanOut items is a single node.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PdfWriter;

// Invariants: levels_[0] is the open leaf, levels_[i + 1] the open node
// above levels_[i]; a node's number is reserved when it opens (id 0: none
// open at that level yet); every level below the top holds at least one
// item once an item has been added; items are added in rising key order.
class PdfTree {
 public:
  enum class Kind { kPages, kNumbers, kNames };
  // Items per node: a viewer finds any of a million pages four nodes down.
  static constexpr std::size_t kFanOut = 64;

  PdfTree(PdfWriter& writer, Kind kind);

  // The number of the node that the next item joins, reserved when it
  // opens: a page names it as its /Parent before it is added.
  std::uint32_t next_leaf();
  // A page, written under next_leaf() (the page tree).
  void add_page(std::uint32_t page_id);
  // A key and its value (a number tree); keys rise from call to call.
  void add_number(std::int64_t key, std::string_view value);
  // A key, as a PDF string ("(name)"), and its value (a name tree); keys
  // rise in byte order from call to call.
  void add_name(std::string_view key, std::string_view value);

  // Writes the open nodes, the top one as the root with root_entries (for
  // the page tree: the attributes every page inherits) and gives the
  // root's number; 0 when nothing was added (then nothing is written).
  std::uint32_t finish(std::string_view root_entries = {});

 private:
  struct Node {
    std::uint32_t id = 0;
    std::string items;
    std::size_t n = 0;
    std::uint64_t pages = 0;    // the page tree: the pages below
    std::string first, last;    // a number or name tree: the keys below
  };
  // Makes room at level i: writes its node when full (opening the node
  // above to hold it) and opens a fresh one.
  void make_room(std::size_t i);
  // Writes level i's node under the node of level i + 1.
  void close(std::size_t i);
  void append(std::size_t i, std::string_view item, std::uint64_t pages, std::string_view first,
              std::string_view last);
  void add_pair(std::string_view key, std::string_view value);
  // The key of a leaf's items: "/Nums [" or "/Names [".
  const char* leaf_key() const { return kind_ == Kind::kNames ? "/Names [" : "/Nums ["; }

  PdfWriter& w_;
  Kind kind_;
  std::vector<Node> levels_;
};
