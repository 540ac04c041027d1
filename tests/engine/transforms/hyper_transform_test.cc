/*
 * Checks how ApplyHyperSection puts a move number in place of the "!name!" placeholders of a
 * [hyper] section. Each number is tested against the animation and command files, and the entry's
 * default or 0 takes its place when it does not fit. The system text is returned while the
 * statedef blocks are edited in the context, and an assist entry that ends as 0 adds "Assist" to
 * missing_moves. A failure must leave the texts and that list unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/lookup/action_lookup.h"
#include "engine/lookup/state_lookup.h"
#include "engine/patch_context.h"
#include "engine/transforms/section_test_fixture.h"
#include "engine/transforms/transform.h"
#include "foundation/ini.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using testing::kPatchPath;
using testing::SectionFixture;

// Differs from kPlain3000 only in the power needed: 1000 makes state 3000 a hyper, 500 does not.
constexpr char kHyper3000[] =
    "[State -1]\r\nvalue = 3000\r\ntrigger1 = power >= 1000\r\n";
constexpr char kPlain3000[] =
    "[State -1]\r\nvalue = 3000\r\ntrigger1 = power >= 500\r\n";
constexpr char kHas3000[] = "[Begin Action 3000]\r\n";

TEST(HyperTransformTest, TheNumberSurvivesOnlyWhenItFits) {
  struct Case {
    const char* what;
    const char* keys;
    const char* animation;
    const char* commands;
    const char* result;
    // True in just the cases that end in 0, because an assist left without a number counts as a
    // missing move.
    bool reported;
  };
  // 1true=1 wants a hyper and leaving it out wants a plain move, so 3000 is refused in both
  // mismatched cases. The default is then taken as written, even 7 or -1 with no animation file,
  // unless 1revert=1 has it checked too: there 3100 has no action, so the result is 0.
  const Case cases[] = {
      {"a hyper asked for and present", "1true=1\r\n1default=0\r\n", kHas3000,
       kHyper3000, "3000", false},
      {"a hyper asked for, not a hyper", "1true=1\r\n1default=0\r\n", kHas3000,
       kPlain3000, "0", true},
      {"no hyper asked for, not a hyper", "1default=0\r\n", kHas3000,
       kPlain3000, "3000", false},
      {"no hyper asked for, a hyper", "1default=5\r\n", kHas3000, kHyper3000,
       "5", false},
      {"missing from the animation file", "1true=1\r\n1default=3100\r\n",
       "[Begin Action 3100]\r\n", kHyper3000, "3100", false},
      {"revert: the default is missing too", "1default=3100\r\n1revert=1\r\n",
       "[Begin Action 1]\r\n", kHyper3000, "0", true},
      {"revert: a number that fits stays", "1revert=1\r\n", kHas3000,
       kPlain3000, "3000", false},
      {"no animation file", "1default=7\r\n", "", kPlain3000, "7", false},
      {"no command file: no hyper", "1true=1\r\n1default=0\r\n", kHas3000, "",
       "0", true},
      {"a default below zero", "1default=-1\r\n", "", "", "-1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SectionFixture f(
        std::string("[hyper]\r\nt=1\r\n1=assist\r\n1num=3000\r\n") + c.keys,
        c.commands, c.animation);
    f.SetTexts("a=!assist!", "b=!assist!", "c=!assist!");
    Result<std::string> result = ApplyHyperSection(f.ctx, 1);
    ASSERT_OK(result);
    EXPECT_EQ(*result, std::string("a=") + c.result);
    EXPECT_EQ(f.ctx.statedef2_block, std::string("b=") + c.result);
    EXPECT_EQ(f.ctx.statedef3_block, std::string("c=") + c.result);
    EXPECT_EQ(f.ctx.missing_moves, c.reported
                                       ? std::vector<std::string>{"Assist"}
                                       : std::vector<std::string>{});
  }
}

TEST(HyperTransformTest, TheAssistEntryInAnyCase) {
  SectionFixture f(
      "[hyper]\r\nt=2\r\n1=ASSIST\r\n1num=3000\r\n1default=0\r\n"
      "2=super\r\n2num=3000\r\n2default=0\r\n",
      "", "");
  // The placeholder must be spelled as in the patch, so !assist! stays when the entry says ASSIST.
  // Only the test for the assist's name ignores case.
  f.SetTexts("!ASSIST! !super! !assist!");
  Result<std::string> result = ApplyHyperSection(f.ctx, 2);
  ASSERT_OK(result);
  EXPECT_EQ(*result, "0 0 !assist!");
  // Only the assist entry is reported, and only once.
  EXPECT_EQ(f.ctx.missing_moves, std::vector<std::string>{"Assist"});
}

TEST(HyperTransformTest, AnEntryNotInTheCodeIsSkipped) {
  // No report for an assist the code does not use, and its missing num is
  // never needed.
  SectionFixture f("[hyper]\r\nt=1\r\n1=assist\r\n", "", "");
  // The system text decides whether an entry is used: the placeholder in the statedef2 block does
  // not bring it in and is not replaced.
  f.SetTexts("code", "!assist!");
  Result<std::string> result = ApplyHyperSection(f.ctx, 1);
  ASSERT_OK(result);
  EXPECT_EQ(*result, "code");
  EXPECT_EQ(f.ctx.statedef2_block, "!assist!");
  EXPECT_TRUE(f.ctx.missing_moves.empty());
}

TEST(HyperTransformTest, ZeroPaddedActionsArePresent) {
  // There is no 1default, so the call would fail if action 020 were not taken as 20.
  SectionFixture f("[hyper]\r\nt=1\r\n1=h\r\n1num=20\r\n", "",
                   "[Begin Action 020]");
  f.SetTexts("!h!");
  Result<std::string> result = ApplyHyperSection(f.ctx, 1);
  ASSERT_OK(result);
  EXPECT_EQ(*result, "20");
}

TEST(HyperTransformTest, ANeededNumberMissingFailsAndChangesNothing) {
  struct Case {
    const char* keys;  // for entry 2
    const char* key;   // named in the message
  };
  // A remark after the number is not cut off, so "3000 ; super" is no number.
  const Case cases[] = {
      {"", "2num"},
      {"2num=abc\r\n", "2num"},
      {"2num=3000 ; super\r\n", "2num"},
      {"2num=3000\r\n", "2default"},  // 3000 missing from the animation file
      {"2num=3000\r\n2default=x\r\n", "2default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Entry 1 is the assist and would be reported; a failure later must
    // leave no report behind.
    SectionFixture f(std::string("[hyper]\r\nt=2\r\n1=assist\r\n1num=1\r\n"
                                 "1default=0\r\n2=h\r\n") +
                         c.keys,
                     "", "");
    // Entry 1 alone would succeed: action 1 is missing, so its default would turn !assist! into 0.
    f.SetTexts("!assist! !h!", "!assist!", "!h!");
    Result<std::string> result = ApplyHyperSection(f.ctx, 2);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.status().IsMalformed());
    EXPECT_EQ(result.status().message(), std::string(kPatchPath) +
                                             ": [hyper] entry 2: " + c.key +
                                             " is missing or not a number");
    EXPECT_EQ(f.ctx.system_text, "!assist! !h!");
    EXPECT_EQ(f.ctx.statedef2_block, "!assist!");
    EXPECT_EQ(f.ctx.statedef3_block, "!h!");
    EXPECT_TRUE(f.ctx.missing_moves.empty());
  }
}

TEST(HyperTransformTest, ADefaultIsNotNeededWhenTheNumberFits) {
  // 3000 is both present and a hyper, so the missing 1default is not asked for.
  SectionFixture f("[hyper]\r\nt=1\r\n1=h\r\n1num=3000\r\n1true=1\r\n",
                   kHyper3000, kHas3000);
  f.SetTexts("!h!");
  Result<std::string> result = ApplyHyperSection(f.ctx, 1);
  ASSERT_OK(result);
  EXPECT_EQ(*result, "3000");
}

}  // namespace
}  // namespace zendri
