// Which regular file an open stream writes, as this host knows it: its
// device and inode, to be compared with those of the files read (see
// TextFile::identity). Two streams on one file (through different names,
// or one of them a standard stream) have the same identity.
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
