// The paper of the system's own setting, as Debian's printing tools find
// it: the PAPERSIZE variable, else the first word of /etc/papersize, else
// A4.
#pragma once

#include <string>

struct Paper {
  std::string name;  // as found ("a4", "letter")
  double width;      // portrait, in points (1/72 inch)
  double height;
};

// The paper called name (case does not matter), or a zero-sized Paper when
// the name is not one of the known sizes.
Paper paper_named(const std::string& name);

// The paper of the setting: papersize_variable (the value of PAPERSIZE, or
// null when it is not set), else the first word of the file at
// papersize_file, else A4. A name that is not known is reported in
// *unknown (when given) and gives A4.
Paper system_paper(const char* papersize_variable, const char* papersize_file, std::string* unknown);
