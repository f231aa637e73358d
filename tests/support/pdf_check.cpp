#include "support/pdf_check.h"

#include <zlib.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// One value of PDF syntax.
struct Value {
  enum Kind { kNull, kBool, kNumber, kName, kString, kArray, kDict, kRef, kOperator } kind = kNull;
  double number = 0;
  std::string text;  // a name (without its '/'), a string's bytes, an operator
  std::vector<Value> items;  // an array's items; a dictionary's values
  std::vector<std::string> keys;  // a dictionary's keys, one for each item
  std::uint32_t ref = 0;

  const Value* get(std::string_view key) const {
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) return &items[i];
    return nullptr;
  }
};

bool is_white(unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0; }
bool is_delimiter(unsigned char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}

// Reads values from s, from a place; a fault leaves why in error.
class Reader {
 public:
  Reader(std::string_view s, std::size_t at) : s_(s), at_(at) {}
  std::size_t at() const { return at_; }
  void seek(std::size_t at) { at_ = at; }
  std::string error;

  void skip() {
    while (at_ < s_.size()) {
      const unsigned char c = static_cast<unsigned char>(s_[at_]);
      if (is_white(c)) {
        ++at_;
      } else if (c == '%') {
        while (at_ < s_.size() && s_[at_] != '\n' && s_[at_] != '\r') ++at_;
      } else {
        break;
      }
    }
  }

  // A bare word (a keyword or a number) at the place, without moving.
  std::string_view peek_word() {
    skip();
    std::size_t e = at_;
    while (e < s_.size() && !is_white(static_cast<unsigned char>(s_[e])) &&
           !is_delimiter(static_cast<unsigned char>(s_[e])))
      ++e;
    return s_.substr(at_, e - at_);
  }

  bool expect_word(std::string_view w) {
    if (peek_word() != w) {
      fail("expected " + std::string(w));
      return false;
    }
    at_ += w.size();
    return true;
  }

  // A value; operators are taken as values of their own kind (content
  // streams), and "n g R" as a reference where allow_refs.
  bool value(Value& v, bool allow_refs, int depth = 0) {
    if (depth > 64) return fail("values nested too deep");
    skip();
    if (at_ >= s_.size()) return fail("end of data inside a value");
    const char c = s_[at_];
    v = Value{};
    if (c == '/') {
      ++at_;
      v.kind = Value::kName;
      while (at_ < s_.size() && !is_white(static_cast<unsigned char>(s_[at_])) &&
             !is_delimiter(static_cast<unsigned char>(s_[at_])))
        v.text += s_[at_++];
      return true;
    }
    if (c == '(') return literal(v);
    if (c == '<' && at_ + 1 < s_.size() && s_[at_ + 1] == '<') {
      at_ += 2;
      v.kind = Value::kDict;
      for (;;) {
        skip();
        if (at_ + 1 < s_.size() && s_[at_] == '>' && s_[at_ + 1] == '>') {
          at_ += 2;
          return true;
        }
        Value key;
        if (!value(key, allow_refs, depth + 1)) return false;
        if (key.kind != Value::kName) return fail("a dictionary key that is not a name");
        Value item;
        if (!value(item, allow_refs, depth + 1)) return false;
        v.keys.push_back(key.text);
        v.items.push_back(std::move(item));
      }
    }
    if (c == '<') {
      ++at_;
      v.kind = Value::kString;
      std::string hex;
      while (at_ < s_.size() && s_[at_] != '>') {
        if (!is_white(static_cast<unsigned char>(s_[at_]))) {
          if (!std::isxdigit(static_cast<unsigned char>(s_[at_]))) return fail("a hex string with a non-hex byte");
          hex += s_[at_];
        }
        ++at_;
      }
      if (at_ >= s_.size()) return fail("an unclosed hex string");
      ++at_;
      if (hex.size() % 2) hex += '0';
      for (std::size_t i = 0; i < hex.size(); i += 2)
        v.text += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
      return true;
    }
    if (c == '[') {
      ++at_;
      v.kind = Value::kArray;
      for (;;) {
        skip();
        if (at_ < s_.size() && s_[at_] == ']') {
          ++at_;
          return true;
        }
        Value item;
        if (!value(item, allow_refs, depth + 1)) return false;
        if (item.kind == Value::kOperator) return fail("an operator inside an array: " + item.text);
        v.items.push_back(std::move(item));
      }
    }
    if (c == ')' || c == '>' || c == ']' || c == '{' || c == '}') return fail(std::string("a stray '") + c + "'");
    const std::string_view w = peek_word();
    if (w.empty()) return fail("an empty word");
    char* end = nullptr;
    const std::string word(w);
    const double n = std::strtod(word.c_str(), &end);
    if (end == word.c_str() + word.size() && (std::isdigit(static_cast<unsigned char>(word.back())) || word.back() == '.')) {
      at_ += w.size();
      v.kind = Value::kNumber;
      v.number = n;
      if (allow_refs && word.find_first_not_of("0123456789") == std::string::npos) {
        // "n g R"
        const std::size_t keep = at_;
        const std::string_view g = peek_word();
        if (!g.empty() && g.find_first_not_of("0123456789") == std::string_view::npos) {
          at_ += g.size();
          if (peek_word() == "R") {
            at_ += 1;
            v.kind = Value::kRef;
            v.ref = static_cast<std::uint32_t>(n);
            return true;
          }
        }
        at_ = keep;
      }
      return true;
    }
    at_ += w.size();
    if (w == "true" || w == "false") {
      v.kind = Value::kBool;
      return true;
    }
    if (w == "null") return true;
    v.kind = Value::kOperator;
    v.text = word;
    return true;
  }

  bool fail(const std::string& why) {
    if (error.empty()) error = why + " at byte " + std::to_string(at_);
    return false;
  }

 private:
  bool literal(Value& v) {
    ++at_;
    v.kind = Value::kString;
    int depth = 1;
    while (at_ < s_.size()) {
      const char c = s_[at_++];
      if (c == '\\') {
        if (at_ >= s_.size()) break;
        const char e = s_[at_++];
        switch (e) {
          case 'n': v.text += '\n'; break;
          case 'r': v.text += '\r'; break;
          case 't': v.text += '\t'; break;
          case 'b': v.text += '\b'; break;
          case 'f': v.text += '\f'; break;
          case '\n': break;
          default:
            if (e >= '0' && e <= '7') {
              int code = e - '0';
              for (int k = 0; k < 2 && at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '7'; ++k)
                code = code * 8 + (s_[at_++] - '0');
              v.text += static_cast<char>(code);
            } else {
              v.text += e;
            }
        }
        continue;
      }
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) return true;
      v.text += c;
    }
    return fail("an unclosed string");
  }

  std::string_view s_;
  std::size_t at_;
};

// Zlib's inflate of a whole stream; false when it is not whole and valid.
bool inflate_all(std::string_view in, std::string& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  char buf[65536];
  int r = Z_OK;
  while (r == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
    if (r == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  return r == Z_STREAM_END && z.avail_in == 0;
}

class Checker {
 public:
  explicit Checker(std::string_view pdf) : pdf_(pdf) {}

  std::string run(PdfFacts& facts) {
    if (!pdf_.starts_with("%PDF-1.")) return "no PDF header";
    if (!read_table()) return error_;
    for (std::uint32_t n = 1; n < size_; ++n)
      if (offsets_[n] != 0 && !read_object(n)) return error_;
    if (!check_overlaps()) return error_;
    for (const auto& [n, obj] : objects_)
      if (!check_refs(obj.value, "object " + std::to_string(n))) return error_;
    if (!check_refs(trailer_, "the trailer")) return error_;
    const Value* root = trailer_.get("Root");
    if (!root || root->kind != Value::kRef) return "the trailer names no /Root";
    const Value* info = trailer_.get("Info");
    if (info && info->kind != Value::kRef) return "the trailer's /Info is no reference";
    const Value& catalog = deref(*root);
    if (!is_name(catalog.get("Type"), "Catalog")) return "the root is no /Catalog";
    const Value* pages = catalog.get("Pages");
    if (!pages || pages->kind != Value::kRef) return "the catalog names no /Pages";
    if (!walk_pages(pages->ref, 0, nullptr, 0)) return error_;
    if (const Value* n = catalog.get("Names"); n && !read_dests(deref(*n))) return error_;
    for (std::uint32_t p : page_list_)
      if (!check_page(p)) return error_;
    if (const Value* o = catalog.get("Outlines"); o && !check_outline(*o)) return error_;
    if (const Value* l = catalog.get("PageLabels"); l && !check_labels(*l)) return error_;
    facts.pages = static_cast<int>(page_list_.size());
    facts.links = links_;
    facts.outline = outline_entries_;
    facts.labels = labels_;
    facts.named = static_cast<int>(named_.size());
    facts.objects = static_cast<int>(objects_.size());
    return "";
  }

 private:
  struct Object {
    Value value;
    std::size_t begin = 0, end = 0;
    bool stream = false;
    std::string_view data;  // a stream's bytes as written
  };

  bool fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
  }
  static bool is_name(const Value* v, std::string_view name) {
    return v && v->kind == Value::kName && v->text == name;
  }
  static bool is_number(const Value* v) { return v && v->kind == Value::kNumber; }
  const Value& deref(const Value& v) const {
    static const Value null;
    if (v.kind != Value::kRef) return v;
    auto it = objects_.find(v.ref);
    return it == objects_.end() ? null : it->second.value;
  }

  bool read_table() {
    const std::size_t sx = pdf_.rfind("startxref");
    if (sx == std::string_view::npos) return fail("no startxref");
    if (!pdf_.ends_with("%%EOF\n")) return fail("the file does not end with %%EOF");
    const std::size_t table = static_cast<std::size_t>(std::strtoull(std::string(pdf_.substr(sx + 9, 24)).c_str(), nullptr, 10));
    if (table >= pdf_.size() || pdf_.compare(table, 5, "xref\n") != 0) return fail("startxref does not lead to xref");
    std::size_t at = table + 5;
    const std::size_t eol = pdf_.find('\n', at);
    if (eol == std::string_view::npos) return fail("a cut xref table");
    unsigned first = 0, count = 0;
    if (std::sscanf(std::string(pdf_.substr(at, eol - at)).c_str(), "%u %u", &first, &count) != 2 || first != 0)
      return fail("an xref table of more than one subsection from 0");
    at = eol + 1;
    if (at + 20ull * count > pdf_.size()) return fail("a cut xref table");
    size_ = count;
    offsets_.assign(count, 0);
    for (unsigned n = 0; n < count; ++n, at += 20) {
      const std::string_view e = pdf_.substr(at, 20);
      if (e[10] != ' ' || e[16] != ' ' || e[18] != ' ' || e[19] != '\n' || (e[17] != 'n' && e[17] != 'f'))
        return fail("xref entry " + std::to_string(n) + " is not 20 bytes of its form");
      const std::uint64_t off = std::strtoull(std::string(e.substr(0, 10)).c_str(), nullptr, 10);
      if (n == 0) {
        if (e != "0000000000 65535 f \n") return fail("xref entry 0 is not the head of the free list");
        continue;
      }
      if (e[17] == 'n') {
        if (off == 0 || off >= table) return fail("object " + std::to_string(n) + " stands outside the body");
        offsets_[n] = off;
      }
    }
    Reader r(pdf_, at);
    if (!r.expect_word("trailer") || !r.value(trailer_, true) || trailer_.kind != Value::kDict)
      return fail("no trailer dictionary: " + r.error);
    const Value* size = trailer_.get("Size");
    if (!is_number(size) || size->number != count) return fail("the trailer's /Size is not the table's");
    const Value* id = trailer_.get("ID");
    if (!id || id->kind != Value::kArray || id->items.size() != 2) return fail("the trailer has no /ID of two strings");
    return true;
  }

  bool read_object(std::uint32_t n) {
    Reader r(pdf_, offsets_[n]);
    Value num, gen;
    const std::string where = "object " + std::to_string(n);
    if (!r.value(num, false) || !r.value(gen, false) || !r.expect_word("obj"))
      return fail(where + ": no \"" + std::to_string(n) + " 0 obj\" at its offset (" + r.error + ")");
    if (num.number != n || gen.number != 0) return fail(where + ": its offset holds object " + std::to_string(static_cast<long>(num.number)));
    Object o;
    o.begin = offsets_[n];
    if (!r.value(o.value, true)) return fail(where + ": " + r.error);
    if (r.peek_word() == "stream") {
      r.expect_word("stream");
      std::size_t at = r.at();
      if (at < pdf_.size() && pdf_[at] == '\r') ++at;
      if (at >= pdf_.size() || pdf_[at] != '\n') return fail(where + ": no line end after stream");
      ++at;
      const Value* length = o.value.get("Length");
      if (!is_number(length) || length->number < 0) return fail(where + ": a stream without a direct /Length");
      const auto len = static_cast<std::size_t>(length->number);
      if (at + len > pdf_.size()) return fail(where + ": the stream runs past the file");
      o.stream = true;
      o.data = pdf_.substr(at, len);
      // The data, then an end of line, then the keyword.
      std::size_t end = at + len;
      if (end < pdf_.size() && pdf_[end] == '\r') ++end;
      if (end >= pdf_.size() || pdf_[end] != '\n' || pdf_.compare(end + 1, 9, "endstream") != 0)
        return fail(where + ": /Length does not end at endstream");
      r.seek(end + 10);
    }
    if (!r.expect_word("endobj")) return fail(where + ": no endobj (" + r.error + ")");
    o.end = r.at();
    objects_.emplace(n, std::move(o));
    return true;
  }

  bool check_overlaps() {
    std::map<std::size_t, std::pair<std::size_t, std::uint32_t>> spans;
    for (const auto& [n, o] : objects_) spans[o.begin] = {o.end, n};
    std::size_t last_end = 0;
    for (const auto& [begin, e] : spans) {
      if (begin < last_end) return fail("object " + std::to_string(e.second) + " overlaps the one before it");
      last_end = e.first;
    }
    return true;
  }

  bool check_refs(const Value& v, const std::string& where) {
    if (v.kind == Value::kRef) {
      if (v.ref == 0 || v.ref >= size_ || objects_.find(v.ref) == objects_.end())
        return fail(where + " names object " + std::to_string(v.ref) + ", which is not in the table");
      return true;
    }
    for (const Value& i : v.items)
      if (!check_refs(i, where)) return false;
    return true;
  }

  // The page tree below node: parents named rightly, counts that add up,
  // each page once; the attributes pages inherit taken on the way.
  bool walk_pages(std::uint32_t node, std::uint32_t parent, const Value* media, int depth) {
    if (depth > 32) return fail("the page tree is deeper than 32");
    if (!seen_nodes_.insert(node).second) return fail("object " + std::to_string(node) + " stands twice in the page tree");
    const Value& v = objects_[node].value;
    const std::string where = "page tree node " + std::to_string(node);
    const Value* up = v.get("Parent");
    if (parent == 0 ? up != nullptr : (!up || up->kind != Value::kRef || up->ref != parent))
      return fail(where + ": its /Parent is not the node above it");
    if (const Value* m = v.get("MediaBox")) media = m;
    if (const Value* res = v.get("Resources")) resources_ = &deref(*res);
    if (is_name(v.get("Type"), "Page")) {
      if (!media || media->kind != Value::kArray || media->items.size() != 4) return fail(where + ": no paper");
      media_ = *media;
      page_index_[node] = static_cast<int>(page_list_.size());
      page_list_.push_back(node);
      return true;
    }
    if (!is_name(v.get("Type"), "Pages")) return fail(where + ": neither /Page nor /Pages");
    const Value* kids = v.get("Kids");
    const Value* count = v.get("Count");
    if (!kids || kids->kind != Value::kArray || kids->items.empty()) return fail(where + ": no /Kids");
    const std::size_t before = page_list_.size();
    for (const Value& k : kids->items) {
      if (k.kind != Value::kRef) return fail(where + ": a kid that is no reference");
      if (!walk_pages(k.ref, node, media, depth + 1)) return false;
    }
    if (!is_number(count) || count->number != static_cast<double>(page_list_.size() - before))
      return fail(where + ": /Count is not the number of pages below it");
    return true;
  }

  // A destination: [page /XYZ left top zoom] on a page of the tree, within
  // its paper.
  bool check_dest(const Value& d, const std::string& where) {
    if (d.kind != Value::kArray || d.items.size() != 5 || d.items[0].kind != Value::kRef ||
        !is_name(&d.items[1], "XYZ") || !is_number(&d.items[2]) || !is_number(&d.items[3]))
      return fail(where + ": a destination not of the form [page /XYZ x y zoom]");
    if (page_index_.find(d.items[0].ref) == page_index_.end())
      return fail(where + ": a destination on object " + std::to_string(d.items[0].ref) + ", no page of the tree");
    const double w = media_.items[2].number, h = media_.items[3].number;
    if (d.items[2].number < -0.01 || d.items[2].number > w + 0.01 || d.items[3].number < -0.01 ||
        d.items[3].number > h + 0.01)
      return fail(where + ": a destination off its paper");
    return true;
  }

  bool check_page(std::uint32_t p) {
    const Value& page = objects_[p].value;
    const std::string where = "page " + std::to_string(page_index_[p] + 1);
    const Value* contents = page.get("Contents");
    if (!contents || contents->kind != Value::kRef || !objects_[contents->ref].stream)
      return fail(where + ": /Contents is no stream");
    if (const Value* annots = page.get("Annots")) {
      if (annots->kind != Value::kArray) return fail(where + ": /Annots is no array");
      const double w = media_.items[2].number, h = media_.items[3].number;
      for (const Value& a : annots->items) {
        if (a.kind != Value::kRef) return fail(where + ": an annotation that is not an indirect object");
        const Value& l = deref(a);
        if (!is_name(l.get("Type"), "Annot") || !is_name(l.get("Subtype"), "Link")) return fail(where + ": an annotation that is no link");
        const Value* rect = l.get("Rect");
        if (!rect || rect->kind != Value::kArray || rect->items.size() != 4) return fail(where + ": a link without /Rect");
        const double x0 = rect->items[0].number, y0 = rect->items[1].number, x1 = rect->items[2].number,
                     y1 = rect->items[3].number;
        if (!(x0 < x1 && y0 < y1 && x0 >= -0.01 && y0 >= -0.01 && x1 <= w + 0.01 && y1 <= h + 0.01))
          return fail(where + ": a link's rectangle is empty or off the paper");
        const Value* dest = l.get("Dest");
        if (!dest) return fail(where + ": a link without a destination");
        if (dest->kind == Value::kString) {
          if (!named_.count(dest->text)) return fail(where + ": a link to (" + dest->text + "), which no destination names");
        } else if (!check_dest(*dest, where + ", link")) {
          return false;
        }
        ++links_;
      }
    }
    const Value& c = objects_[contents->ref].value;
    std::string data(objects_[contents->ref].data);
    if (const Value* f = c.get("Filter")) {
      if (!is_name(f, "FlateDecode")) return fail(where + ": a content filter other than /FlateDecode");
      std::string plain;
      if (!inflate_all(data, plain)) return fail(where + ": its content does not inflate");
      data.swap(plain);
    }
    return check_content(data, where);
  }

  // The operators a listing's page is drawn with, and their operands.
  bool check_content(const std::string& data, const std::string& where) {
    static const std::map<std::string, std::string> kOperands = {
        {"BT", ""},  {"ET", ""},   {"q", ""},     {"Q", ""},     {"cm", "nnnnnn"}, {"Tf", "Nn"}, {"Tm", "nnnnnn"},
        {"Td", "nn"}, {"T*", ""},  {"TL", "n"},   {"Tz", "n"},   {"TJ", "a"},      {"Tj", "s"},  {"rg", "nnn"},
        {"RG", "nnn"}, {"w", "n"}, {"J", "n"},    {"m", "nn"},   {"l", "nn"},      {"re", "nnnn"}, {"S", ""},
    };
    static const std::set<std::string> kText = {"Tf", "Tm", "Td", "T*", "TL", "Tz", "TJ", "Tj"};
    const Value* fonts = resources_ ? resources_->get("Font") : nullptr;
    Reader r(data, 0);
    std::vector<Value> operands;
    int saves = 0;
    bool in_text = false, path = false;
    for (;;) {
      r.skip();
      if (r.at() >= data.size()) break;
      Value v;
      if (!r.value(v, false)) return fail(where + ", content: " + r.error);
      if (v.kind != Value::kOperator) {
        operands.push_back(std::move(v));
        continue;
      }
      auto op = kOperands.find(v.text);
      if (op == kOperands.end()) return fail(where + ", content: an unknown operator " + v.text);
      const std::string& kinds = op->second;
      bool fits = operands.size() == kinds.size();
      for (std::size_t i = 0; fits && i < kinds.size(); ++i) {
        const Value::Kind k = operands[i].kind;
        fits = kinds[i] == 'n' ? k == Value::kNumber : kinds[i] == 'N' ? k == Value::kName
                             : kinds[i] == 's' ? k == Value::kString : k == Value::kArray;
      }
      if (!fits) return fail(where + ", content: " + v.text + " without its operands");
      const std::string& o = v.text;
      if (kText.count(o) && !in_text) return fail(where + ", content: " + o + " outside BT .. ET");
      if (o == "BT") {
        if (in_text) return fail(where + ", content: BT inside BT");
        in_text = true;
      } else if (o == "ET") {
        if (!in_text) return fail(where + ", content: ET without BT");
        in_text = false;
      } else if (o == "q") {
        ++saves;
      } else if (o == "Q") {
        if (--saves < 0) return fail(where + ", content: Q without q");
      } else if (o == "m" || o == "l" || o == "re") {
        if (in_text) return fail(where + ", content: a path inside BT .. ET");
        if (o == "l" && !path) return fail(where + ", content: l before m");
        path = true;
      } else if (o == "S") {
        if (!path) return fail(where + ", content: S without a path");
        path = false;
      } else if (o == "Tf") {
        if (!fonts || !fonts->get(operands[0].text)) return fail(where + ", content: font /" + operands[0].text + " not in the resources");
      } else if (o == "TJ") {
        for (const Value& e : operands[0].items)
          if (e.kind != Value::kString && e.kind != Value::kNumber) return fail(where + ", content: a TJ item neither string nor number");
      }
      if (path && o != "m" && o != "l" && o != "re") return fail(where + ", content: " + o + " inside a path");
      operands.clear();
    }
    if (!operands.empty()) return fail(where + ", content: operands without an operator at the end");
    if (in_text) return fail(where + ", content: BT without ET");
    if (saves != 0) return fail(where + ", content: q without Q");
    if (path) return fail(where + ", content: a path never stroked");
    return true;
  }

  // The outline: entries linked both ways, each with its parent, counts of
  // the open entries below, destinations on pages.
  bool check_outline(const Value& ref) {
    if (ref.kind != Value::kRef) return fail("/Outlines is no reference");
    const Value& top = deref(ref);
    int count = 0;
    if (!outline_level(top, ref.ref, 0, count)) return false;
    const Value* c = top.get("Count");
    if (!is_number(c) || c->number != count) return fail("the outline's /Count is not its entries'");
    return true;
  }

  bool outline_level(const Value& node, std::uint32_t node_id, int depth, int& count) {
    if (depth > 1100) return fail("the outline is too deep");
    const Value* first = node.get("First");
    const Value* last = node.get("Last");
    if (!first) return last ? fail("an outline node with /Last and no /First") : true;
    std::uint32_t prev = 0, at = first->kind == Value::kRef ? first->ref : 0;
    while (at != 0) {
      if (!seen_outline_.insert(at).second) return fail("outline entry " + std::to_string(at) + " twice");
      const Value& e = objects_[at].value;
      const std::string where = "outline entry " + std::to_string(at);
      const Value* parent = e.get("Parent");
      if (!parent || parent->ref != node_id) return fail(where + ": its /Parent is not its node");
      const Value* p = e.get("Prev");
      if (prev == 0 ? p != nullptr : (!p || p->ref != prev)) return fail(where + ": /Prev is not the entry before");
      if (!e.get("Title")) return fail(where + ": no /Title");
      const Value* dest = e.get("Dest");
      if (!dest || !check_dest(*dest, where)) return fail(where + ": no destination");
      ++outline_entries_;
      ++count;
      int below = 0;
      if (!outline_level(e, at, depth + 1, below)) return false;
      count += below;
      if (below > 0) {
        const Value* c = e.get("Count");
        if (!is_number(c) || c->number != below) return fail(where + ": /Count is not its entries'");
      }
      prev = at;
      const Value* next = e.get("Next");
      at = next && next->kind == Value::kRef ? next->ref : 0;
    }
    if (!last || last->kind != Value::kRef || last->ref != prev) return fail("an outline node whose /Last is not its last entry");
    return true;
  }

  // A number or name tree: its keys rising (numbers, or strings in byte
  // order), each node's /Limits those of the keys below it, each value
  // handed to visit with its key.
  using Visit = std::function<bool(const Value& key, const Value& value)>;
  bool walk_tree(const Value& root, bool names, const std::string& what, const Visit& visit) {
    const Value* last = nullptr;
    int count = 0;
    if (!tree_node(root, true, names, what, last, count, visit, 0)) return false;
    if (count == 0) return fail(what + " without entries");
    return true;
  }

  static bool key_before(const Value& a, const Value& b, bool names) {
    return names ? a.text < b.text : a.number < b.number;
  }

  bool tree_node(const Value& node, bool root, bool names, const std::string& what, const Value*& last, int& count,
                 const Visit& visit, int depth) {
    if (depth > 32) return fail(what + ": the tree is too deep");
    const Value* limits = node.get("Limits");
    if (root == (limits != nullptr)) return fail(what + (root ? ": the root has /Limits" : ": a node without /Limits"));
    const Value* own_first = nullptr;
    if (const Value* kids = node.get("Kids")) {
      if (kids->kind != Value::kArray || kids->items.empty()) return fail(what + ": /Kids that are empty");
      for (const Value& k : kids->items) {
        if (k.kind != Value::kRef) return fail(what + ": a kid that is no reference");
        const Value* before = last;
        if (!tree_node(deref(k), false, names, what, last, count, visit, depth + 1)) return false;
        if (!own_first && last != before) own_first = first_of_last_node_;
      }
    } else if (const Value* items = node.get(names ? "Names" : "Nums")) {
      if (items->kind != Value::kArray || items->items.empty() || items->items.size() % 2)
        return fail(what + ": entries not in key and value pairs");
      for (std::size_t i = 0; i < items->items.size(); i += 2) {
        const Value& key = items->items[i];
        if (key.kind != (names ? Value::kString : Value::kNumber)) return fail(what + ": a key of the wrong kind");
        if (last && !key_before(*last, key, names)) return fail(what + ": keys that do not rise");
        if (!visit(key, deref(items->items[i + 1]))) return false;
        if (!own_first) own_first = &key;
        last = &key;
        ++count;
      }
    } else {
      return fail(what + ": a node with neither /Kids nor its entries");
    }
    first_of_last_node_ = own_first;
    if (limits) {
      if (limits->kind != Value::kArray || limits->items.size() != 2 || !own_first || !last ||
          key_before(limits->items[0], *own_first, names) || key_before(*own_first, limits->items[0], names) ||
          key_before(limits->items[1], *last, names) || key_before(*last, limits->items[1], names))
        return fail(what + ": /Limits that are not the keys below them");
    }
    return true;
  }

  // The page labels: keys from 0 that name pages, labels of decimal
  // numbers from 1.
  bool check_labels(const Value& ref) {
    bool first = true;
    return walk_tree(deref(ref), false, "the page labels", [&](const Value& key, const Value& label) {
      if (first && key.number != 0) return fail("the page labels do not begin at page 0");
      first = false;
      if (key.number < 0 || key.number >= static_cast<double>(page_list_.size()))
        return fail("a page label for a page that is not there");
      if (label.kind != Value::kDict) return fail("a page label that is no dictionary");
      if (const Value* st = label.get("S"); st && !is_name(st, "D")) return fail("a page label of a style other than /D");
      if (const Value* st = label.get("St"); st && (!is_number(st) || st->number < 1))
        return fail("a page label starting below 1");
      ++labels_;
      return true;
    });
  }

  // The named destinations: each a destination on a page.
  bool read_dests(const Value& names) {
    const Value* dests = names.get("Dests");
    if (!dests) return true;
    return walk_tree(deref(*dests), true, "the named destinations", [&](const Value& key, const Value& dest) {
      if (!check_dest(dest, "named destination (" + key.text + ")")) return false;
      named_.insert(key.text);
      return true;
    });
  }

  std::string_view pdf_;
  std::string error_;
  std::uint32_t size_ = 0;
  std::vector<std::uint64_t> offsets_;
  std::map<std::uint32_t, Object> objects_;
  Value trailer_;
  const Value* resources_ = nullptr;
  Value media_;
  std::set<std::uint32_t> seen_nodes_, seen_outline_;
  std::vector<std::uint32_t> page_list_;
  std::map<std::uint32_t, int> page_index_;
  int links_ = 0, outline_entries_ = 0, labels_ = 0;
  std::set<std::string> named_;
  const Value* first_of_last_node_ = nullptr;
};

}  // namespace

std::string check_pdf_structure(std::string_view pdf, PdfFacts* facts) {
  PdfFacts f;
  const std::string why = Checker(pdf).run(f);
  if (facts) *facts = f;
  return why;
}
