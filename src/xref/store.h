// The cross-reference store: one symbol per distinct name and kind, kept in
// a doubly linked list in ascending order of character codes, each with the
// chain of its references in the order they were recorded.
//
// Symbols and references live in arenas of the store and point at each
// other by 32-bit index (kXrefNone for none), which keeps a reference at 16
// bytes. The list is what the listing walks; beside it the store keeps the
// indexes that make a lookup cost a hash probe and a new reference a
// constant amount of work, whatever the length of its chain. The list's
// links (all but its head) are laid by one sort of the names when the list
// is read after new names came (see xref_symbol).
//
// The file-name and function-name copies that references share are
// interned texts: each distinct text is held once, for the whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/alloc_fault.h"

struct FilterState;

// How a line's references are recorded, and where they stand: the
// cross-reference mode (0 none, 1 variables, 2 functions, 3 both; negative:
// memory ran out), whether it is global, the filter, and the listing's
// counts at the line.
struct XrefLine {
  int mode = 0;
  bool global = false;
  const FilterState* filter = nullptr;
  std::uint64_t lines_read = 0;
  std::uint16_t listing_line = 0;
  std::int32_t page = 0;
};

// The index of no symbol, no reference, no text.
inline constexpr std::uint32_t kXrefNone = 0xFFFFFFFFu;
// The id of a function name taken while nothing was cross-referenced: the
// text is held, and interned only when a reference needs it.
inline constexpr std::uint32_t kXrefDeferred = 0xFFFFFFFEu;

// One distinct name and kind.
struct XrefSymbol {
  const char* name = nullptr;  // the store's copy, held whole and NUL-terminated
  std::uint32_t name_len = 0;
  std::int16_t kind = 0;  // 1 function, 0 variable or constant
  // Slots left, after last_ref, in the group of references it has opened
  // (the store's layout; the listing does not look at it).
  std::uint16_t room = 0;
  std::uint32_t prev = kXrefNone;  // the symbol before it in sorted order
  std::uint32_t next = kXrefNone;  // the symbol after it in sorted order
  std::uint32_t refs = kXrefNone;  // its first reference

  // Indexes of the store; the listing does not look at them.
  std::uint32_t last_ref = kXrefNone;  // the chain's tail
  std::uint32_t twin = kXrefNone;      // the symbol of the same name and the other kind
  std::uint32_t hash = 0;
  // The line of the chain's last reference: the file span in which it was
  // recorded and the listing's lines_read, which tell two lines apart even
  // where listing line numbers repeat (another listing, a 16-bit wrap).
  std::uint32_t last_span = 0;
  std::uint64_t last_line = 0;
};

// One place where a name occurs.
struct XrefReference {
  std::uint32_t next = kXrefNone;     // the next reference of the same symbol
  std::uint32_t context = kXrefNone;  // the file and function in force (see xref_reference_file)
  // The page on which the line's first row was printed (settled by
  // xref_settle_line_page); for a line that was not printed, page_number
  // when the line was scanned.
  std::int32_t page = 0;
  std::uint16_t listing_line = 0;     // listing_line of the line
  std::uint16_t file_line = 0;        // the line's number within its own file
};

struct XrefTables;

struct XrefStore {
  XrefStore();
  ~XrefStore();
  XrefStore(XrefStore&&) noexcept;
  XrefStore& operator=(XrefStore&&) noexcept;

  std::uint32_t xref_head = kXrefNone;  // the first symbol in sorted order
  std::uint32_t xref_count = 0;         // symbols in the list
  bool in_function = false;  // a function definition was recognised and its body not yet left
  // The interned texts in force: the file being read, and "name()" of the
  // function last defined; kXrefNone when the copy could not be made,
  // kXrefDeferred for a function name not yet interned.
  std::uint32_t xref_file_name = kXrefNone;
  std::uint32_t xref_function_name = kXrefNone;
  // The place key of the file being read (see renew_xref_file_name).
  std::uint32_t xref_file_place = kXrefNone;
  // The number the listing gives this cross-reference, which names its
  // entries for links (XrefName::xref): set by the listing when the store
  // is empty as a listing begins; the store itself never changes it.
  std::uint32_t number = 0;

  // For tests: the blocks xref_alloc may hand out before one fails as if the
  // heap were exhausted (no limit unless a test sets one).
  AllocationBudget alloc_budget;
  // Memory ran out (or the test limit was used up) since the listing last
  // looked: set by whatever failed, cleared by the listing when it reports.
  bool ran_out = false;

  std::unique_ptr<XrefTables> tables;  // arenas, interned texts and indexes
};

// Every routine below that can run out of memory says so by setting
// store.ran_out (the listing reports it, once, and ends the recording).

// Accounts for one block of the store (symbol, name copy, reference,
// file-name or function-name copy) of size bytes. Gives true when it may be
// taken; false (and ran_out) when memory is exhausted or the test limit is
// used up.
bool xref_alloc(XrefStore& store, std::size_t size);

// in_function 0, the list empty. The symbols and references of an earlier
// cross-reference that was never listed go with it; interned texts stay.
void reset_xref_store(XrefStore& store);

// Releases every symbol and reference; the list is empty afterwards. The
// interned file and function names stay, as do in_function and the texts in
// force.
void release_xref_store(XrefStore& store);

// xref_file_name takes the name, held whole (its control bytes made
// visible, as the listing shows it), and xref_file_place the place (the
// name as given when place is empty): the text that tells two files apart
// in a global cross-reference, which records a place (place key and file
// line) once. The name shown drops a directory part, so two files of one
// name in two directories show alike but keep their places apart. Either is
// none when it could not be stored. Called at every listing start and on
// entering and leaving an include file: each call begins a new span of
// lines.
void renew_xref_file_name(XrefStore& store, std::string_view file_name,
                          std::string_view file_place = {});

// xref_function_name takes name followed by "()"; none when it could not
// be stored.
void renew_xref_function_name(XrefStore& store, std::string_view name);

// The same while nothing is cross-referenced: xref_function_name becomes
// kXrefDeferred, and the text is held aside until a reference needs it
// interned (most functions of a listing without a cross-reference never
// are). The block is counted now; when it cannot be had (ran_out),
// xref_function_name is none.
void defer_xref_function_name(XrefStore& store, std::string_view name);

// Offers an identifier: kind 1 function, 0 variable or constant. Records it
// as the mode and the filter allow, tagged with the enclosing function when
// brace_depth_at_name is not 0 and in_function is set. Stores nothing while
// the mode is 0 or negative. Gives true when the name's symbol of that kind
// holds a reference, that is when the cross-reference will list its entry
// (also when this line's reference was not added: the name counted on the
// line already, the place is held by a global cross-reference, or memory
// ran out after the symbol had references).
bool record_reference(XrefStore& store, const XrefLine& at, std::string_view name, int kind,
                      std::uint16_t file_line, int brace_depth_at_name);

// The references recorded for the line being listed (the current span and
// the listing's lines_read) take page as their page: the line has just been printed, and
// its first row stands on that page. References are recorded when the line
// is scanned, before it is printed, and the page may end in between (a page
// that is full ends only when its next line begins, and a page end forced
// before the line is made when it is printed). Does nothing when no
// reference of the line was recorded. Gives whether any was: a link may
// then lead to the line.
bool xref_settle_line_page(XrefStore& store, std::uint64_t lines_read, std::int32_t page);

// The symbol of that name and kind, created and linked into its place when
// missing (xref_head at once, the other links when the list is next read);
// kXrefNone when memory ran out (the list is then unchanged).
std::uint32_t find_or_add_symbol(XrefStore& store, std::string_view name, int kind);

// A new reference appended to the symbol's chain; kXrefNone when the symbol
// already has one on the current line, when a global cross-reference holds
// the place (same file text and file line) already, or when memory ran out.
// The caller fills listing_line, page and context.
std::uint32_t add_reference(XrefStore& store, const XrefLine& at, std::uint32_t symbol,
                            std::uint16_t file_line);

// About the heap the store holds, in bytes: the chunks of its records and
// the blocks of its texts and indexes (interned texts included).
std::size_t xref_footprint(const XrefStore& store);

// Reading the store (for the listing and for tests). Indexes must be valid.
// The first xref_symbol after new symbols came lays the list's links (a
// sort of the names, O(n log n)); the symbols' other fields, and every
// reference, read as they were recorded.
const XrefSymbol& xref_symbol(const XrefStore& store, std::uint32_t index);
const XrefReference& xref_reference(const XrefStore& store, std::uint32_t index);
// The list as an array of names, for a walk that reads ahead: the number of
// distinct names, and the first symbol of the i-th name in list order (the
// list holds it, then its twin when it has one). Lays the links as
// xref_symbol does.
std::uint32_t xref_name_count(const XrefStore& store);
std::uint32_t xref_name_symbol(const XrefStore& store, std::uint32_t i);
inline std::string_view xref_name(const XrefSymbol& s) { return {s.name, s.name_len}; }
// The reference's file name ("" when none was stored), NUL-terminated.
const char* xref_reference_file(const XrefStore& store, const XrefReference& ref);
// The reference's function, "name()", or nullptr outside function bodies.
const char* xref_reference_function(const XrefStore& store, const XrefReference& ref);
// The texts of a reference's context, with their lengths: the file name
// ("" when none was stored) and its id (kXrefNone for none), and the
// function, "name()", or nullptr outside function bodies. The same file id
// means the same file text.
struct XrefContextTexts {
  std::uint32_t file_id = kXrefNone;
  const char* file = "";
  std::size_t file_len = 0;
  const char* function = nullptr;
  std::size_t function_len = 0;
};
XrefContextTexts xref_context_texts(const XrefStore& store, const XrefReference& ref);
// The interned file-name or function-name text of an id ("" for none; for
// kXrefDeferred the function name held aside).
const char* xref_file_text(const XrefStore& store, std::uint32_t id);
const char* xref_function_text(const XrefStore& store, std::uint32_t id);

