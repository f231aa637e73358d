// Which file a name or an open stream stands for, as this host knows it:
// its device and inode. Two names of one file (a link), or two streams on
// one file (one of them perhaps a standard stream), have the same identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

template <>
struct std::hash<FileId> {
  std::size_t operator()(const FileId& id) const noexcept {
    return std::hash<std::uint64_t>{}(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
  }
};

// The identity of the file at a host path, without opening it; false when
// it cannot be had.
bool path_identity(const std::string& host_path, FileId& id);

// Whether the host path names a regular file (following links); false for
// a device, a FIFO, a socket, a directory, and a path that names nothing.
bool is_regular_path(const std::string& host_path);

// The identity of whatever stands behind the open stream; false when the
// system cannot tell it (a closed or failing stream).
bool stream_identity(std::FILE* stream, FileId& id);

// The same for a regular file only: false for a terminal, a pipe or a
// device too, which no source file can be.
bool regular_file_identity(std::FILE* stream, FileId& id);
