// The PDF's characters beyond its own font, end to end: CJK and emoji drawn
// from the installed faces that hold them, or as boxes when none does, and
// copied out either way; and the font libraries loaded only when needed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/common.h"
#include "support/pdf_tools.h"
#include "support/test_run.h"

namespace {

using namespace cli;

const std::string kDejaVuDir = "/usr/share/fonts/truetype/dejavu";
const std::string kDroidDir = "/usr/share/fonts/truetype/droid";
const std::string kDroid = kDroidDir + "/DroidSansFallbackFull.ttf";

// Text read as UTF-8, C as MODERN, every control sequence empty: the text
// listing then holds the words a PDF page shows.
const char* const kPlainConfig =
    "ENCODING = \"UTF-8\"; DIALECT = \"MODERN\";\n"
    "INITIALIZE; NORMAL; BDARK; EDARK; BCNTL; ECNTL;\n";

// A comment in Japanese, an author's name in Chinese, an emoji that DejaVu
// Sans draws in one colour and one that no installed face draws.
const char* const kSource =
    "/* \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x82\xB3\xE3\x83\xA1\xE3\x83\xB3\xE3\x83\x88 */\n"
    "/* .author \xE5\x91\xA8\xE7\x90\xB0\xE6\x9D\xB0 */\n"
    "int smile; /* \xF0\x9F\x98\x80 and \xF0\x9F\x9A\x80 */\n";

bool exists(const std::string& path) { return std::ifstream(path).good(); }

struct Drawn {
  ProcessResult text, pdf;
  std::string path;
};

// The source listed as text and as PDF, fontconfig knowing the fonts of
// font_dirs alone.
Drawn draw(const ScratchDir& dir, const std::vector<std::string>& font_dirs) {
  dir.write("cjk.c", kSource);
  dir.write("plain.cnf", kPlainConfig);
  ProcessOptions o = plain(dir.path());
  o.env.push_back({"TRCONFIG", dir.path() + "/plain.cnf"});
  o.env.push_back({"FONTCONFIG_FILE", fontconfig_file(dir.path(), font_dirs)});
  Drawn d;
  d.text = run_tarvo({"-H", "cjk.c"}, o);
  d.pdf = run_tarvo({"--pdf", "-H", "cjk.c"}, o);
  d.path = save_pdf(dir.path(), "cjk.pdf", d.pdf.out);
  return d;
}

// The document is valid, reads back without a warning and holds the text
// listing's words, the characters beyond its font among them.
void expect_the_text_listings_words(const Drawn& d) {
  ASSERT_EQ(d.pdf.status, 0) << d.pdf.err;
  EXPECT_EQ(d.pdf.err, d.text.err);
  const ToolResult check = run_tool("qpdf --check '" + d.path + "'");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
  EXPECT_EQ(run_tool("pdftotext '" + d.path + "' -").out.find("Syntax"), std::string::npos);
  const std::vector<std::string> pages = pdf_page_texts(d.path);
  ASSERT_EQ(pages.size(), 1u);
  std::string text = d.text.out;
  text.erase(text.find('\f'));
  const std::vector<std::string> words = words_of(pages[0]);
  EXPECT_EQ(words, words_of(text));
  for (const std::string w : {"日本語のコメント", "周琰杰", "😀", "🚀"}) {
    EXPECT_NE(std::find(words.begin(), words.end(), w), words.end()) << w;
  }
}

// How many embedded fonts' names end in each suffix.
int fonts_named(const std::string& pdf, const std::string& suffix) {
  int n = 0;
  for (const PdfFontRow& f : pdf_fonts(pdf)) n += f.name.ends_with("+" + suffix);
  return n;
}

TEST(PdfFonts, CjkAndEmojiAreDrawnFromTheFacesThatHoldThem) {
  // With fonts-droid-fallback installed (the test command installs it),
  // the CJK characters come from its face; without it they are boxes.
  const bool droid = exists(kDroid);
  ScratchDir dir;
  const Drawn d = draw(dir, droid ? std::vector<std::string>{kDejaVuDir, kDroidDir} : std::vector<std::string>{kDejaVuDir});
  expect_the_text_listings_words(d);
  EXPECT_EQ(fonts_named(d.path, "DejaVuSans"), 1);              // the smile
  EXPECT_EQ(fonts_named(d.path, "DroidSansFallback"), droid ? 1 : 0);
  EXPECT_EQ(fonts_named(d.path, "DejaVuSansMono"), 3);          // the rocket's box among them
  if (!droid) std::printf("[ skipped  ] %s is not installed: the CJK characters were boxes\n", kDroid.c_str());
}

TEST(PdfFonts, WithNoFallbackFontEveryMissingCharacterIsABox) {
  ScratchDir dir;
  const Drawn d = draw(dir, {});
  expect_the_text_listings_words(d);
  // The listing font's faces alone; its regular face draws the boxes.
  for (const PdfFontRow& f : pdf_fonts(d.path)) EXPECT_NE(f.name.find("+DejaVuSansMono"), std::string::npos) << f.name;
  EXPECT_EQ(fonts_named(d.path, "DejaVuSansMono"), 3);
}

// A run that lists first.c and then waits to open wait.c, a FIFO that this
// test holds: the libraries it mapped to list first.c can be read while it
// waits, and it ends when the FIFO is opened and closed.
class WaitingRun {
 public:
  WaitingRun(const ScratchDir& dir, const std::vector<std::string>& args, const std::string& first) {
    dir.write("first.c", first);
    fifo_ = dir.path() + "/wait.c";
    unlink(fifo_.c_str());
    if (mkfifo(fifo_.c_str(), 0600) != 0) return;
    const std::string conf = fontconfig_file(dir.path(), {kDejaVuDir, kDroidDir});
    const std::string out = dir.path() + "/out";
    pid_ = fork();
    if (pid_ == 0) {
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(o, 1);
      if (chdir(dir.path().c_str()) != 0) _exit(127);
      setenv("FONTCONFIG_FILE", conf.c_str(), 1);
      setenv("TRCONFIG", "none.cnf", 1);
      std::vector<char*> argv{const_cast<char*>(TARVO_BINARY)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(const_cast<char*>("first.c"));
      argv.push_back(const_cast<char*>("wait.c"));
      argv.push_back(nullptr);
      execv(TARVO_BINARY, argv.data());
      _exit(127);
    }
    // It waits for a writer of the FIFO once first.c is listed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      std::ifstream f("/proc/" + std::to_string(pid_) + "/wchan");
      std::string where;
      f >> where;
      if (where.find("partner") != std::string::npos || where.find("fifo") != std::string::npos) {
        waiting_ = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~WaitingRun() {
    // A writer that opens and closes the FIFO: the run reads an empty file
    // and ends.
    const int w = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
    if (w >= 0) close(w);
    if (pid_ > 0) {
      if (w < 0) kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool waiting() const { return waiting_; }
  // Whether a library whose file name holds name is mapped.
  bool maps(const std::string& name) const {
    std::ifstream f("/proc/" + std::to_string(pid_) + "/maps");
    std::stringstream s;
    s << f.rdbuf();
    return s.str().find(name) != std::string::npos;
  }

 private:
  std::string fifo_;
  pid_t pid_ = -1;
  bool waiting_ = false;
};

TEST(PdfFonts, TheFontLibrariesAreLoadedOnlyWhenNeeded) {
  const std::string cjk = "int x; /* \xE6\x97\xA5 */\n";
  const std::string latin = "int x; /* Gr\xC3\xBC\xC3\x9F" "e \xE2\x86\x92 */\n";
  struct Case {
    std::vector<std::string> args;
    std::string first;
    bool harfbuzz, fontconfig;
  };
  // A text listing maps neither, not even for CJK; a PDF maps HarfBuzz,
  // and fontconfig only once a character needs a face beyond the listing
  // font's.
  const Case cases[] = {
      {{"--quiet"}, cjk, false, false},
      {{"--quiet", "--pdf"}, latin, true, false},
      {{"--quiet", "--pdf"}, cjk, true, true},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WaitingRun run(dir, c.args, c.first);
    ASSERT_TRUE(run.waiting());
    EXPECT_EQ(run.maps("libharfbuzz"), c.harfbuzz) << c.args.size() << " " << c.first;
    EXPECT_EQ(run.maps("libfontconfig"), c.fontconfig) << c.args.size() << " " << c.first;
  }
}

}  // namespace
