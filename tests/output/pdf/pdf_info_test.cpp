// The document information: dates in the PDF's form (none when the form
// cannot hold them), the title of a document of listings, the dictionary.
#include "output/pdf/pdf_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PdfDateText, TheFormHoldsFourDigitsOfYearAndTheOffset) {
  struct Case {
    PdfDate date;
    const char* text;
  };
  const Case cases[] = {
      {{1988, 1, 1, 0, 0, 0, 0}, "D:19880101000000Z"},
      {{1988, 2, 29, 23, 59, 58, 0}, "D:19880229235958Z"},
      {{2024, 7, 1, 9, 5, 3, 3600}, "D:20240701090503+01'00'"},
      {{2024, 7, 1, 9, 5, 3, -19800}, "D:20240701090503-05'30'"},
      {{2024, 7, 1, 9, 5, 3, 20700}, "D:20240701090503+05'45'"},
      {{0, 1, 1, 0, 0, 0, 0}, "D:00000101000000Z"},
      {{9999, 12, 31, 23, 59, 59, 0}, "D:99991231235959Z"},
      // Outside the form: not written at all.
      {{10000, 1, 1, 0, 0, 0, 0}, ""},
      {{2147483647, 12, 29, 0, 0, 0, 0}, ""},
      {{-1, 12, 31, 0, 0, 0, 0}, ""},
      {{1988, 13, 1, 0, 0, 0, 0}, ""},
      {{1988, 1, 1, 24, 0, 0, 0}, ""},
      {{1988, 1, 1, 0, 0, 0, 86400}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pdf_date_text(c.date), c.text) << c.date.year << "-" << c.date.month;
}

std::string title_of(const std::vector<std::string>& listings, const std::vector<std::pair<int, std::string>>& titles = {}) {
  DocumentTitle t;
  int n = 0;
  for (const std::string& name : listings) {
    t.listing_begins(name);
    ++n;
    for (const auto& [listing, text] : titles)
      if (listing == n) t.title_given(text);
  }
  return t.text();
}

TEST(DocumentTitle, NamesTheFilesOrGivesTheFirstListingsTitle) {
  EXPECT_EQ(title_of({}), "Listing");
  EXPECT_EQ(title_of({"A.C"}), "A.C");
  // Copies and repeats are one file.
  EXPECT_EQ(title_of({"A.C", "A.C", "B.C"}), "A.C, B.C");
  EXPECT_EQ(title_of({"A.C", "B.C", "C.C"}), "A.C, B.C, C.C");
  EXPECT_EQ(title_of({"A.C", "B.C", "A.C", "C.C"}), "A.C, B.C, C.C");
  // Past three: the first and how many more.
  EXPECT_EQ(title_of({"A.C", "B.C", "C.C", "D.C"}), "A.C and 3 more");
  std::vector<std::string> ext4{"ACL.C"};
  for (int i = 1; i < 38; ++i) ext4.push_back("F" + std::to_string(i) + ".C");
  EXPECT_EQ(title_of(ext4), "ACL.C and 37 more");
  // The first listing's first title, as the page shows it, blanks trimmed.
  EXPECT_EQ(title_of({"Q.C", "W.C"}, {{1, "        A queue of integers        "}, {1, "Later"}}), "A queue of integers");
  // A later listing's title does not name the document.
  EXPECT_EQ(title_of({"Q.C", "W.C"}, {{2, "Word counts"}}), "Q.C, W.C");
  // Control characters are shown, not sent.
  EXPECT_EQ(title_of({"Q.C"}, {{1, "x\x1B]0;y\a"}}), "x^[]0;y^G");
  EXPECT_EQ(title_of({"\x1B[2J.C"}), "^[[2J.C");
}

TEST(PdfInfoDictionary, HoldsTheDatesOnlyWhenTheyCanBeWritten) {
  const std::string dated = pdf_info_dictionary("T", "S", "C", PdfDate{1988, 1, 1, 12, 0, 0, 0});
  EXPECT_NE(dated.find("/CreationDate (D:19880101120000Z) /ModDate (D:19880101120000Z)"), std::string::npos)
      << dated;
  EXPECT_NE(dated.find("/Subject "), std::string::npos);
  for (const std::optional<PdfDate>& none : {std::optional<PdfDate>{}, std::optional<PdfDate>{PdfDate{10000}}}) {
    const std::string undated = pdf_info_dictionary("T", "", "C", none);
    EXPECT_EQ(undated.find("Date"), std::string::npos) << undated;
    EXPECT_EQ(undated.find("/Subject"), std::string::npos) << undated;
    EXPECT_NE(undated.find("/Title "), std::string::npos) << undated;
  }
}

}  // namespace
