/*
 * Reads the parts of a patch's ini text: the section name that belongs to a character, the title,
 * type and counts, the numbers a run needs, and a character's find-and-replace edits. The readers
 * differ in how they take bad numbers. ReadPatchDefinition turns them into 0, while
 * ReadPatchSettings and ReadCharacterEdits fail with a Malformed status whose message names the
 * patch, the place and the value. Most tests are tables of ini text and expected results, run
 * through one loop.
 */
#include "patches/patch_definition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ini.h"
#include "support/test_support.h"

namespace zendri {
namespace {

// The name is a block written twice, followed by pal.defaults. The block is the display name, the
// display name again and the author, each with a colon after it, and then one more colon: Kai and
// Tomo give "Kai:Kai:Tomo::". Absent keys count as empty, so with none of the three set only the
// eight colons remain.
TEST(CharacterSectionNameTest, FollowsTheStepsExactly) {
  struct Case {
    const char* info;  // lines of the [Info] section
    const char* expected;
  };
  // A remark is cut at its semicolon, but the blank before it stays: "Kai ;nick" becomes "Kai "
  // with the blank at the end.
  const Case cases[] = {
      {"displayname = Kai\r\nauthor = Tomo\r\npal.defaults = 1,2,3",
       "Kai:Kai:Tomo::Kai:Kai:Tomo::1,2,3"},
      {"displayname =\r\nauthor = Tomo", "::Tomo::::Tomo::"},
      // The remark cut of the author takes the ":" after it along.
      {"displayname = Kai\r\nauthor = Tomo ; edited\r\npal.defaults = 1",
       "Kai:Kai:Tomo :Kai:Kai:Tomo :1"},
      {"displayname = Kai ;nick\r\nauthor = Tomo\r\npal.defaults = 1",
       "Kai :Kai :Tomo::Kai :Kai :Tomo::1"},
      {"displayname = Kai\r\nauthor = Tomo\r\npal.defaults = 1,2 ; best",
       "Kai:Kai:Tomo::Kai:Kai:Tomo::1,2 "},
      // The value is raw: only the reader's enclosing quotes go.
      {"displayname = \"Kai\"\r\nauthor = 'To mo'",
       "Kai:Kai:To mo::Kai:Kai:To mo::"},
      // `name` is never a stand-in for an empty display name.
      {"name = KFM", "::::::::"},
  };
  for (const Case& c : cases) {
    IniFile def(std::string("[Info]\r\n") + c.info + "\r\n[Files]\r\n");
    EXPECT_EQ(CharacterSectionName(def), c.expected) << c.info;
  }
}

TEST(PatchDefinitionTest, ReadsTitleTypeAndTheSevenCounts) {
  // Section and key names are written here in mixed case, such as [CMD] and T, and must be found
  // all the same.
  IniFile patch(
      "[Patch Info]\r\ntitle = Tag\r\ntype = 4\r\nreplace = 2.5\r\n"
      "[hyper]\r\nt = 1\r\n[animation]\r\nt = 3.5\r\n[lastanimation]\r\n"
      "t = x\r\n[CMD]\r\nT = 2\r\n[code if]\r\nt = -1\r\n[addhyper]\r\n"
      "t = 99999999999\r\n");
  PatchDefinition def = ReadPatchDefinition(patch, "/pf/tag.ini");
  EXPECT_EQ(def.path, "/pf/tag.ini");
  EXPECT_EQ(def.title, "Tag");
  EXPECT_EQ(def.type, 4);
  EXPECT_EQ(def.replace, 2);  // a half goes to the even neighbour
  EXPECT_EQ(def.hyper_count, 1);
  // 3.5 goes up to 4 while 2.5 above went down to 2, so halves are rounded to the even number and
  // not simply up or down.
  EXPECT_EQ(def.animation_count, 4);
  EXPECT_EQ(def.last_animation_count, 0);  // not a number
  EXPECT_EQ(def.cmd_count, 2);
  // A negative count is kept as it is, not raised to 0.
  EXPECT_EQ(def.code_if_count, -1);
  EXPECT_EQ(def.add_hyper_count, 0);  // beyond 32 bits

  // The counts are read again for every character from the file as it is.
  IniFile changed("[hyper]\r\nt = 7\r\n");
  // Overwrites the counts in an existing definition. A section that is absent from the new text
  // sets its count back to 0, so nothing is left over from the earlier read, and the title stays.
  ReadPatchCounts(changed, def);
  EXPECT_EQ(def.hyper_count, 7);
  EXPECT_EQ(def.animation_count, 0);
  EXPECT_EQ(def.title, "Tag");
}

// Adds the final line break itself, so `lines` needs breaks only between its entries.
std::string PatchInfo(const std::string& lines) {
  return "[patch info]\r\ntitle = T\r\n" + lines + "\r\n";
}

TEST(PatchSettingsTest, ReadsTheNumbersARunNeeds) {
  struct Case {
    const char* lines;
    int32_t var_count;
    bool ai_check;
    double statescan;
  };
  // var is rounded like the counts, 2.5 to 2 and 3.5 to 4, and then held between 0 and 2147483647:
  // -3 gives 0 and 99999999999.5 gives the upper limit. Any aicheck other than 0 counts as true,
  // 0.5 and -1 included. statescan keeps its fraction.
  const Case cases[] = {
      {"type=4\r\nvar=2\r\naicheck=1\r\nstatescan=4500\r\nreplace=3", 2, true,
       4500},
      {"type=4\r\nvar=2.5\r\naicheck=0\r\nstatescan=4500.7\r\nreplace=1", 2,
       false, 4500.7},
      {"type=4\r\nvar=3.5\r\naicheck=0.5", 4, true, 0},
      {"type=4\r\nvar=0.4\r\naicheck=-1", 0, true, 0},
      {"type=4\r\nvar=-3\r\naicheck=0", 0, false, 0},
      {"type=4\r\nvar=99999999999.5\r\naicheck=0", 2147483647, false, 0},
      // statescan is needed only when there are state placeholders.
      {"type=4\r\nvar=0\r\naicheck=0\r\nreplace=0\r\nstatescan=soon", 0, false,
       0},
  };
  for (const Case& c : cases) {
    Result<PatchSettings> settings =
        ReadPatchSettings(IniFile(PatchInfo(c.lines)), "p.ini");
    ASSERT_OK(settings);
    EXPECT_EQ(settings->type, 4) << c.lines;
    EXPECT_EQ(settings->var_count, c.var_count) << c.lines;
    EXPECT_EQ(settings->ai_check, c.ai_check) << c.lines;
    EXPECT_EQ(settings->statescan, c.statescan) << c.lines;
  }
}

TEST(PatchSettingsTest, RefusesValuesThatAreNotNumbers) {
  struct Case {
    const char* lines;
    const char* message;
  };
  // An absent key is reported with empty quotes. A type of 70000 is refused with the same wording,
  // whereas a var that is too large is cut down to its limit. The last two rows set replace=1,
  // which is what makes statescan necessary.
  const Case cases[] = {
      {"var=1\r\naicheck=1", "p.ini: type in [patch info] is not a number: ''"},
      {"type=four\r\nvar=1\r\naicheck=1",
       "p.ini: type in [patch info] is not a number: 'four'"},
      {"type=70000\r\nvar=1\r\naicheck=1",
       "p.ini: type in [patch info] is not a number: '70000'"},
      {"type=4\r\naicheck=1", "p.ini: var in [patch info] is not a number: ''"},
      {"type=4\r\nvar=2x\r\naicheck=1",
       "p.ini: var in [patch info] is not a number: '2x'"},
      {"type=4\r\nvar=2", "p.ini: aicheck in [patch info] is not a number: ''"},
      {"type=4\r\nvar=2\r\naicheck=on",
       "p.ini: aicheck in [patch info] is not a number: 'on'"},
      {"type=4\r\nvar=2\r\naicheck=1\r\nreplace=1",
       "p.ini: statescan in [patch info] is not a number: ''"},
      {"type=4\r\nvar=2\r\naicheck=1\r\nreplace=1\r\nstatescan=high",
       "p.ini: statescan in [patch info] is not a number: 'high'"},
  };
  for (const Case& c : cases) {
    IniFile patch(PatchInfo(c.lines));
    Result<PatchSettings> settings = ReadPatchSettings(patch, "p.ini");
    ASSERT_FALSE(settings.ok()) << c.lines;
    EXPECT_TRUE(settings.status().IsMalformed());
    EXPECT_EQ(settings.status().message(), c.message);
    // Both functions must word a fault alike. Each row has one bad value, so the list holds one
    // entry.
    std::vector<Status> problems = PatchSettingsProblems(patch, "p.ini");
    ASSERT_EQ(problems.size(), 1u) << c.lines;
    EXPECT_EQ(problems[0].message(), c.message);
  }
}

TEST(PatchSettingsTest, ListsEveryProblemAndSparesOtherTypes) {
  IniFile all_bad(PatchInfo("type=4\r\nreplace=2"));
  // type is good; var, aicheck and statescan are absent, and replace=2 makes the last of them
  // count, hence 3.
  EXPECT_EQ(PatchSettingsProblems(all_bad, "p.ini").size(), 3u);

  // A type-3 patch changes no character, so it needs none of the numbers.
  Result<PatchSettings> old_format =
      ReadPatchSettings(IniFile(PatchInfo("type=3\r\nreplace=2")), "p.ini");
  ASSERT_OK(old_format);
  EXPECT_EQ(old_format->type, 3);
  // replace is still read for type 3, but here it does not make statescan necessary.
  EXPECT_EQ(old_format->replace, 2);
}

TEST(CharacterEditsTest, SplitsEachEditAtItsLastBar) {
  // In entry 1 the last bar divides the text, so a find text may contain bars and a replacement
  // may not. Either side may be empty, as entries 2 and 3 show.
  IniFile patch(
      "[Kai:x]\r\nt = 4\r\n1 = a|b|c\r\n2 = |ignored\r\n3 = ctrl = 0|\r\n"
      "4 = \"x | y\"\r\n");
  Result<std::vector<CharacterEdit>> edits =
      ReadCharacterEdits(patch, "Kai:x", "p.ini");
  ASSERT_OK(edits);
  ASSERT_EQ(edits->size(), 4u);
  EXPECT_EQ((*edits)[0].find, "a|b");
  EXPECT_EQ((*edits)[0].replacement, "c");
  EXPECT_EQ((*edits)[1].find, "");
  EXPECT_EQ((*edits)[1].replacement, "ignored");
  // Only the first "=" of the line ends the key; the second one belongs to the find text.
  EXPECT_EQ((*edits)[2].find, "ctrl = 0");
  EXPECT_EQ((*edits)[2].replacement, "");
  // The enclosing quotes go before the split, and the blanks beside the bar stay part of both
  // texts.
  EXPECT_EQ((*edits)[3].find, "x ");
  EXPECT_EQ((*edits)[3].replacement, " y");
}

TEST(CharacterEditsTest, SectionsWithoutACountGiveNone) {
  // An absent, empty, zero or negative count means no edits and is not an error, even when entry 1
  // is there. Only a count that is some other text is refused, as the next test shows.
  const char* files[] = {
      "[Kai:x]\r\n1 = a|b\r\n",         // no t
      "[Kai:x]\r\nt =\r\n1 = a|b\r\n",  // t is ""
      "[Kai:x]\r\nt = 0\r\n1 = a|b\r\n",
      "[Kai:x]\r\nt = -2\r\n1 = a|b\r\n",
      "[Other:y]\r\nt = 1\r\n1 = a|b\r\n",  // no section of this character
  };
  for (const char* file : files) {
    Result<std::vector<CharacterEdit>> edits =
        ReadCharacterEdits(IniFile(file), "Kai:x", "p.ini");
    ASSERT_OK(edits);
    EXPECT_TRUE(edits->empty()) << file;
  }
}

TEST(CharacterEditsTest, RefusesACountOrAnEditItCannotUse) {
  struct Case {
    const char* file;
    const char* message;
  };
  // In "entry 2: 2 has no" the first number is the entry and the second is its key. The last row
  // promises two edits but holds one: the absent entry reads as empty text, which has no bar, and
  // the whole read fails although entry 1 is good.
  const Case cases[] = {
      {"[Kai:x]\r\nt = two\r\n1 = a|b\r\n",
       "p.ini: [Kai:x] t is not a number: 'two'"},
      {"[Kai:x]\r\nt = 2\r\n1 = a|b\r\n2 = no bar\r\n",
       "p.ini: [Kai:x] entry 2: 2 has no '|' between find and replacement "
       "text: 'no bar'"},
      {"[Kai:x]\r\nt = 2\r\n1 = a|b\r\n",
       "p.ini: [Kai:x] entry 2: 2 has no '|' between find and replacement "
       "text: ''"},
  };
  for (const Case& c : cases) {
    Result<std::vector<CharacterEdit>> edits =
        ReadCharacterEdits(IniFile(c.file), "Kai:x", "p.ini");
    ASSERT_FALSE(edits.ok()) << c.file;
    EXPECT_TRUE(edits.status().IsMalformed());
    EXPECT_EQ(edits.status().message(), c.message);
  }
}

}  // namespace
}  // namespace zendri
