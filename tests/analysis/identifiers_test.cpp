// The identifier scan: which identifiers reach the cross-reference store (and
// as which kind), where function definitions begin and bodies end, and the
// page ends and header function name that follow from them. Lines go
// through the pipeline's first steps (lexical state, directive pass 1) and
// then the scan, as in a listing.
#include "analysis/identifiers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/directives.h"
#include "analysis/lexer.h"
#include "run/context.h"
#include "run/line_steps.h"
#include "run/state.h"
#include "run/xref_entries.h"
#include "support/test_run.h"
#include "xref/store.h"

namespace {

using Strings = std::vector<std::string>;

class IdentifierScanTest : public ::testing::Test {
 protected:
  IdentifierScanTest() {
    st().opt.xref_mode = 3;
    st().show_function = 1;
    t_.run.output.page.page_number = 1;
    t_.run.output.head.file_name = "A.C";
    renew_xref_file_name(t_.run);
  }

  ListingState& st() { return t_.run.st; }
  XrefStore& store() { return t_.run.st.xref; }

  // One line through lexical state, directive pass 1 and the scan.
  void feed(const std::string& text) {
    ++st().listing_line;
    ++st().lines_read;
    ++file_line_;
    t_.run.output.page.page_before_pending = 0;
    t_.run.output.page.page_after_pending = 0;
    std::memcpy(line_->text, text.data(), text.size());
    line_->text[text.size()] = 0;
    line_->len = static_cast<int>(text.size());
    // As the pipeline does: the lexical update builds the line's map, which
    // the directive pass and the scan then ask.
    update_lexical_state(t_.run, *line_, &map_);
    directive_pass(t_.run, *line_, 1, &map_, scratch_);
    scan_identifiers(t_.run, line_->text, line_->len, file_line_, &map_);
  }
  void feed(const Strings& lines) {
    for (const std::string& l : lines) feed(l);
  }

  // The store in list order: "name/kind" and, for each reference, its file
  // line and, inside a function body, ":" and the function.
  Strings symbols() {
    Strings out;
    for (std::uint32_t s = store().xref_head; s != kXrefNone; s = xref_symbol(store(), s).next) {
      const XrefSymbol& sym = xref_symbol(store(), s);
      std::string item = std::string(xref_name(sym)) + "/" + std::to_string(sym.kind);
      for (std::uint32_t r = sym.refs; r != kXrefNone; r = xref_reference(store(), r).next) {
        const XrefReference& ref = xref_reference(store(), r);
        item += " " + std::to_string(ref.file_line);
        if (const char* f = xref_reference_function(store(), ref)) item += std::string(":") + f;
      }
      out.push_back(item);
    }
    return out;
  }

  TestRun t_;
  std::unique_ptr<SourceLine> line_ = std::make_unique<SourceLine>();
  LineLexMap map_;
  LineLexMap scratch_;  // the map the directive pass builds for itself
  std::uint16_t file_line_ = 0;
};

// --- declarations and definitions ---

TEST_F(IdentifierScanTest, PrototypeOnOneLineIsADeclaration) {
  store().in_function = 1;
  feed("int f(int a);");
  EXPECT_EQ(store().in_function, 0);
  EXPECT_EQ(t_.run.output.head.current_function, "");
  EXPECT_EQ(symbols(), (Strings{"a/0 1", "f/1 1"}));
}

TEST_F(IdentifierScanTest, PrototypeSplitOverTwoLinesIsTakenForADefinition) {
  feed("int f(int a,");
  EXPECT_EQ(store().in_function, 1);
  EXPECT_EQ(t_.run.output.head.current_function, "f");
  feed("      int b);");
  EXPECT_EQ(store().in_function, 1);  // the ';' is on another line
  EXPECT_STREQ(xref_function_text(store(), store().xref_function_name), "f()");
}

TEST_F(IdentifierScanTest, KAndRHeaderBeginsADefinitionAndItsBodyEndsIt) {
  st().opt.page_before_function = 1;
  st().opt.page_after_function = 1;
  feed("f(a, b)");
  EXPECT_EQ(store().in_function, 1);
  EXPECT_EQ(t_.run.output.head.current_function, "f");
  EXPECT_EQ(t_.run.output.page.page_before_pending, 1);
  feed("int a, b;");  // parameter declarations: outside braces, no function
  EXPECT_EQ(t_.run.output.page.page_before_pending, 0);
  feed("{");
  feed("  return g(a) + b;");
  EXPECT_EQ(t_.run.output.page.page_after_pending, 0);
  feed("}");
  EXPECT_EQ(t_.run.output.page.page_after_pending, 1);
  EXPECT_EQ(store().in_function, 0);
  EXPECT_EQ(t_.run.output.head.current_function, "");
  // The call inside the body is a function reference tagged with f; f's own
  // header line stands at depth 0 and carries no function.
  EXPECT_EQ(symbols(), (Strings{"a/0 1 2 4:f()", "b/0 1 2 4:f()", "f/1 1", "g/1 4:f()"}));
}

TEST_F(IdentifierScanTest, DefinitionThenDeclarationOnOneLineLeavesNoFunctionOpen) {
  feed("int f(void), g(int);");
  EXPECT_EQ(store().in_function, 0);  // g's ';' closes again what f opened
  EXPECT_EQ(t_.run.output.head.current_function, "f");
  EXPECT_STREQ(xref_function_text(store(), store().xref_function_name), "f()");
  EXPECT_EQ(symbols(), (Strings{"f/1 1", "g/1 1"}));
}

TEST_F(IdentifierScanTest, OneLineFunctionStaysOpenUntilALineLeavesTheOutermostBraces) {
  st().opt.page_after_function = 1;
  feed("int f(void) { return y; }");
  EXPECT_EQ(store().in_function, 1);  // the line began at depth 0: no end check
  EXPECT_EQ(t_.run.output.head.current_function, "f");
  EXPECT_EQ(t_.run.output.page.page_after_pending, 0);
  feed("int x;");
  EXPECT_EQ(store().in_function, 1);
  EXPECT_EQ(t_.run.output.head.current_function, "f");
  // The end of a struct at file scope closes it.
  feed("struct s {");
  feed("  int m;");
  EXPECT_EQ(t_.run.output.head.current_function, "f");
  feed("};");
  EXPECT_EQ(store().in_function, 0);
  EXPECT_EQ(t_.run.output.head.current_function, "");
  EXPECT_EQ(t_.run.output.page.page_after_pending, 1);  // in_function was still set from f
  EXPECT_EQ(symbols(), (Strings{"f/1 1", "m/0 4:f()", "s/0 3", "x/0 2", "y/0 1:f()"}));
}

TEST_F(IdentifierScanTest, CallInsideBracesIsNotADefinition) {
  feed("int f(void)");
  feed("{");
  feed("  g(1);");
  EXPECT_EQ(t_.run.output.head.current_function, "f");
  EXPECT_STREQ(xref_function_text(store(), store().xref_function_name), "f()");
}

TEST_F(IdentifierScanTest, ParenthesisWalkCountsParenthesesInStringsToo) {
  feed("int f(\")\");");  // the walk stops after the ')' in the string, at '"'
  EXPECT_EQ(store().in_function, 1);
  EXPECT_EQ(t_.run.output.head.current_function, "f");
}

TEST_F(IdentifierScanTest, BlanksBeforeTheParenthesisStillMakeACall) {
  feed("x = f \t (y) + z ;");
  EXPECT_EQ(symbols(), (Strings{"f/1 1", "x/0 1", "y/0 1", "z/0 1"}));
}

// --- page ends and the header's function name ---

TEST_F(IdentifierScanTest, PageBeforeADefinitionOnlyWhenThePageHasBegun) {
  st().opt.page_before_function = 1;
  feed("int g(void)");
  EXPECT_EQ(t_.run.output.page.page_before_pending, 1);
  t_.run.output.page.at_page_top = 1;
  feed("int h(void)");
  EXPECT_EQ(t_.run.output.page.page_before_pending, 0);
  EXPECT_EQ(t_.run.output.head.current_function, "h");
}

TEST_F(IdentifierScanTest, MacroWithParametersIsADefinitionWithoutAPageEnd) {
  st().opt.page_before_function = 1;
  feed("#define max(a, b) ((a) > (b) ? (a) : (b))");
  EXPECT_EQ(store().in_function, 1);
  EXPECT_EQ(t_.run.output.head.current_function, "max");
  EXPECT_EQ(t_.run.output.page.page_before_pending, 0);
  EXPECT_EQ(symbols(), (Strings{"a/0 1", "b/0 1", "max/1 1"}));
}

TEST_F(IdentifierScanTest, MacroConstantIsAVariableAndThePreprocessorWordIsNotOffered) {
  feed("#define MAX 10");
  feed("#ifdef MAX");
  EXPECT_EQ(symbols(), (Strings{"MAX/0 1 2"}));
}

TEST_F(IdentifierScanTest, FunctionNameGoesToTheHeaderOnlyWhileFunctionsAreShown) {
  st().show_function = 0;
  feed("int f(void)");
  EXPECT_EQ(store().in_function, 1);
  EXPECT_EQ(t_.run.output.head.current_function, "");
  EXPECT_STREQ(xref_function_text(store(), store().xref_function_name), "f()");
}

// --- what is offered ---

TEST_F(IdentifierScanTest, IncludeLineOffersNothingButASpacedOneDoes) {
  feed("#include <stdio.h>");
  EXPECT_EQ(symbols(), Strings{});
  feed("# include <stdio.h>");
  EXPECT_EQ(symbols(), (Strings{"h/0 2", "include/0 2", "stdio/0 2"}));
}

TEST_F(IdentifierScanTest, IncludeWordEndsTheScanEvenInACommentAndSkipsTheEndOfBody) {
  feed("y /* #include */ z");
  EXPECT_EQ(symbols(), Strings{"y/0 1"});
  feed("int f(void)");
  feed("{");
  feed("} /* #include */");
  EXPECT_EQ(store().in_function, 1);  // no end check on that line
  EXPECT_EQ(t_.run.output.head.current_function, "f");
}

TEST_F(IdentifierScanTest, IdentifiersInStringsCharactersAndCommentsAreNotOffered) {
  feed("x = \"abc def\"; /* ghi */ y = 'k'; // jkl");
  feed("/* a comment that goes on");
  feed("   inside */ after \"q\\\"r\" s");
  // "//" begins no comment for this program.
  EXPECT_EQ(symbols(), (Strings{"after/0 3", "jkl/0 1", "s/0 3", "x/0 1", "y/0 1"}));
}

TEST_F(IdentifierScanTest, KeywordTestIsExactCase) {
  feed("INT Int int _cs _x _ sizeof(x)");
  EXPECT_EQ(symbols(), (Strings{"INT/0 1", "Int/0 1", "_x/0 1", "x/0 1"}));
}

TEST_F(IdentifierScanTest, LettersAfterDigitsBeginIdentifiers) {
  feed("n = 0x1F + 10L + 1e5 + 42 + 7u;");
  EXPECT_EQ(symbols(), (Strings{"L/0 1", "e5/0 1", "n/0 1", "u/0 1", "x1F/0 1"}));
}

TEST_F(IdentifierScanTest, ModernDialectTakesNumbersWhole) {
  t_.run.set.dialect = Dialect::kModern;
  feed("n = 0x1fULL + 0xdeadbeef + 10UL + 1e3f + 1.5e+3L + 0x1p-4f + .5e-x + 1'000'000 + 0x7fff'ffff;");
  feed("m = e-1 + a.b1 + x1'y';");  // behind a name or a '-' that is no exponent's, names
  EXPECT_EQ(symbols(), (Strings{"a/0 2", "b1/0 2", "e/0 2", "m/0 2", "n/0 1", "x1/0 2"}));
  // The same with the calls only: a number before '(' is no function.
  st().opt.xref_mode = 2;
  feed("k = 1.5e+f(x) + g(1e3f) + 0x1f (y) + h(1);");
  EXPECT_EQ(symbols(), (Strings{"a/0 2", "b1/0 2", "e/0 2", "g/1 3", "h/1 3", "m/0 2", "n/0 1", "x1/0 2"}));
}

// Preprocessor lines in the modern dialect: a macro is a function only when
// '(' follows its name at once, and no preprocessor line begins a body.
TEST_F(IdentifierScanTest, ModernMacrosBeginNoFunction) {
  t_.run.set.dialect = Dialect::kModern;
  feed("#define SWAP_BYTES\t(swap_r_func_t)2");
  feed("# define SPACED (a)");
  feed("#define max(a, b) ((a) > (b) ? (a) : (b))");
  EXPECT_EQ(store().in_function, 0);
  EXPECT_EQ(t_.run.output.head.current_function, "");
  feed("struct wrapper {");
  feed("\tint member;");
  feed("};");
  EXPECT_EQ(symbols(), (Strings{"SPACED/0 2", "SWAP_BYTES/0 1", "a/0 2 3", "b/0 3", "max/1 3",
                                "member/0 5", "swap_r_func_t/0 1", "wrapper/0 4"}));
}

TEST_F(IdentifierScanTest, ModernPreprocessorLinesLeaveAnOpenBodyAsItWas) {
  t_.run.set.dialect = Dialect::kModern;
  st().opt.page_before_function = 1;
  t_.run.output.page.at_page_top = 0;
  feed("int f(void)");
  feed("{");
  feed("#define G(x) \\");  // a body of two lines, with braces
  feed("\tdo { g(x); } while (0)");
  feed("\tg(1);");
  feed("}");
  feed("#if defined(X) || H(y)");
  feed("int k;");
  // The names inside the body belong to f, the macro's too; the lines
  // after the body and the '#if' belong to none, and nothing asked for a
  // page before a function on a preprocessor line.
  EXPECT_EQ(symbols(), (Strings{"G/1 3:f()", "H/1 7", "X/0 7", "f/1 1", "g/1 4:f() 5:f()", "k/0 8",
                                "x/0 3:f() 4:f()", "y/0 7"}));
  EXPECT_EQ(store().in_function, 0);
  EXPECT_EQ(t_.run.output.page.page_before_pending, 0);
}

TEST_F(IdentifierScanTest, ModernIncludeIsAnIncludeAsTheDirectiveScanReadsIt) {
  t_.run.set.dialect = Dialect::kModern;
  feed("#INCLUDE <float.h> int a;");
  feed("# INCLUDE <stdio.h> b");
  feed("#inc <c.h> d");
  feed("x /* #include */ y \"#include\" z");  // in a comment or a string a '#' is text
  EXPECT_EQ(symbols(), (Strings{"x/0 4", "y/0 4", "z/0 4"}));
  // The same with the calls only.
  st().opt.xref_mode = 2;
  feed("#Include <e.h> f(x)");
  feed("g(x) /* #include */ h(y)");
  EXPECT_EQ(symbols(), (Strings{"g/1 6", "h/1 6", "x/0 4", "y/0 4", "z/0 4"}));
}

// --- modes ---

TEST_F(IdentifierScanTest, WithoutCrossReferenceDefinitionsAreStillRecognised) {
  st().opt.xref_mode = 0;
  st().opt.page_before_function = 1;
  feed("int f(int a)");
  EXPECT_EQ(store().in_function, 1);
  EXPECT_EQ(t_.run.output.head.current_function, "f");
  EXPECT_EQ(t_.run.output.page.page_before_pending, 1);
  EXPECT_STREQ(xref_function_text(store(), store().xref_function_name), "f()");
  EXPECT_EQ(symbols(), Strings{});
}

TEST_F(IdentifierScanTest, FunctionsOnlyModeStillSkipsVariables) {
  st().opt.xref_mode = 2;
  feed("int f(int a) { return g(a); }");
  EXPECT_EQ(symbols(), (Strings{"f/1 1", "g/1 1:f()"}));
}

TEST_F(IdentifierScanTest, AfterMemoryRanOutNothingIsOfferedOrRecognised) {
  st().opt.xref_mode = -3;
  st().opt.page_before_function = 1;
  feed("int f(int a)");
  EXPECT_EQ(store().in_function, 0);
  EXPECT_EQ(t_.run.output.head.current_function, "");
  EXPECT_EQ(t_.run.output.page.page_before_pending, 0);
  feed("{");
  store().in_function = 1;
  st().opt.page_after_function = 1;
  feed("}");
  EXPECT_EQ(store().in_function, 1);  // no end check either
  EXPECT_EQ(t_.run.output.page.page_after_pending, 0);
  EXPECT_EQ(symbols(), Strings{});
}

// --- the walk over calls only against the walk over every identifier ---

// Everything the scan leaves behind after each line, and the function
// symbols (or, with all_kinds, every symbol) with their references at the
// end. With with_map the scan gets the line's lexical map, as the pipeline
// gives it; without, it asks the lexer itself.
Strings trace(int mode, const Strings& lines, bool with_map = false, bool all_kinds = false,
              Dialect dialect = Dialect::kClassic) {
  TestRun t;
  t.run.set.dialect = dialect;
  ListingState& st = t.run.st;
  st.opt.xref_mode = mode;
  st.opt.page_before_function = 1;
  st.opt.page_after_function = 1;
  st.show_function = 1;
  t.run.output.head.file_name = "A.C";
  renew_xref_file_name(t.run);
  auto line = std::make_unique<SourceLine>();
  Strings out;
  std::uint16_t n = 0;
  for (const std::string& text : lines) {
    ++st.listing_line;
    ++st.lines_read;
    ++n;
    t.run.output.page.page_before_pending = t.run.output.page.page_after_pending = false;
    std::memcpy(line->text, text.data(), text.size());
    line->text[text.size()] = 0;
    line->len = static_cast<int>(text.size());
    LineLexMap map;
    update_lexical_state(t.run, *line, with_map ? &map : nullptr);
    scan_identifiers(t.run, line->text, line->len, n, with_map ? &map : nullptr);
    out.push_back(std::to_string(n) + ": in " + std::to_string(st.xref.in_function) + " fn " +
                  t.run.output.head.current_function + " before " + std::to_string(t.run.output.page.page_before_pending) +
                  " after " + std::to_string(t.run.output.page.page_after_pending) + " name " +
                  xref_function_text(st.xref, st.xref.xref_function_name));
  }
  const XrefStore& store = st.xref;
  for (std::uint32_t s = store.xref_head; s != kXrefNone; s = xref_symbol(store, s).next) {
    const XrefSymbol& sym = xref_symbol(store, s);
    if (sym.kind != 1 && !all_kinds) continue;
    std::string item = std::string(xref_name(sym)) + "/" + std::to_string(sym.kind);
    for (std::uint32_t r = sym.refs; r != kXrefNone; r = xref_reference(store, r).next) {
      const XrefReference& ref = xref_reference(store, r);
      const char* f = xref_reference_function(store, ref);
      item += " " + std::to_string(ref.file_line) + (f ? f : "");
    }
    out.push_back(item);
  }
  return out;
}

TEST(IdentifierScanWalks, CallsOnlyWalkFindsWhatTheFullWalkFinds) {
  // Lines of C-like tokens, heavy in what could trip the two walks apart:
  // '#' words, digits before letters, blanks before '(', strings, comments,
  // keywords and braces.
  const Strings pieces = {"f",  "g2", "_h", "int", "sizeof", "0x1F", "10L", "1e5", "9",  "#",
                          "#include", "# include", "#define", "##", "(",  ")",   ";",  ",",
                          "{",  "}",  "\"", "'",  "/*", "*/", "\\", " ",  "\t", " (",
                          "x(", "y (", "if", "while", "a1b", "_",    "include", "1.5e+", "1'0", ".", "-",
                          "e",  "//"};
  std::mt19937 rng(2024);
  for (int round = 0; round < 300; ++round) {
    Strings lines;
    for (int l = 0; l < 12; ++l) {
      std::string text;
      const int n = static_cast<int>(rng() % 14);
      for (int k = 0; k < n; ++k) text += pieces[rng() % pieces.size()];
      lines.push_back(text.substr(0, 197));
    }
    for (const Dialect d : {Dialect::kClassic, Dialect::kModern}) {
      const Strings full = trace(3, lines, false, false, d);
      // Mode 2 stores the same functions as mode 3 and leaves the same state.
      EXPECT_EQ(trace(2, lines, false, false, d), full) << "round " << round;
      // Mode 0 leaves the same state line by line, and stores nothing.
      Strings states(full.begin(), full.begin() + 12);
      EXPECT_EQ(trace(0, lines, false, false, d), states) << "round " << round;
    }
  }
}

TEST(IdentifierScanWalks, StretchWalkWithTheLineMapFindsWhatTheCharacterWalkFinds) {
  // The same kind of lines, now also with '#' words, identifiers and
  // "include" inside comments and strings: the walk by stretches of the
  // line's map must store the same symbols and references and leave the
  // same state as the walk character by character.
  const Strings pieces = {"f",  "g2",  "_h",  "int", "0x1F", "#",  "#include", "# include",
                          "#x", "(",   ")",   ";",   "{",    "}",  "\"",     "'",
                          "/*", "*/",  "\\", " ",   "x(",   "y ", "include",  "a1b",
                          "_",  "\\\"", "/", "*", "1.5e+", "1'0", ".", "-", "e", "//"};
  std::mt19937 rng(77);
  for (int round = 0; round < 300; ++round) {
    Strings lines;
    for (int l = 0; l < 12; ++l) {
      std::string text;
      const int n = static_cast<int>(rng() % 16);
      for (int k = 0; k < n; ++k) text += pieces[rng() % pieces.size()];
      lines.push_back(text.substr(0, 197));
    }
    for (int mode : {1, 3}) {
      for (const Dialect d : {Dialect::kClassic, Dialect::kModern}) {
        EXPECT_EQ(trace(mode, lines, true, true, d), trace(mode, lines, false, true, d))
            << "mode " << mode << " round " << round << " line 2 [" << lines[1] << "]";
      }
    }
  }
}

}  // namespace

namespace {

// The scan as a function of the line: what it reports, in order, as words.
struct Recorded final : IdentifierSink {
  std::vector<std::string> events;
  void function_header(std::string_view name, bool declaration, bool after_hash) override {
    events.push_back(std::string(declaration ? "declares " : "defines ") + std::string(name) +
                     (after_hash ? " after #" : ""));
  }
  void identifier(std::string_view name, bool called, int depth) override {
    events.push_back(std::string(name) + (called ? "()" : "") + "@" + std::to_string(depth));
  }
};

TEST(IdentifierScan, ReportsNamesAndHeadersInOrder) {
  using V = std::vector<std::string>;
  const struct {
    int mode;
    std::int16_t brace;  // at the line's start
    const char* line;
    bool reached_end;
    V events;
  } cases[] = {
      {3, 0, "int main(void) {", true, {"defines main", "main()@0"}},
      {3, 0, "int f(int a);", true, {"declares f", "f()@0", "a@0"}},
      {3, 1, "  x = g(y); /* z */ \"w\"", true, {"x@1", "g()@1", "y@1"}},
      {1, 1, "  x = g(y);", true, {"x@1", "g()@1", "y@1"}},
      {2, 1, "  x = g(y);", true, {"g()@1"}},  // without variables only the calls
      {3, 0, "#define M(a) (a)", true, {"defines M after #", "M()@0", "a@0", "a@0"}},
      {3, 0, "int a; #include <b.h> int c;", false, {"a@0"}},
      {0, 2, "  x = 1;", false, {}},  // no cross-reference, inside braces, no '}'
      // No cross-reference: the headers only, no names.
      {0, 0, "int f(a) { g(b); }", true, {"defines f"}},
      {0, 0, "int f(int a);", true, {"declares f"}},
  };
  for (const auto& c : cases) {
    IdentifierScan in;
    in.text = c.line;
    in.len = static_cast<int>(std::strlen(c.line));
    in.start.brace = c.brace;
    in.end_brace = lex_line(in.start, in.text, in.len).end.brace;
    in.mode = c.mode;
    Recorded sink;
    EXPECT_EQ(scan_identifiers(in, sink), c.reached_end) << c.line;
    EXPECT_EQ(sink.events, c.events) << c.line;
  }
}

}  // namespace
