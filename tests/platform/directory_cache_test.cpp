// DirectoryCache: a directory is searched once, and every later lookup in it
// gives what resolve_dos_path gives without a cache: the exact-case entry,
// else the first case-insensitive match in byte order, else nothing.
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_run.h"

namespace {

TEST(DirectoryCache, AnswersAsTheUncachedLookup) {
  ScratchDir dir;
  dir.write("inc/Stdio.h", "a");
  dir.write("inc/STDIO.H", "b");
  dir.write("inc/types.h", "c");
  dir.write("inc/sys/stat.h", "d");
  dir.write("main.c", "e");
  DirectoryCache cache;
  const char* names[] = {
      "inc\\stdio.h",     // two case matches: STDIO.H sorts first
      "inc\\Stdio.h",     // the exact entry wins
      "INC\\TYPES.H",     // every component matched without case
      "inc\\SYS\\STAT.H",
      "inc\\missing.h",   // none
      "MAIN.C",
      "inc\\sys",         // a directory is no file
      "nowhere\\x.h",
  };
  for (int round = 0; round < 2; ++round) {  // the second round is answered from the cache
    for (const char* name : names) {
      std::string plain, cached;
      const bool found = resolve_dos_path(name, plain);
      EXPECT_EQ(resolve_dos_path(name, cached, &cache), found) << name;
      if (found) {
        EXPECT_EQ(cached, plain) << name;
      }
    }
  }
  std::string path;
  ASSERT_TRUE(resolve_dos_path("inc\\stdio.h", path, &cache));
  EXPECT_EQ(path, "inc/STDIO.H");
}

TEST(DirectoryCache, KeepsWhatItSawForTheRun) {
  // Entries made after a directory's search are not seen by that cache; a
  // new cache (the next run) sees them.
  ScratchDir dir;
  dir.write("a.h", "a");
  DirectoryCache cache;
  std::string path;
  EXPECT_FALSE(resolve_dos_path("LATER.H", path, &cache));
  dir.write("later.h", "b");
  EXPECT_FALSE(resolve_dos_path("LATER.H", path, &cache));
  DirectoryCache fresh;
  EXPECT_TRUE(resolve_dos_path("LATER.H", path, &fresh));
  EXPECT_EQ(path, "later.h");
}

}  // namespace
