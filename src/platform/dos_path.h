// Opening a DOS-style name on this host. Each backslash becomes a slash;
// when the path does not open as given, each component is matched without
// regard to ASCII case against its directory's entries (an exact-case entry
// wins, else the first match in ascending byte order). A drive prefix such
// as A: stays part of the name (here it is simply part of the first
// component). A directory never opens: it fails as a missing file does.
#pragma once

#include <string>
#include <string_view>

// Finds the file a DOS-style name stands for: anything but a directory.
// Gives true and the host path when there is one, false otherwise (no
// match, a component that is not a directory on the way, a directory at
// the end, an empty name).
bool resolve_dos_path(std::string_view name, std::string& host_path);

// Finds the directory a DOS-style directory part stands for ("" is the
// current directory, host path "."). Used by the wildcard expansion. False
// when it names nothing, or something that is not a directory.
bool resolve_dos_directory(std::string_view name, std::string& host_path);

// True when the two host paths name the same file on disk (the same device
// and inode), whatever the names.
bool same_file(const std::string& a, const std::string& b);
