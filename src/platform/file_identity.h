// Which file an open stream reads or writes, as this host knows it: its
// device and inode. Two streams on one file (through different names, or
// one of them a standard stream) have the same identity.
#pragma once

#include <cstdio>

struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool known = false;  // false: no regular file stands behind the stream
};

// The identity of the regular file behind the stream; known is false for
// anything else (a terminal, a pipe, a device, a closed or failing stream).
FileIdentity regular_file_identity(std::FILE* stream);

// True when both are known and name the same file.
inline bool same_identity(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode;
}
