#include "platform/file_identity.h"

#include <sys/stat.h>

namespace {

FileId identity_of(const struct stat& sb) {
  return FileId{static_cast<std::uint64_t>(sb.st_dev), static_cast<std::uint64_t>(sb.st_ino)};
}

// fstat of the stream's descriptor; false for no stream or no descriptor.
bool stat_stream(std::FILE* stream, struct stat& sb) {
  if (!stream) return false;
  const int fd = fileno(stream);
  return fd >= 0 && fstat(fd, &sb) == 0;
}

}  // namespace

bool path_identity(const std::string& host_path, FileId& id) {
  struct stat sb;
  // stat follows symbolic links, so a link gets the identity of its target.
  if (stat(host_path.c_str(), &sb) != 0) return false;
  id = identity_of(sb);
  return true;
}

bool is_regular_path(const std::string& host_path) {
  struct stat sb;
  return stat(host_path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

bool stream_identity(std::FILE* stream, FileId& id) {
  struct stat sb;
  if (!stat_stream(stream, sb)) return false;
  id = identity_of(sb);
  return true;
}

bool regular_file_identity(std::FILE* stream, FileId& id) {
  struct stat sb;
  // The order matters: sb is uninitialised until stat_stream succeeds, so its mode is tested
  // second.
  if (!stat_stream(stream, sb) || !S_ISREG(sb.st_mode)) return false;
  id = identity_of(sb);
  return true;
}
