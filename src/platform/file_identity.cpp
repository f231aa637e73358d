#include "platform/file_identity.h"

#include <sys/stat.h>

FileIdentity regular_file_identity(std::FILE* stream) {
  FileIdentity id;
  if (!stream) return id;
  const int fd = fileno(stream);
  struct stat sb;
  if (fd < 0 || fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) return id;
  id.device = static_cast<unsigned long long>(sb.st_dev);
  id.inode = static_cast<unsigned long long>(sb.st_ino);
  id.known = true;
  return id;
}
