#include "xref/store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "config/filter.h"
#include "platform/visible_text.h"

namespace {

// ---------------------------------------------------------------------------
// Storage. Everything comes from malloc, so that running out of memory is a
// value the store can report and survive rather than an exception; and
// everything grows in fixed chunks, so that growing never copies what is
// held (no moment with an old and a new copy of a large array side by side).

// An array of trivially copyable records in chunks of 2^kShift, addressed by
// a 32-bit index that never changes.
template <class T, unsigned kShift>
class Chunks {
  static_assert(std::is_trivially_copyable_v<T>);
  static constexpr std::uint32_t kPerChunk = 1u << kShift;
  static constexpr std::uint32_t kMask = kPerChunk - 1;

 public:
  Chunks() = default;
  Chunks(const Chunks&) = delete;
  Chunks& operator=(const Chunks&) = delete;
  ~Chunks() { clear(); }

  std::uint32_t size() const { return size_; }
  std::size_t bytes() const { return std::size_t{nchunks_} * kPerChunk * sizeof(T); }
  T& operator[](std::uint32_t i) { return chunks_[i >> kShift][i & kMask]; }
  const T& operator[](std::uint32_t i) const { return chunks_[i >> kShift][i & kMask]; }

  // Makes room for one more record; false when the heap has none (or the
  // 32-bit index space is used up: kXrefNone is never an index).
  bool reserve_one() { return reserve(1); }

  // Makes room for n more records in one chunk, n a power of two and size()
  // a multiple of n (a run of n records then never straddles two chunks).
  bool reserve(std::uint32_t n) {
    if (size_ + n <= nchunks_ * kPerChunk) return true;
    if (size_ >= kXrefNone - kPerChunk) return false;
    if (nchunks_ == cap_chunks_) {
      const std::uint32_t cap = cap_chunks_ ? cap_chunks_ * 2 : 16;
      void* grown = std::realloc(chunks_, cap * sizeof(T*));
      if (!grown) return false;
      chunks_ = static_cast<T**>(grown);
      cap_chunks_ = cap;
    }
    // Chunks start on a cache line, so that a run of records that fills
    // one (a group of references) is read with one load.
    constexpr std::size_t kLine = 64;
    constexpr std::size_t kBytes = (kPerChunk * sizeof(T) + kLine - 1) / kLine * kLine;
    T* chunk = static_cast<T*>(std::aligned_alloc(kLine, kBytes));
    if (!chunk) return false;
    chunks_[nchunks_++] = chunk;
    return true;
  }

  // Appends a record; reserve_one must have said yes.
  std::uint32_t push(const T& value) {
    T* slot = &(*this)[size_];
    std::memcpy(static_cast<void*>(slot), &value, sizeof(T));
    return size_++;
  }

  // Appends n records left to the caller to fill, and gives the first's
  // index; reserve(n) must have said yes.
  std::uint32_t take(std::uint32_t n) {
    const std::uint32_t first = size_;
    size_ += n;
    return first;
  }

  void clear() {
    for (std::uint32_t i = 0; i < nchunks_; ++i) std::free(chunks_[i]);
    std::free(chunks_);
    chunks_ = nullptr;
    nchunks_ = cap_chunks_ = size_ = 0;
  }

 private:
  T** chunks_ = nullptr;
  std::uint32_t nchunks_ = 0, cap_chunks_ = 0, size_ = 0;
};

// Texts, each copied whole with a terminator into 64 KB blocks (a longer
// text gets a block of its own). Nothing is released before clear().
class TextArena {
  static constexpr std::size_t kBlock = 64 * 1024;

 public:
  TextArena() = default;
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;
  ~TextArena() { clear(); }

  // A NUL-terminated copy of text, or nullptr when the heap has no room.
  const char* store(std::string_view text) {
    const std::size_t need = text.size() + 1;
    if (need > kBlock - used_ || !current_) {
      const std::size_t size = need > kBlock ? need : kBlock;
      if (!blocks_.reserve_one()) return nullptr;
      char* block = static_cast<char*>(std::malloc(size));
      if (!block) return nullptr;
      blocks_.push(block);
      // A text larger than a block fills a block of its own; the current
      // block keeps serving the short texts.
      if (need > kBlock) {
        std::memcpy(block, text.data(), text.size());
        block[text.size()] = 0;
        return block;
      }
      current_ = block;
      used_ = 0;
    }
    char* copy = current_ + used_;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = 0;
    used_ += need;
    return copy;
  }

  void clear() {
    for (std::uint32_t i = 0; i < blocks_.size(); ++i) std::free(blocks_[i]);
    blocks_.clear();
    current_ = nullptr;
    used_ = 0;
  }
  // About the heap it holds (a text of its own block counted as a block).
  std::size_t bytes() const { return std::size_t{blocks_.size()} * kBlock; }

 private:
  Chunks<char*, 8> blocks_;
  char* current_ = nullptr;
  std::size_t used_ = 0;
};

// An open-addressing hash table of 32-bit values (linear probing, at most
// half full). Each slot holds a value and its hash, so a probe that meets
// another name's value is told apart without touching that name (the
// values index large arenas, and each such touch is a cache miss); the
// caller says whether a value of the same hash matches.
class SlotTable {
 public:
  SlotTable() = default;
  SlotTable(const SlotTable&) = delete;
  SlotTable& operator=(const SlotTable&) = delete;
  ~SlotTable() { std::free(slots_); }

  template <class Match>
  std::uint32_t find(std::uint32_t hash, Match match) const {
    if (!slots_) return kXrefNone;
    for (std::uint32_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot slot = slots_[i];
      if (slot.value == 0) return kXrefNone;
      if (slot.hash == hash && match(slot.value - 1)) return slot.value - 1;
    }
  }

  // Makes room for one more value; false when the heap has no room. (The
  // hashes travel with the values, so growing rehashes nothing.)
  template <class HashOf>
  bool reserve_one(HashOf) {
    const std::uint64_t cap = slots_ ? std::uint64_t{mask_} + 1 : 0;
    if ((std::uint64_t{used_} + 1) * 2 <= cap) return true;
    const std::uint64_t grown = cap ? cap * 2 : 64;
    if (grown > (std::uint64_t{1} << 32)) return false;
    // A zero value means empty, so a zero-filled block is an empty table.
    auto* slots = static_cast<Slot*>(std::calloc(grown, sizeof(Slot)));
    if (!slots) return false;
    Slot* old = slots_;
    slots_ = slots;
    mask_ = static_cast<std::uint32_t>(grown - 1);
    used_ = 0;
    for (std::uint64_t i = 0; i < cap; ++i)
      if (old[i].value != 0) insert(old[i].hash, old[i].value - 1);
    std::free(old);
    return true;
  }

  // Adds a value; reserve_one must have said yes.
  void insert(std::uint32_t hash, std::uint32_t value) {
    std::uint32_t i = hash & mask_;
    while (slots_[i].value != 0) i = (i + 1) & mask_;
    slots_[i] = Slot{hash, value + 1};
    ++used_;
  }

  void clear() {
    std::free(slots_);
    slots_ = nullptr;
    mask_ = used_ = 0;
  }
  std::size_t bytes() const { return slots_ ? (std::size_t{mask_} + 1) * sizeof(Slot) : 0; }

 private:
  struct Slot {
    std::uint32_t hash;
    std::uint32_t value;  // value + 1, or 0 for an empty slot
  };
  Slot* slots_ = nullptr;
  std::uint32_t mask_ = 0, used_ = 0;
};

// The hash of a name: its bytes taken eight at a time (the tail byte by
// byte), each word folded in by a multiply and a shift, and the sum mixed
// at the end (splitmix64's finaliser), folded to 32 bits: the table's
// linear probing wants the low bits well mixed. Identifiers average about
// eight bytes, where a byte-at-a-time hash costs a multiply per byte.
std::uint32_t hash_text(std::string_view s) {
  const char* p = s.data();
  std::size_t n = s.size();
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  std::uint64_t tail = 0;
  for (std::size_t i = 0; i < n; ++i) tail |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  h = (h ^ tail) * 0x94D049BB133111EBull;
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// The order of the list: ascending character codes, a prefix first.
int compare_names(std::string_view a, std::string_view b) {
  // Most names part at their first character.
  if (!a.empty() && !b.empty() && a[0] != b[0])
    return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]) ? -1 : 1;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The first 16 bytes of a name as two big-endian words, zero-padded: two
// keys that differ order their names as compare_names does (a byte, or the
// end of the shorter name against a byte above 0, decides both alike), so
// the ordered index compares keys and reads the names themselves only when
// the keys are equal (16 bytes in common, or a name with NUL bytes).
struct NameKey {
  std::uint64_t hi;
  std::uint64_t lo;
};

NameKey name_key(std::string_view name) {
  unsigned char b[16] = {};
  std::memcpy(b, name.data(), name.size() < 16 ? name.size() : 16);
  NameKey k{0, 0};
  for (int i = 0; i < 8; ++i) k.hi = k.hi << 8 | b[i];
  for (int i = 8; i < 16; ++i) k.lo = k.lo << 8 | b[i];
  return k;
}

// One name in the ordered index: its key, and its first symbol.
struct OrderEntry {
  NameKey key;
  std::uint32_t symbol;
};

// The file-name or function-name texts of the run, each distinct text held
// once and known by a small id; the ids make comparing file names by text
// (the duplicate rule) an integer comparison.
class TextPool {
  struct Entry {
    const char* text;
    std::uint32_t len;
    std::uint32_t hash;
  };

 public:
  std::uint32_t find(std::string_view text, std::uint32_t h) const {
    return table_.find(h, [&](std::uint32_t id) {
      const Entry& e = entries_[id];
      return e.hash == h && std::string_view(e.text, e.len) == text;
    });
  }
  // Adds a text not yet held; kXrefNone when the heap has no room.
  std::uint32_t add(std::string_view text, std::uint32_t h) {
    if (text.size() >= kXrefNone) return kXrefNone;
    if (!entries_.reserve_one()) return kXrefNone;
    if (!table_.reserve_one([&](std::uint32_t id) { return entries_[id].hash; })) return kXrefNone;
    const char* copy = arena_.store(text);
    if (!copy) return kXrefNone;
    const std::uint32_t id = entries_.push(Entry{copy, static_cast<std::uint32_t>(text.size()), h});
    table_.insert(h, id);
    return id;
  }
  const char* text(std::uint32_t id) const { return id < entries_.size() ? entries_[id].text : ""; }
  std::size_t bytes() const { return arena_.bytes() + entries_.bytes() + table_.bytes(); }
  std::size_t length(std::uint32_t id) const { return id < entries_.size() ? entries_[id].len : 0; }

 private:
  TextArena arena_;
  Chunks<Entry, 10> entries_;
  SlotTable table_;
};

// The file and function a reference was recorded under, and the place key
// of the file (what tells files apart for the duplicate rule). Consecutive
// references share one, so a reference holds a single index for all.
struct Context {
  std::uint32_t file;
  std::uint32_t function;
  std::uint32_t place;
};

// One entry of the place index: a symbol with a reference at a place.
struct PlaceEntry {
  std::uint32_t symbol;
  std::uint32_t next;
};

// Per file-name text: which file lines already hold a reference. `bits`
// marks the lines (of earlier scanned lines) that hold any reference at
// all; `heads` (only once the place index is in use) starts, for each line,
// the list of the symbols that have a reference there.
struct FileMarks {
  std::uint64_t* bits;
  std::uint32_t words;
  std::uint32_t* heads;
  std::uint32_t nheads;
};

// Grows a malloc'd array of T to at least n elements, the new ones set to
// fill; false when the heap has no room (the array is then unchanged).
template <class T>
bool grow_array(T*& array, std::uint32_t& count, std::uint32_t n, T fill) {
  if (n <= count) return true;
  std::uint64_t want = count ? count : 8;
  while (want < n) want *= 2;
  void* grown = std::realloc(array, want * sizeof(T));
  if (!grown) return false;
  array = static_cast<T*>(grown);
  for (std::uint64_t i = count; i < want; ++i) array[i] = fill;
  count = static_cast<std::uint32_t>(want);
  return true;
}

}  // namespace

// References per group: 4 of 16 bytes fill a 64-byte cache line.
constexpr std::uint16_t kRefGroup = 4;
static_assert(sizeof(XrefReference) * kRefGroup == 64);

// The store's arenas and indexes behind the XrefStore fields.
struct XrefTables {
  Chunks<XrefSymbol, 12> symbols;
  // References come in groups of kRefGroup that fill a cache line. A
  // symbol's second reference opens a group of its own, and its later ones
  // fill it before the next group is opened, so the listing walks a chain
  // of groups, not of scattered records. First references (most names have
  // few) share groups, taken in turn, so a name used once wastes no room.
  Chunks<XrefReference, 16> refs;
  std::uint32_t shared_next = 0;  // the next free slot of the shared group
  std::uint32_t shared_left = 0;  // free slots left in it
  TextArena names;      // the symbols' name copies
  SlotTable by_name;    // name -> the first symbol created with it
  // The ordered index: one entry per name, in the order the names came
  // until the list is read, then sorted (see settle_order). The list's
  // links are laid then, once for all the names that came since, rather
  // than by a search per new name while the names come: the sort works on
  // this one compact array, where a search tree of 100 000 names costs a
  // cache miss at each of its lower levels for every insertion.
  OrderEntry* order = nullptr;
  std::uint32_t norder = 0;
  std::uint32_t order_cap = 0;
  bool order_stale = false;  // names came since the list was last laid

  // Contexts, with the two last made: one outside function bodies, one
  // inside; a reference reuses them while the file and function stay.
  Chunks<Context, 12> contexts;
  std::uint32_t plain_context = kXrefNone;
  std::uint32_t tagged_context = kXrefNone;

  // Interned texts: they live as long as the run.
  TextPool files;
  TextPool functions;

  // Spans of lines: renew_xref_file_name starts a new one. A line is known
  // by its span and the listing's lines_read.
  std::uint32_t span = 0;

  // The duplicate rule of a global cross-reference: a symbol gets no second
  // reference with the same place key and file line. Holding an exact set of
  // places for every reference would cost as much as the references; but a
  // repeat can only happen at a place that an earlier line already filled,
  // so the marks of filled places are kept (one bit per file line), and the
  // exact place index is built, once, at the first repeat of a place.
  FileMarks* marks = nullptr;
  std::uint32_t nmarks = 0;
  bool pending = false;  // the place of the last line with a reference, not yet marked
  std::uint32_t pending_place = 0;
  std::uint16_t pending_line = 0;
  std::uint32_t pending_span = 0;
  std::uint64_t pending_lines = 0;
  bool places_active = false;
  Chunks<PlaceEntry, 16> places;

  // The references of the line last given one (line_refs[0..nline_refs)),
  // while the line is the current one (its span and lines_read), until it
  // is printed and their page is settled.
  std::uint32_t* line_refs = nullptr;
  std::uint32_t line_refs_cap = 0;
  std::uint32_t nline_refs = 0;
  std::uint32_t line_span = 0;
  std::uint64_t line_lines = 0;

  // Scratch texts, reused so that no identifier costs an allocation.
  std::string filter_text;
  std::string function_text;

  XrefTables() = default;
  XrefTables(const XrefTables&) = delete;
  XrefTables& operator=(const XrefTables&) = delete;
  ~XrefTables() {
    clear_marks();
    std::free(line_refs);
    std::free(order);
  }

  void clear_marks() {
    for (std::uint32_t i = 0; i < nmarks; ++i) {
      std::free(marks[i].bits);
      std::free(marks[i].heads);
    }
    std::free(marks);
    marks = nullptr;
    nmarks = 0;
    pending = false;
    places_active = false;
    places.clear();
  }

  // Everything of the symbols and references; the interned texts stay.
  void release() {
    symbols.clear();
    refs.clear();
    names.clear();
    by_name.clear();
    norder = 0;
    order_stale = false;
    contexts.clear();
    plain_context = tagged_context = kXrefNone;
    nline_refs = 0;
    shared_next = shared_left = 0;
    clear_marks();
  }
};

XrefStore::XrefStore() : tables(std::make_unique<XrefTables>()) {}
XrefStore::~XrefStore() = default;
XrefStore::XrefStore(XrefStore&&) noexcept = default;
XrefStore& XrefStore::operator=(XrefStore&&) noexcept = default;

namespace {

// The heap had no room for a record or an index after xref_alloc agreed:
// noted for the listing, which reports it.
template <class T>
T exhausted(XrefStore& store, T result) {
  store.ran_out = true;
  return result;
}

// --- the ordered index ---

// Whether a orders before b: by key, and by the names themselves where the
// keys are equal.
bool orders_before(const XrefTables& t, const OrderEntry& a, const OrderEntry& b) {
  if (a.key.hi != b.key.hi) return a.key.hi < b.key.hi;
  if (a.key.lo != b.key.lo) return a.key.lo < b.key.lo;
  return compare_names(xref_name(t.symbols[a.symbol]), xref_name(t.symbols[b.symbol])) < 0;
}

// Sorts the names and lays the list's links from them: each name's first
// symbol, then the symbol of the other kind when it has one. The sort
// (introsort) takes O(n log n) whatever the names, and no memory. The head
// needs no change: find_or_add_symbol keeps it.
void settle_order(XrefTables& t) {
  std::sort(t.order, t.order + t.norder,
            [&](const OrderEntry& a, const OrderEntry& b) { return orders_before(t, a, b); });
  std::uint32_t prev = kXrefNone;
  const auto link = [&](std::uint32_t s) {
    t.symbols[s].prev = prev;
    if (prev != kXrefNone) t.symbols[prev].next = s;
    prev = s;
  };
  for (std::uint32_t i = 0; i < t.norder; ++i) {
    const std::uint32_t s = t.order[i].symbol;
    link(s);
    if (t.symbols[s].twin != kXrefNone) link(t.symbols[s].twin);
  }
  if (prev != kXrefNone) t.symbols[prev].next = kXrefNone;
  t.order_stale = false;
}

// --- the duplicate rule ---

// Marks the place of the pending line: that line is over once a reference
// of another line arrives.
bool flush_pending(XrefTables& t) {
  if (!t.pending) return true;
  if (!grow_array(t.marks, t.nmarks, t.pending_place + 1, FileMarks{nullptr, 0, nullptr, 0}))
    return false;
  FileMarks& m = t.marks[t.pending_place];
  if (!grow_array(m.bits, m.words, (t.pending_line >> 6) + 1u, std::uint64_t{0})) return false;
  m.bits[t.pending_line >> 6] |= std::uint64_t{1} << (t.pending_line & 63);
  t.pending = false;
  return true;
}

bool marked(const XrefTables& t, std::uint32_t file, std::uint16_t line) {
  if (file >= t.nmarks) return false;
  const FileMarks& m = t.marks[file];
  return (line >> 6) < m.words && (m.bits[line >> 6] >> (line & 63) & 1) != 0;
}

// Adds symbol to the list of its place; false when the heap has no room.
bool add_place(XrefTables& t, std::uint32_t symbol, std::uint32_t file, std::uint16_t line) {
  if (!grow_array(t.marks, t.nmarks, file + 1, FileMarks{nullptr, 0, nullptr, 0})) return false;
  FileMarks& m = t.marks[file];
  if (!grow_array(m.heads, m.nheads, line + 1u, kXrefNone)) return false;
  if (!t.places.reserve_one()) return false;
  m.heads[line] = t.places.push(PlaceEntry{symbol, m.heads[line]});
  return true;
}

// The place index of every reference held: built at the first repeat.
bool build_places(XrefTables& t) {
  t.places_active = true;
  for (std::uint32_t s = 0; s < t.symbols.size(); ++s) {
    for (std::uint32_t r = t.symbols[s].refs; r != kXrefNone; r = t.refs[r].next) {
      const XrefReference& ref = t.refs[r];
      const std::uint32_t place = ref.context != kXrefNone ? t.contexts[ref.context].place : kXrefNone;
      if (place != kXrefNone && !add_place(t, s, place, ref.file_line)) return false;
    }
  }
  return true;
}

enum class Repeat { kNo, kYes, kNoRoom };

// Whether symbol has a reference at (file, line) already.
Repeat is_repeat(XrefTables& t, std::uint32_t symbol, std::uint32_t file, std::uint16_t line) {
  if (!t.places_active) {
    // No earlier line filled this place: only this line can have, and the
    // same-line rule has answered for it.
    if (!marked(t, file, line)) return Repeat::kNo;
    if (!build_places(t)) return Repeat::kNoRoom;
  }
  if (file >= t.nmarks || line >= t.marks[file].nheads) return Repeat::kNo;
  for (std::uint32_t p = t.marks[file].heads[line]; p != kXrefNone; p = t.places[p].next)
    if (t.places[p].symbol == symbol) return Repeat::kYes;
  return Repeat::kNo;
}

std::uint32_t intern(XrefStore& store, TextPool& pool, std::string_view text, std::size_t block_size,
                     bool counted = false);

// The context for a reference inside (tagged) or outside function bodies.
std::uint32_t context_for(XrefStore& store, XrefTables& t, bool tagged) {
  if (tagged && store.xref_function_name == kXrefDeferred) {
    // function_text still holds the name (nothing else uses it meanwhile);
    // its block was counted when it was deferred.
    store.xref_function_name =
        intern(store, t.functions, t.function_text, t.function_text.size() + 2, true);
  }
  const std::uint32_t function = tagged ? store.xref_function_name : kXrefNone;
  std::uint32_t& cached = tagged ? t.tagged_context : t.plain_context;
  if (cached != kXrefNone) {
    const Context& c = t.contexts[cached];
    if (c.file == store.xref_file_name && c.function == function && c.place == store.xref_file_place)
      return cached;
  }
  if (!t.contexts.reserve_one()) return kXrefNone;
  cached = t.contexts.push(Context{store.xref_file_name, function, store.xref_file_place});
  return cached;
}

// The id of text in pool, interned when new: one block of block_size
// (already counted, when counted is set).
std::uint32_t intern(XrefStore& store, TextPool& pool, std::string_view text, std::size_t block_size,
                     bool counted) {
  const std::uint32_t h = hash_text(text);
  const std::uint32_t found = pool.find(text, h);
  if (found != kXrefNone) return found;
  if (!counted && !xref_alloc(store, block_size)) return kXrefNone;
  const std::uint32_t id = pool.add(text, h);
  return id != kXrefNone ? id : exhausted(store, kXrefNone);
}

}  // namespace

bool xref_alloc(XrefStore& store, [[maybe_unused]] std::size_t size) {
  // The blocks come from the store's arenas, which grow in large chunks and
  // report a failure of their own; what is counted here is the block as the
  // store sees it, so that a test can make the n-th one fail.
  if (store.alloc_budget.take()) return true;
  store.ran_out = true;
  return false;
}

void release_xref_store(XrefStore& store) {
  store.tables->release();
  store.xref_head = kXrefNone;
  store.xref_count = 0;
}

void reset_xref_store(XrefStore& store) {
  store.in_function = false;
  release_xref_store(store);
}

void renew_xref_file_name(XrefStore& store, std::string_view name, std::string_view place) {
  ++store.tables->span;
  // The name is held as the listing shows it, its control bytes made
  // visible: the cross-reference prints it as it stands. The place key
  // keeps the name as read, so two names that show alike stay apart.
  const bool shown_apart = needs_visible(name);
  if (shown_apart) {
    const std::string shown = visible_text(name);
    store.xref_file_name = intern(store, store.tables->files, shown, shown.size() + 1);
  } else {
    store.xref_file_name = intern(store, store.tables->files, name, name.size() + 1);
  }
  // The place key is held apart from the name only where the two differ.
  const std::string_view key = place.empty() ? name : place;
  store.xref_file_place = !shown_apart && key == name
                              ? store.xref_file_name
                              : intern(store, store.tables->files, key, key.size() + 1);
}

void renew_xref_function_name(XrefStore& store, std::string_view name) {
  std::string& text = store.tables->function_text;
  text.assign(name);
  text += "()";
  store.xref_function_name = intern(store, store.tables->functions, text, name.size() + 4);
}

void defer_xref_function_name(XrefStore& store, std::string_view name) {
  // The block is counted now, as if the copy were made: a test that limits
  // the store's blocks sees the same failures either way.
  if (!xref_alloc(store, name.size() + 4)) {
    store.xref_function_name = kXrefNone;
    return;
  }
  std::string& text = store.tables->function_text;
  text.assign(name);
  text += "()";
  store.xref_function_name = kXrefDeferred;
}

std::uint32_t find_or_add_symbol(XrefStore& store, std::string_view name, int kind) {
  XrefTables& t = *store.tables;
  if (name.size() >= kXrefNone) return kXrefNone;
  const std::uint32_t h = hash_text(name);
  const std::uint32_t first = t.by_name.find(h, [&](std::uint32_t s) {
    const XrefSymbol& sym = t.symbols[s];
    return sym.hash == h && xref_name(sym) == name;
  });
  if (first != kXrefNone) {
    const XrefSymbol& f = t.symbols[first];
    if (f.kind == kind) return first;
    if (f.twin != kXrefNone) return f.twin;  // a name has at most one symbol of each kind
  }

  // A new symbol: its block, then its name copy (shared with the symbol of
  // the other kind when there is one). Nothing is linked unless both came.
  if (!xref_alloc(store, sizeof(XrefSymbol))) return kXrefNone;
  if (!t.symbols.reserve_one()) return exhausted(store, kXrefNone);
  XrefSymbol sym;
  sym.kind = static_cast<std::int16_t>(kind);
  sym.hash = h;
  sym.name_len = static_cast<std::uint32_t>(name.size());
  if (first != kXrefNone) {
    sym.name = t.symbols[first].name;
  } else {
    if (!xref_alloc(store, name.size() + 1)) return kXrefNone;
    if (!t.by_name.reserve_one([&](std::uint32_t s) { return t.symbols[s].hash; }))
      return exhausted(store, kXrefNone);
    if (!grow_array(t.order, t.order_cap, t.norder + 1, OrderEntry{}))
      return exhausted(store, kXrefNone);
    sym.name = t.names.store(name);
    if (!sym.name) return exhausted(store, kXrefNone);
  }
  const std::uint32_t index = t.symbols.push(sym);

  if (first != kXrefNone) {
    // The later of two symbols of one name stands directly after the other.
    t.symbols[first].twin = index;
    t.symbols[index].twin = first;
  } else {
    t.order[t.norder++] = OrderEntry{name_key(name), index};
    t.by_name.insert(h, index);
  }
  // The head is kept at once (it tells an empty list from another); the
  // other links wait for the list to be read.
  const std::uint32_t head = store.xref_head;
  if (head == kXrefNone || compare_names(name, xref_name(t.symbols[head])) < 0) store.xref_head = index;
  t.order_stale = true;
  ++store.xref_count;
  return index;
}

std::uint32_t add_reference(XrefStore& store, const XrefLine& at, std::uint32_t symbol,
                            std::uint16_t file_line) {
  XrefTables& t = *store.tables;
  const std::uint32_t span = t.span;
  const std::uint64_t line = at.lines_read;
  const std::uint32_t place = store.xref_file_place;

  {
    const XrefSymbol& s = t.symbols[symbol];
    // A name used twice on a line is recorded once.
    if (s.last_ref != kXrefNone && s.last_span == span && s.last_line == line) return kXrefNone;
  }
  if (t.pending && (t.pending_span != span || t.pending_lines != line) && !flush_pending(t))
    return exhausted(store, kXrefNone);
  if (at.global && t.symbols[symbol].refs != kXrefNone && place != kXrefNone) {
    const Repeat r = is_repeat(t, symbol, place, file_line);
    if (r == Repeat::kYes) return kXrefNone;
    if (r == Repeat::kNoRoom) return exhausted(store, kXrefNone);
  }

  if (!xref_alloc(store, sizeof(XrefReference))) return kXrefNone;
  XrefSymbol& s = t.symbols[symbol];
  // Where the reference goes: the room left in the symbol's own group, the
  // shared group for a first reference, else a new group of its own.
  const bool first = s.refs == kXrefNone;
  const bool new_group = s.room == 0 && (!first || t.shared_left == 0);
  if (new_group && !t.refs.reserve(kRefGroup)) return exhausted(store, kXrefNone);
  const bool new_line = t.nline_refs == 0 || t.line_span != span || t.line_lines != line;
  const std::uint32_t on_line = new_line ? 0 : t.nline_refs;
  if (on_line >= t.line_refs_cap && !grow_array(t.line_refs, t.line_refs_cap, on_line + 1, kXrefNone))
    return exhausted(store, kXrefNone);
  if (t.places_active && place != kXrefNone && !add_place(t, symbol, place, file_line))
    return exhausted(store, kXrefNone);

  std::uint32_t index;
  if (s.room > 0) {
    index = s.last_ref + 1;
    --s.room;
  } else if (first) {
    if (new_group) {
      t.shared_next = t.refs.take(kRefGroup);
      t.shared_left = kRefGroup;
    }
    index = t.shared_next++;
    --t.shared_left;
  } else {
    index = t.refs.take(kRefGroup);
    s.room = kRefGroup - 1;
  }
  t.refs[index] = XrefReference{};
  t.refs[index].file_line = file_line;

  if (first)
    s.refs = index;
  else
    t.refs[s.last_ref].next = index;
  s.last_ref = index;
  s.last_span = span;
  s.last_line = line;
  t.line_refs[on_line] = index;
  t.nline_refs = on_line + 1;
  t.line_span = span;
  t.line_lines = line;
  if (place != kXrefNone) {
    t.pending = true;
    t.pending_place = place;
    t.pending_line = file_line;
    t.pending_span = span;
    t.pending_lines = line;
  }
  return index;
}

// Called for every identifier of a cross-referenced listing: everything it
// calls is compiled into it (flatten), however the compiler weighs the rest
// of the program.
[[gnu::flatten]] bool record_reference(XrefStore& store, const XrefLine& at, std::string_view name, int kind,
                                       std::uint16_t file_line, int brace_depth_at_name) {
  const int mode = at.mode;
  // 0: nothing is cross-referenced; negative: memory ran out, and the store
  // stays as it is until a later -C switch.
  if (mode <= 0) return false;
  if (name.size() == 1 && name[0] == '_') return false;
  XrefTables& t = *store.tables;
  kind = kind ? 1 : 0;
  if (kind == 1) {
    if (mode == 1) return false;
    // A function is named in the filter with "()" behind it (and without a
    // filter every name is taken: the text is not made).
    if (at.filter->filter_loaded) {
      t.filter_text.assign(name);
      t.filter_text += "()";
      if (!filter_accepts(*at.filter, t.filter_text)) return false;
    }
  } else {
    if (mode == 2) return false;
    if (!filter_accepts(*at.filter, name)) return false;
  }

  const std::uint32_t symbol = find_or_add_symbol(store, name, kind);
  if (symbol == kXrefNone) return false;
  const bool tagged = brace_depth_at_name != 0 && store.in_function;
  const std::uint32_t context = context_for(store, t, tagged);
  if (context == kXrefNone) {
    store.ran_out = true;
    return t.symbols[symbol].refs != kXrefNone;
  }
  const std::uint32_t index = add_reference(store, at, symbol, file_line);
  // No new reference: one of the line, or of the place, is there already;
  // or memory ran out, perhaps before the symbol's first.
  if (index == kXrefNone) return t.symbols[symbol].refs != kXrefNone;
  XrefReference& ref = t.refs[index];
  ref.listing_line = at.listing_line;
  ref.page = at.page;
  ref.context = context;
  return true;
}

bool xref_settle_line_page(XrefStore& store, std::uint64_t lines_read, std::int32_t page) {
  XrefTables& t = *store.tables;
  if (t.nline_refs == 0 || t.line_span != t.span || t.line_lines != lines_read) return false;
  for (std::uint32_t i = 0; i < t.nline_refs; ++i) t.refs[t.line_refs[i]].page = page;
  t.nline_refs = 0;
  return true;
}

const XrefSymbol& xref_symbol(const XrefStore& store, std::uint32_t index) {
  XrefTables& t = *store.tables;
  // The list's links are laid when it is first read after a change: the
  // store stays the same to its readers, only its links are filled in.
  if (t.order_stale) settle_order(t);
  return t.symbols[index];
}

std::uint32_t xref_name_count(const XrefStore& store) {
  XrefTables& t = *store.tables;
  if (t.order_stale) settle_order(t);
  return t.norder;
}

std::uint32_t xref_name_symbol(const XrefStore& store, std::uint32_t i) { return store.tables->order[i].symbol; }

const XrefReference& xref_reference(const XrefStore& store, std::uint32_t index) {
  return store.tables->refs[index];
}

const char* xref_reference_file(const XrefStore& store, const XrefReference& ref) {
  if (ref.context == kXrefNone) return "";
  return xref_file_text(store, store.tables->contexts[ref.context].file);
}

const char* xref_reference_function(const XrefStore& store, const XrefReference& ref) {
  if (ref.context == kXrefNone) return nullptr;
  const std::uint32_t f = store.tables->contexts[ref.context].function;
  return f == kXrefNone ? nullptr : xref_function_text(store, f);
}

XrefContextTexts xref_context_texts(const XrefStore& store, const XrefReference& ref) {
  XrefContextTexts texts;
  if (ref.context == kXrefNone) return texts;
  const XrefTables& t = *store.tables;
  const Context& c = t.contexts[ref.context];
  texts.file_id = c.file;
  texts.file = t.files.text(c.file);
  texts.file_len = t.files.length(c.file);
  if (c.function != kXrefNone) {
    texts.function = t.functions.text(c.function);
    texts.function_len = t.functions.length(c.function);
  }
  return texts;
}

const char* xref_file_text(const XrefStore& store, std::uint32_t id) {
  return store.tables->files.text(id);
}

const char* xref_function_text(const XrefStore& store, std::uint32_t id) {
  if (id == kXrefDeferred) return store.tables->function_text.c_str();
  return store.tables->functions.text(id);
}

std::size_t xref_footprint(const XrefStore& store) {
  const XrefTables& t = *store.tables;
  return sizeof(XrefTables) + t.symbols.bytes() + t.refs.bytes() + t.contexts.bytes() + t.places.bytes() +
         t.names.bytes() + t.by_name.bytes() + std::size_t{t.order_cap} * sizeof(OrderEntry) + t.files.bytes() +
         t.functions.bytes() + std::size_t{t.line_refs_cap} * sizeof(std::uint32_t);
}
