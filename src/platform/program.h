// The program's name and version, as its messages, its sign-on and every
// page header show them.
#pragma once

inline constexpr const char* kProgramName = "Tarvo";
inline constexpr const char* kVersion = "05.14.88-286";
