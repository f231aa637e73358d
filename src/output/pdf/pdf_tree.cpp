#include "output/pdf/pdf_tree.h"

#include "output/pdf/pdf_writer.h"

PdfTree::PdfTree(PdfWriter& writer, Kind kind) : w_(writer), kind_(kind) {}

std::uint32_t PdfTree::next_leaf() {
  make_room(0);
  return levels_[0].id;
}

void PdfTree::add_page(std::uint32_t page_id) {
  make_room(0);
  append(0, std::to_string(page_id) + " 0 R", 1, {}, {});
}

void PdfTree::add_number(std::int64_t key, std::string_view value) { add_pair(std::to_string(key), value); }

void PdfTree::add_name(std::string_view key, std::string_view value) { add_pair(key, value); }

void PdfTree::add_pair(std::string_view key, std::string_view value) {
  make_room(0);
  std::string item(key);
  item += ' ';
  item += value;
  append(0, item, 0, key, key);
}

void PdfTree::make_room(std::size_t i) {
  if (levels_.size() <= i) levels_.resize(i + 1);
  if (levels_[i].n == kFanOut) close(i);
  if (levels_[i].id == 0) levels_[i].id = w_.reserve();
}

void PdfTree::close(std::size_t i) {
  make_room(i + 1);
  const Node node = std::move(levels_[i]);
  levels_[i] = Node{};
  std::string body;
  if (kind_ == Kind::kPages) {
    body = "<< /Type /Pages /Parent " + std::to_string(levels_[i + 1].id) + " 0 R /Kids [" + node.items +
           "] /Count " + std::to_string(node.pages) + " >>";
  } else {
    body = "<< /Limits [" + node.first + ' ' + node.last + "] " + (i > 0 ? "/Kids [" : leaf_key()) + node.items +
           "] >>";
  }
  w_.object(node.id, body);
  append(i + 1, std::to_string(node.id) + " 0 R", node.pages, node.first, node.last);
}

void PdfTree::append(std::size_t i, std::string_view item, std::uint64_t pages, std::string_view first,
                     std::string_view last) {
  Node& node = levels_[i];
  if (node.n == 0) {
    node.first.assign(first);
  } else {
    node.items += ' ';
  }
  node.items += item;
  node.last.assign(last);
  node.pages += pages;
  ++node.n;
}

std::uint32_t PdfTree::finish(std::string_view root_entries) {
  if (levels_.empty() || levels_[0].n == 0) return 0;
  // Closing a level may fill the one above and so add a level: the bound
  // is read afresh each time.
  for (std::size_t i = 0; i + 1 < levels_.size(); ++i)
    if (levels_[i].n > 0) close(i);
  const Node& root = levels_.back();
  std::string body;
  if (kind_ == Kind::kPages) {
    body = "<< /Type /Pages /Kids [" + root.items + "] /Count " + std::to_string(root.pages);
    body += root_entries;
    body += " >>";
  } else {
    body = std::string("<< ") + (levels_.size() == 1 ? leaf_key() : "/Kids [") + root.items + "]";
    body += root_entries;
    body += " >>";
  }
  w_.object(root.id, body);
  const std::uint32_t id = root.id;
  levels_.clear();
  return id;
}
