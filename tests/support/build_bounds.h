// How far the time and memory bounds of the end-to-end tests stretch in
// builds that are not optimised: Debug and sanitizer builds of the program
// run slower and bigger than the release one. Under AddressSanitizer freed
// memory waits in a quarantine of up to 256 MB before it is used again, so a
// run that frees much looks that much bigger.
#pragma once

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer keeps shadow memory of several times the heap and runs
// every access through its checks.
inline constexpr double kSlower = 10, kBigger = 8, kQuarantineMb = 0;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr double kSlower = 8, kBigger = 12, kQuarantineMb = 300;
#elif !defined(NDEBUG)
inline constexpr double kSlower = 4, kBigger = 1.5, kQuarantineMb = 0;
#else
inline constexpr double kSlower = 1, kBigger = 1, kQuarantineMb = 0;
#endif

// A run lists on every processor it may use, and each thread beyond the
// first takes memory of its own (its stack, its arena of the C library's
// heap, the recordings of the listings it made ahead, which the run holds
// within 8 MB a thread): the bounds of a run's memory grow by this much for
// each. Less is used while the run's thread keeps up with the workers; on
// a loaded machine the workers fill their share (10 000 small listings on
// 15 threads peaked at 47 MB, 31 MB above the run on one thread).
inline constexpr double kPerThreadMb = 4;
