// How far the time and memory bounds of the end-to-end tests stretch in
// builds that are not optimised: Debug and sanitizer builds of the program
// run slower and bigger than the release one. Under AddressSanitizer freed
// memory waits in a quarantine of up to 256 MB before it is used again, so a
// run that frees much looks that much bigger.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kSlower = 8, kBigger = 12, kQuarantineMb = 300;
#elif !defined(NDEBUG)
inline constexpr double kSlower = 4, kBigger = 1.5, kQuarantineMb = 0;
#else
inline constexpr double kSlower = 1, kBigger = 1, kQuarantineMb = 0;
#endif
