// Opening a file under its name or along the directories that an
// environment variable lists, separated by ';' or ':'. Every file the system reads
// by name goes through here: source and include files (INCLUDE, then the
// SEARCHPATH variable), the configuration and the filter file (PATH).
#pragma once

#include <string>
#include <string_view>

class TextFile;
class DirectoryCache;

// Tries the name as given, then for each non-empty entry of the variable
// (its name taken in upper case) the entry, a '\' unless the entry ends in
// one, and the name. Opens the first that exists into file and gives true;
// host_path (when given) receives the host path that was opened. Prints
// nothing; false when the name opens nowhere. With a cache, the searches of
// directories that names need are made once (see DirectoryCache).
bool search_open(TextFile& file, std::string_view name, std::string_view variable,
                 std::string* host_path = nullptr, DirectoryCache* cache = nullptr);

// The same search without the first try of the name as given: only the
// directories of the variable. For a second variable after a search_open
// that has already tried the name itself (a failed lookup of the name in
// the current directory is a directory scan, since names match without
// regard to case).
bool search_along(TextFile& file, std::string_view name, std::string_view variable,
                  std::string* host_path = nullptr, DirectoryCache* cache = nullptr);

// search_open for a file that is read only when it is a regular file: the
// first candidate that names a file decides. When it is a device, a FIFO or
// a socket, nothing is opened (a FIFO would wait for a writer, a device
// may never end), the search stops, and `irregular` receives its host path.
// False, as for search_open, when no file was opened.
bool search_open_regular(TextFile& file, std::string_view name, std::string_view variable,
                         std::string& irregular);

// Whether the search would find a file for the name (as search_open with
// name_itself, else as search_along), without opening it; host_path (when
// given) receives the host path of the file found.
bool search_finds(std::string_view name, std::string_view variable, bool name_itself,
                  DirectoryCache* cache = nullptr, std::string* host_path = nullptr);
