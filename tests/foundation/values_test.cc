/*
 * Pins down how values from definition files lose their remarks, quotes and blanks. There is one
 * cleaning for each kind of value, and they differ in the order of their steps and in what they
 * keep, so one cannot stand in for another. The tables show those differences byte by byte.
 */
#include "foundation/values.h"

#include <gtest/gtest.h>

#include <string>

namespace zendri {
namespace {

// Shared by the tables below: the raw value and what its cleaning returns.
struct Case {
  const char* value;
  const char* cleaned;
};

TEST(ValuesTest, TrimsBlanksButNotTabs) {
  EXPECT_EQ(TrimTrailingSpaces("   "), "");
  EXPECT_EQ(TrimTrailingSpaces(""), "");
  EXPECT_EQ(TrimTrailingSpaces(" a b  "), " a b");
  // The tab is no blank here, and it stops the trimming.
  EXPECT_EQ(TrimTrailingSpaces("a\t "), "a\t");
}

TEST(ValuesTest, CutsAtTheLastSemicolon) {
  // Earlier semicolons belong to the value, and the blank before the cut stays.
  EXPECT_EQ(CutAtLastSemicolon("a ; b ; c"), "a ; b ");
  EXPECT_EQ(CutAtLastSemicolon("abc"), "abc");
  EXPECT_EQ(CutAtLastSemicolon(";x"), "");
}

TEST(ValuesTest, CleansDefinitionValues) {
  const Case cases[] = {
      {"\"kfm.cmd\"\t ;remark", "kfm.cmd"},
      {"a ; b ; c", "a ; b"},
      {"A;B;C", "A;B"},
      {"\"K.F.M.\" ;name", "K.F.M."},
      {"Kung Fu Man", "Kung Fu Man"},
      {"  lead stays", "  lead stays"},
      {"\t\"x\"\t", "x"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanDefValue(c.value), c.cleaned) << c.value;
  }
}

TEST(ValuesTest, CleaningInPlaceKeepsTheRemarkInTheVariable) {
  std::string value = "\"kfm.cmd\"\t ;remark";
  EXPECT_EQ(CleanDefValueInPlace(value), "kfm.cmd");
  // Quotes and tabs are removed from the variable itself, while the cut at the semicolon and the
  // trim show only in the result.
  EXPECT_EQ(value, "kfm.cmd ;remark");
}

TEST(ValuesTest, CleansFileNamesForTheScans) {
  // The name ends three bytes after its last dot, which also drops most remarks. In "v1.0/kfm"
  // that dot is the one in the folder, so "0/k" is kept after it and the result is "v1.0/k".
  const Case cases[] = {
      {"common1.cns ;x", "common1.cns"},
      {"kfm.st", "kfm.st"},
      {"kfm.cnsx", "kfm.cns"},
      {"kfm", "kfm"},
      {"kfm.st ", "kfm.st "},  // a short extension keeps its blank
      {"add004basic.reb1", "add004basic.reb"},
      {"\"kfm.st\" ; states", "\"kfm.st\""},
      {"data/kfm.cns;a;b", "data/kfm.cns"},
      {"v1.0/kfm", "v1.0/k"},  // the last dot counts, wherever it is
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanFileNameValue(c.value), c.cleaned) << c.value;
  }
}

TEST(ValuesTest, CleansStateFileValues) {
  // Quotes go before the blanks at the end are trimmed, so the blank in front of the closing quote
  // is lost while the one inside the name stays.
  const Case cases[] = {
      {"\"kfm.st\" ; states", "kfm.st"},
      {"kfm.cns\t;x", "kfm.cns"},
      {"\"kfm .st \"", "kfm .st"},
      {"data\\kfm.air ;a;b", "data\\kfm.air ;a"},
      {"kfm.st", "kfm.st"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanStateFileValue(c.value), c.cleaned) << c.value;
  }
}

TEST(ValuesTest, CleansCommandValuesRemovingQuotesLast) {
  const Case cases[] = {
      {"\"kfm.cmd\" ;commands", "kfm.cmd"},
      {"kfm.cmd\t ;x", "kfm.cmd"},
      // The blank inside the quotes is shielded from the trim.
      {"\"kfm.cmd \"", "kfm.cmd "},
      {"kfm.cmd", "kfm.cmd"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanCommandFileValue(c.value), c.cleaned) << c.value;
  }
}

}  // namespace
}  // namespace zendri
