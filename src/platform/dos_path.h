// Opening a DOS-style name on this host. Each backslash becomes a slash;
// when the path does not open as given, each component is matched without
// regard to ASCII case against its directory's entries (an exact-case entry
// wins, else the first match in ascending byte order). A drive prefix such
// as A: stays part of the name. A directory never opens: it fails as a
// missing file does.
#pragma once

#include <string>
#include <string_view>

// Finds the regular file a DOS-style name stands for. Gives true and the
// host path when there is one, false otherwise.
bool resolve_dos_path(std::string_view name, std::string& host_path);

// Finds the directory a DOS-style directory part stands for ("" is the
// current directory). Used by the wildcard expansion.
bool resolve_dos_directory(std::string_view name, std::string& host_path);
