#include "platform/program_location.h"

#include <filesystem>
#include <system_error>

std::string program_directory() {
  // The kernel's own link to the program's file: right whatever argv[0]
  // says and wherever the program was started from.
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !self.is_absolute()) return "";
  return self.parent_path().string();
}
