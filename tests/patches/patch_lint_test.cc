/*
 * Lints patch texts and compares the two lists of the report: problems, which make it not ok, and
 * warnings, which do not. Most tests take kGoodPatch, which yields neither, change one spot
 * through Changed, and run the result through Lint. The lists are compared whole, so an additional
 * message fails a test as well. For the values of an entry, the kind of message depends on who
 * needs them: a value that every character needs is a problem, one that only some need is a
 * warning. To decide that, the lint follows the placeholders in the tag code through the sections
 * that fill them in.
 */
#include "patches/patch_lint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text.h"
#include "support/memory_file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using Lines = std::vector<std::string>;

// A small patch that uses every section; every value it needs is there.
constexpr char kGoodPatch[] =
    "[patch info]\r\n"
    "title = Test Tag\r\n"
    "type = 4\r\n"
    "replace = 2\r\n"
    "statescan = 4500\r\n"
    "var = 1\r\n"
    "aicheck = 1\r\n"
    "[hyper]\r\n"
    "t = 1\r\n"
    "1 = assist\r\n"
    "1num = 3000\r\n"
    "1default = 0\r\n"
    "[animation]\r\n"
    "t = 1\r\n"
    "1 = stand\r\n"
    "1default = 0\r\n"
    "[lastanimation]\r\n"
    "t = 0\r\n"
    "[cmd]\r\n"
    "t = 1\r\n"
    "1 = punch\r\n"
    "1button = x\r\n"
    "1type = s\r\n"
    "1default = 200\r\n"
    "[code if]\r\n"
    "t = 1\r\n"
    "1default = 0\r\n"
    "1rep = ;c1\r\n"
    "1key = 1key\r\n"
    "[addhyper]\r\n"
    "t = 1\r\n"
    "1 = hype1\r\n"
    "1num = 3000\r\n"
    "1numend = 4999\r\n"
    "1move = 1\r\n"
    "1fallback = 0\r\n"
    "1default = 0\r\n"
    "[Kai:Kai:Tomo::Kai:Kai:Tomo::1,2,3]\r\n"
    "t = 1\r\n"
    "1 = ctrl = 0|ctrl = 1\r\n"
    "(/start cns)\r\n"
    "[Statedef !StateNum1!]\r\n"
    "anim = !stand!\r\n"
    "; 1slart!assist!slend1\r\n"
    ";c1value = 1key\r\n"
    "value = !punch!\r\n"
    "value = !hype1!\r\n"
    "var(!var1!) = 1\r\n"
    "(/end cns)\r\n"
    "(/start cmd statedef)\r\n"
    "[Statedef -1]\r\n"
    "(/end cmd statedef)\r\n"
    "(/start statedef 2)\r\n"
    "(/end statedef 2)\r\n"
    "(/start statedef 3)\r\n"
    "(/end statedef 3)\r\n";

// Lint stores its text at this path, and At puts the path in front of each expected message, so
// all three have to agree.
constexpr char kPath[] = "/pf/tag.ini";

// The good patch with `from` replaced by `to` (which must occur once).
std::string Changed(std::string_view from, std::string_view to) {
  // `from` must be unique because only its first place is changed. Lines such as "1default = 0"
  // stand in several sections, so the callers add neighbouring lines or a section header to pick
  // one.
  std::string text = kGoodPatch;
  const size_t at = text.find(from);
  // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
  // that returns a string.
  EXPECT_NE(at, std::string::npos) << from;
  // When the first search found nothing, `at` is npos and `at + 1` wraps to 0. This search then
  // covers the whole text, finds nothing again and adds no second failure.
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
  // Without this check, replace would throw for a position of npos. The unchanged text is returned
  // instead, with the failure already recorded.
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

LintReport Lint(const std::string& text) {
  // A new file system for each call, so no text is carried over from one case to the next.
  testing::MemoryFileSystem fs;
  fs.Add("/pf", "tag.ini", text);
  return LintPatch(fs, kPath);
}

std::string At(std::string_view line) {
  return std::string(kPath) + ": " + std::string(line);
}

// The texts in kGoodPatch depend on each other. The hyper entry replaces !assist! with a number,
// and only then is there a number between 1slart and slend1 for the code-if entry to read.
TEST(PatchLintTest, AGoodPatchHasNothingToSay) {
  LintReport report = Lint(kGoodPatch);
  EXPECT_TRUE(report.ok());
  EXPECT_EQ(report.problems, Lines{});
  EXPECT_EQ(report.warnings, Lines{});
}

TEST(PatchLintTest, AnUnreadableFileIsAProblem) {
  testing::MemoryFileSystem fs;
  LintReport report = LintPatch(fs, kPath);
  ASSERT_EQ(report.problems.size(), 1u);
  // rfind from position 0 can match only at the very start, so this checks the beginning of the
  // message and leaves the reason after it open.
  EXPECT_EQ(report.problems[0].rfind(At("cannot be read: "), 0), 0u)
      << report.problems[0];
}

TEST(PatchLintTest, NamesEachThingARunWouldRefuse) {
  struct Case {
    const char* from;
    const char* to;
    Lines problems;
  };
  // The section markers must match in case, unlike the names of ini sections. The limit on state
  // numbers comes from a sum: 4998 plus 2 replacements reaches 5000, beyond 4999. Large values are
  // shown with 15 significant digits, so 123456789012345678 appears as 1.23456789012346e+17. A
  // fault in the section of a single character is a problem too, even though only that character
  // stays unpatched.
  const Case cases[] = {
      {"title = Test Tag\r\n",
       "",
       {At("[patch info] has no title, so the patch is never offered")}},
      {"type = 4",
       "type = four",
       {At("type in [patch info] is not a number: 'four'")}},
      {"var = 1\r\n", "", {At("var in [patch info] is not a number: ''")}},
      {"aicheck = 1",
       "aicheck = yes",
       {At("aicheck in [patch info] is not a number: 'yes'")}},
      {"statescan = 4500\r\n",
       "",
       {At("statescan in [patch info] is not a number: ''")}},
      {"var = 1\r\naicheck = 1",
       "var = x\r\naicheck = y",
       {At("var in [patch info] is not a number: 'x'"),
        At("aicheck in [patch info] is not a number: 'y'")}},
      {"(/end cns)", "", {At("no end marker (/end cns)")}},
      {"(/start statedef 2)\r\n(/end statedef 2)",
       "(/end statedef 2)\r\n(/start statedef 2)",
       {At("end marker (/end statedef 2) stands before start marker "
           "(/start statedef 2)")}},
      {"(/start cmd statedef)",
       "(/START CMD STATEDEF)",
       {At("no start marker (/start cmd statedef)")}},
      {"var = 1\r\n",
       "var = 101\r\n",
       {At("var is 101, but a character has only 100 variable numbers")}},
      {"statescan = 4500",
       "statescan = 4998",
       {At("replace 2 from statescan 4998 needs state numbers above 4999, "
           "which are never handed out")}},
      // Too large for a 64-bit number: said in short, not wrapped.
      {"statescan = 4500",
       "statescan = 100000000000000000000",
       {At("replace 2 from statescan 1e+20 needs state numbers above "
           "4999, which are never handed out")}},
      {"statescan = 4500",
       "statescan = 123456789012345678",
       {At("replace 2 from statescan 1.23456789012346e+17 needs state "
           "numbers above 4999, which are never handed out")}},
      {"1 = ctrl = 0|ctrl = 1",
       "1 = ctrl = 0",
       {At("[Kai:Kai:Tomo::Kai:Kai:Tomo::1,2,3] entry 1: 1 has no '|' "
           "between find and replacement text: 'ctrl = 0' (that character "
           "is not patched)")}},
      {"1,2,3]\r\nt = 1",
       "1,2,3]\r\nt = one",
       {At("[Kai:Kai:Tomo::Kai:Kai:Tomo::1,2,3] t is not a number: 'one' "
           "(that character is not patched)")}},
  };
  for (const Case& c : cases) {
    LintReport report = Lint(Changed(c.from, c.to));
    EXPECT_FALSE(report.ok()) << c.from;
    // Also pins the order of the messages, var before aicheck, and that one fault brings no others
    // with it: without (/end cns) there is no further message about entries whose placeholders
    // stand in that part.
    EXPECT_EQ(report.problems, c.problems) << c.from;
  }
}

TEST(PatchLintTest, ValuesEveryCharacterNeedsAreProblems) {
  struct Case {
    const char* from;
    const char* to;
    const char* problem;
  };
  // These values are needed whatever the character holds. 1num is one of them for a hyper entry
  // whose placeholder is in the code. The cmd default becomes one when there is neither button nor
  // type to search by, and the code-if default when the marked number is a fixed 0 instead of one
  // filled in for the character.
  const Case cases[] = {
      {"1num = 3000\r\n1default = 0\r\n[animation]",
       "1default = 0\r\n[animation]",
       "[hyper] entry 1: 1num is missing (every character needs it)"},
      {"1num = 3000\r\n1default = 0\r\n[animation]",
       "1num = high\r\n1default = 0\r\n[animation]",
       "[hyper] entry 1: 1num is not a number: 'high' (every character needs "
       "it)"},
      // Neither button nor type: the search never finds a move.
      {"1button = x\r\n1type = s\r\n1default = 200\r\n", "",
       "[cmd] entry 1: 1default is missing (every character needs it)"},
      {"; 1slart!assist!slend1", "; 1slartabcslend1",
       "[code if] entry 1: the text between 1slart and slend1 is not a "
       "number: 'abc' (every character needs it)"},
      {"; 1slart!assist!slend1", "; slend1 1slart!assist!",
       "[code if] entry 1: the last slend1 stands before the last 1slart "
       "(every character needs the number between them)"},
      // A marked 0 always falls back to the default.
      {"; 1slart!assist!slend1\r\n;c1value = 1key\r\nvalue = !punch!\r\n"
       "value = !hype1!\r\nvar(!var1!) = 1\r\n(/end cns)\r\n",
       "; 1slart0slend1\r\n;c1value = 1key\r\n(/end cns)\r\n", nullptr},
  };
  for (const Case& c : cases) {
    std::string text = Changed(c.from, c.to);
    // A null problem picks out the marked-0 row. Its second change includes the 1rep line that
    // follows, so that only the default of the code-if entry goes and those of the other sections
    // stay.
    if (c.problem == nullptr) {
      // The marked-0 case also needs its default removed.
      text = ReplaceAll(text, "t = 1\r\n1default = 0\r\n1rep", "t = 1\r\n1rep");
      LintReport report = Lint(text);
      EXPECT_EQ(report.problems,
                Lines{At("[code if] entry 1: 1default is missing (every "
                         "character needs it)")});
      continue;
    }
    LintReport report = Lint(text);
    EXPECT_EQ(report.problems, Lines{At(c.problem)}) << c.from;
  }
}

TEST(PatchLintTest, ValuesOnlySomeCharactersNeedAreWarnings) {
  struct Case {
    const char* from;
    const char* to;
    const char* warning;
  };
  // Several rows are the counterpart of a problem in the test above. A missing 1num stops every
  // character, but a missing hyper default only those that need to fall back on it. The cmd
  // default is in the same position as long as a button is left to search by. A bad count in [cmd]
  // only leaves that section unused, while in a character's own section it is a problem.
  const Case cases[] = {
      {"1 = stand\r\n1default = 0\r\n", "1 = stand\r\n",
       "[animation] entry 1: 1default is missing (a character that needs it "
       "is not patched)"},
      {"1num = 3000\r\n1default = 0\r\n[animation]",
       "1num = 3000\r\n1default = none\r\n[animation]",
       "[hyper] entry 1: 1default is not a number: 'none' (a character that "
       "needs it is not patched)"},
      {"1type = s\r\n1default = 200\r\n", "1type = s\r\n",
       "[cmd] entry 1: 1default is missing (a character that needs it is not "
       "patched)"},
      // The marked number comes from the hyper entry, so the character
      // decides whether the default is needed.
      {"t = 1\r\n1default = 0\r\n1rep", "t = 1\r\n1rep",
       "[code if] entry 1: 1default is missing (a character that needs it is "
       "not patched)"},
      // The code-if edits run first and may remove the placeholder.
      {"1move = 1\r\n", "1move = 40000\r\n",
       "[addhyper] entry 1: 1move is not a whole number from -32768 to 32767: "
       "'40000' (a character that needs it is not patched)"},
      {"1move = 1\r\n1fallback = 0\r\n1default = 0\r\n",
       "1move = 1\r\n1fallback = 0\r\n1default = x\r\n",
       "[addhyper] entry 1: 1default is not a number: 'x' (a character that "
       "needs it is not patched)"},
      {"1fallback = 0", "1fallback = on",
       "[addhyper] entry 1: 1fallback is not a number: 'on' (a character "
       "that needs it is not patched)"},
      {"[cmd]\r\nt = 1", "[cmd]\r\nt = one",
       "[cmd] t is not a number: 'one'; the section is not used"},
      {"; 1slart!assist!slend1", "; !assist!slend1",
       "[code if] entry 1: marker 1slart is not in the tag system code, so "
       "the entry is not used"},
      {"type = 4", "type = 3",
       "type is 3: a run with this patch changes no character"},
  };
  for (const Case& c : cases) {
    LintReport report = Lint(Changed(c.from, c.to));
    // A warning must leave the report ok. If it is not, the first problem is printed to show what
    // was found instead.
    EXPECT_TRUE(report.ok()) << c.from << "\n"
                             << (report.ok() ? "" : report.problems[0]);
    EXPECT_EQ(report.warnings, Lines{At(c.warning)}) << c.from;
  }
}

TEST(PatchLintTest, AddHyperValuesAreProblemsWithoutCodeIfEdits) {
  // With a count of 0 no code-if edit can take !hype1! out of the code before the add-hyper entry
  // needs it. The missing 1numend below therefore affects every character and is a problem, where
  // faulty add-hyper values were only warnings in the test above.
  std::string text = Changed("[code if]\r\nt = 1", "[code if]\r\nt = 0");
  text = ReplaceAll(text, "1numend = 4999\r\n", "");
  LintReport report = Lint(text);
  EXPECT_EQ(report.problems,
            Lines{At("[addhyper] entry 1: 1numend is missing (every "
                     "character needs it)")});
}

TEST(PatchLintTest, EntriesWhosePlaceholderIsGoneNeedNothing) {
  // Not in the code at all.
  LintReport unused =
      Lint(Changed("1 = stand\r\n1default = 0\r\n", "1 = absent\r\n"));
  // The entry now looks for !absent! and has lost its default as well, yet neither is reported.
  // The !stand! that nothing fills in any more brings no message either.
  EXPECT_TRUE(unused.ok());
  EXPECT_EQ(unused.warnings, Lines{});
  // Filled in by the hyper entry before the animation entry comes.
  LintReport taken =
      Lint(Changed("1 = stand\r\n1default = 0\r\n", "1 = assist\r\n"));
  EXPECT_TRUE(taken.ok());
  EXPECT_EQ(taken.warnings, Lines{});
  // A placeholder left in the code breaks the code-if number for everyone.
  LintReport left = Lint(Changed("1 = assist\r\n", "1 = helper\r\n"));
  EXPECT_EQ(left.problems,
            Lines{At("[code if] entry 1: the text between 1slart and slend1 "
                     "is not a number: '!assist!' (every character needs "
                     "it)")});
  // An add-hyper entry may leave its fallback out.
  LintReport no_fallback = Lint(Changed("1fallback = 0\r\n", ""));
  // Leaving 1fallback out is accepted, while a value that is not a number gives a warning, as in
  // the table of warnings.
  EXPECT_TRUE(no_fallback.ok());
  EXPECT_EQ(no_fallback.warnings, Lines{});
  // A type other than 4 uses nothing else of the file.
  LintReport old_format = Lint(
      ReplaceAll(Changed("type = 4\r\n", "type = 3\r\n"), "(/end cns)", ""));
  // For type 4 the missing (/end cns) would be a problem. Only ok() is checked, because type 3
  // itself brings a warning.
  EXPECT_TRUE(old_format.ok());
}

// Reads the example patch from the source folder on disk and not from memory. An edit to that file
// which causes so much as a warning fails this test.
TEST(PatchLintTest, TheBundledPatchIsClean) {
  const std::string path =
      testing::SourceDir() + "/examples/patches/zendri_tag.ini";
  LintReport report = LintPatch(FileSystem::Default(), path);
  EXPECT_EQ(report.problems, Lines{});
  EXPECT_EQ(report.warnings, Lines{});
}

}  // namespace
}  // namespace zendri
