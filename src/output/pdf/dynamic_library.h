// A shared library opened at run time, for the libraries only the PDF device
// needs: the program is linked without them, so that a text listing never
// maps them, and their functions are found by name when first wanted.
#pragma once

#include <string>
#include <type_traits>

// Invariants: the library, once opened, stays open for the life of the
// process (the functions found in it are kept in static tables); why()
// holds the first failure, empty while there is none.
class DynamicLibrary {
 public:
  // Opens the library named (a soname such as "libfontconfig.so.1").
  explicit DynamicLibrary(const char* soname);

  // Sets slot to the function of that name, or to null (and notes it) when
  // the library did not open or lacks it.
  template <class Function>
  void find(Function& slot, const char* name) {
    static_assert(std::is_pointer_v<Function>);
    slot = reinterpret_cast<Function>(symbol(name));
  }
  // True when the library opened and every function asked for was found.
  bool complete() const { return why_.empty(); }
  // The first failure: the loader's message, or the function not found.
  const std::string& why() const { return why_; }

 private:
  void* symbol(const char* name);

  void* handle_ = nullptr;
  std::string soname_;
  std::string why_;
};

// A library's table of functions as it was loaded: whole, or not at all
// (with the reason).
template <class Table>
struct LoadedTable {
  Table functions{};
  bool ok = false;
  std::string why;
};

// The table of the library soname, filled by fill(lib, table) the first
// time it is asked for (each call site its own table, kept for the life of
// the process). Gives the table when every function was found, else null
// and the reason in *why (when given).
template <class Table, class Fill>
const Table* load_once(const char* soname, Fill fill, std::string* why) {
  static const LoadedTable<Table> loaded = [&] {
    LoadedTable<Table> l;
    DynamicLibrary lib(soname);
    fill(lib, l.functions);
    l.ok = lib.complete();
    l.why = lib.why();
    return l;
  }();
  if (!loaded.ok && why != nullptr) *why = loaded.why;
  return loaded.ok ? &loaded.functions : nullptr;
}
