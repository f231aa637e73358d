// Opening a DOS-style name on this host. Each backslash becomes a slash;
// when the path does not open as given, each component is matched without
// regard to ASCII case against its directory's entries (an exact-case entry
// wins, else the first match in ascending byte order). A drive prefix such
// as A: stays part of the name (here it is simply part of the first
// component). A directory never opens: it fails as a missing file does.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The entries of the directories that lookups had to search, kept for the
// rest of a run: an include file named in another case than its own (every
// "#include" name is upper case) or missing from a directory costs a search
// of that directory, and a listing of a tree makes thousands. A run owns
// one; entries made in those directories after their first search are not
// seen by it.
class DirectoryCache {
 public:
  // The choice of match_component for component in dir (host form, "" for
  // the current directory): the exact-case entry, else the first entry in
  // ascending byte order that matches without regard to case. False when
  // there is none, or when the directory cannot be listed (the caller then
  // asks the file system itself).
  bool find(const std::string& dir, const std::string& component, std::string& chosen,
            bool& listed);

 private:
  struct Listing {
    bool listed = false;
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, std::string> lowered;  // lowered name -> its first entry
  };
  std::unordered_map<std::string, Listing> dirs_;
};

// Finds the file a DOS-style name stands for: anything but a directory.
// Gives true and the host path when there is one, false otherwise (no
// match, a component that is not a directory on the way, a directory at
// the end, an empty name). With a cache, directory searches are answered
// from it (and made once per directory).
bool resolve_dos_path(std::string_view name, std::string& host_path,
                      DirectoryCache* cache = nullptr);

// Finds the directory a DOS-style directory part stands for ("" is the
// current directory, host path "."). Used by the wildcard expansion. False
// when it names nothing, or something that is not a directory.
bool resolve_dos_directory(std::string_view name, std::string& host_path);

// The names of the entries of a directory (host form, "" for the current
// directory), "." and ".." left out, in the order the system gives them,
// appended to names. False when the directory does not open or its reading
// fails part way (names then holds what was read). Read with the system's
// own calls, so that an exhausted heap throws bad_alloc to the caller: the
// library's directory iterator allocates where it may not throw.
bool list_directory(const std::string& dir, std::vector<std::string>& names);

// True when the two host paths name the same file on disk (the same device
// and inode), whatever the names.
bool same_file(const std::string& a, const std::string& b);
