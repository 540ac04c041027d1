/*
 * Checks how the [animation] and [lastanimation] sections turn a token into an action number and
 * write it over the !token! placeholders. The number comes from a remark beside a [Begin Action]
 * header; the option keys can then replace it with a default, an abort number or 0. Both sections
 * run through the same helpers and mostly the same tables, because they differ in which match they
 * take and in how they treat hypers. Failing entries must leave the context untouched.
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
#include "foundation/text.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using testing::kPatchPath;
using testing::SectionFixture;

// Picks the section name and the transform together. Apply and SectionName must agree on each
// value, or the patch would hold a section that the called transform does not read.
enum class Section { kAnimation, kLast };

Result<std::string> Apply(SectionFixture& f, Section section,
                          int32_t count = 1) {
  return section == Section::kAnimation
             ? ApplyAnimationSection(f.ctx, count)
             : ApplyLastAnimationSection(f.ctx, count);
}

std::string SectionName(Section section) {
  return section == Section::kAnimation ? "animation" : "lastanimation";
}

// The action a single entry ends up with, read from the system text
// "x=!mv!".
std::string Outcome(Section section, const std::string& keys,
                    const std::string& animation, const std::string& commands) {
  std::string patch = "[";
  patch += SectionName(section);
  patch += "]\r\nt=1\r\n1=mv\r\n";
  patch += keys;
  SectionFixture f(patch, commands, animation);
  f.SetTexts("x=!mv!");
  Result<std::string> result = Apply(f, section);
  // The error becomes the returned text, so a failed run shows its message in the caller's
  // comparison. The ASSERT macros cannot be used here, since they need a function that returns
  // void.
  if (!result.ok()) return result.status().message();
  return *result;
}

// 3000 is a hyper state, 40 has no state type, 200 is a standing move.
constexpr char kCommands[] =
    "[Statedef -1]\r\n"
    "[State -1, Super]\r\n"
    "type = ChangeState\r\n"
    "value = 3000\r\n"
    "trigger1 = statetype = S\r\n"
    "trigger1 = power >= 1000\r\n"
    "[State -1, Walk]\r\n"
    "value = 40\r\n"
    "trigger1 = ctrl\r\n"
    "[State -1, Stand]\r\n"
    "value = 200\r\n"
    "trigger1 = statetype = S\r\n";

// Each option is shown on both sides of its limit. With under, 1500 is above 999 and falls back to
// 20, while 200 is not above 200 and stays. With revert, default 5 has no [Begin Action 5] and
// becomes 0, while 6 has its header and stays. With type, state 40 has no state type: default 200
// is used if the animation file holds it, default 210 is not held and gives way to the abort
// number 9, or to 0 without one.
TEST(AnimationTransformTest, TheStepsForOneEntry) {
  const std::string found_200 = "; mv\r\n[Begin Action 200]\r\n";
  const std::string found_3000 = "; mv\r\n[Begin Action 3000]\r\n";
  const std::string found_40 = "; mv\r\n[Begin Action 40]\r\n";
  const std::string nothing = "; other\r\n[Begin Action 5]\r\n";
  struct Case {
    const char* what;
    std::string keys;
    std::string animation;
    std::string commands;
    const char* animation_result;
    // Differs from the first-match result in one case, where the default is the found hyper 3000.
    // The first-match search finds 3000, and a default equal to the refused hyper gives 0. The
    // last-match search drops 3000 by itself, so the default 3000 stays.
    const char* last_result;
  };
  const Case cases[] = {
      {"found, no options", "", found_200, kCommands, "x=200", "x=200"},
      {"found action 0 takes the default", "1default=7\r\n",
       "; mv\r\n[Begin Action 0]\r\n", kCommands, "x=7", "x=7"},
      {"a default of 0", "1default=0\r\n", "; mv\r\n[Begin Action 0]\r\n",
       kCommands, "x=0", "x=0"},
      {"a negative default", "1default=-1\r\n", nothing, kCommands, "x=-1",
       "x=-1"},
      {"a default with a fraction", "1default=2.5\r\n", nothing, kCommands,
       "x=2", "x=2"},
      {"under: a larger action falls back", "1under=999\r\n1default=20\r\n",
       "; mv\r\n[Begin Action 1500]\r\n", kCommands, "x=20", "x=20"},
      {"under: an equal action stays", "1under=200\r\n", found_200, kCommands,
       "x=200", "x=200"},
      {"revert: a default with no header", "1revert=1\r\n1default=5\r\n",
       "; other\r\n[Begin Action 6]\r\n", kCommands, "x=0", "x=0"},
      {"revert: a default with a header", "1revert=1\r\n1default=6\r\n",
       "; other\r\n[Begin Action 6]\r\n", kCommands, "x=6", "x=6"},
      {"hyper: the default is this very hyper", "1hyper=1\r\n1default=3000\r\n",
       found_3000, kCommands, "x=0", "x=3000"},
      {"hyper: another default", "1hyper=1\r\n1default=20\r\n", found_3000,
       kCommands, "x=20", "x=20"},
      {"hyper: no hyper, no default needed", "1hyper=1\r\n", found_200,
       kCommands, "x=200", "x=200"},
      {"type: no state type, default held", "1type=s\r\n1default=200\r\n",
       found_40 + "[Begin Action 200]\r\n", kCommands, "x=200", "x=200"},
      {"type: no state type, default missing from the animation file",
       "1type=s\r\n1default=210\r\n1abort=9\r\n", found_40, kCommands, "x=9",
       "x=9"},
      {"type: abort missing reads 0", "1type=s\r\n1default=210\r\n", found_40,
       kCommands, "x=0", "x=0"},
      {"type: the value is never compared", "1type=zzz\r\n", found_200,
       kCommands, "x=200", "x=200"},
      {"type: no command file gives a known type", "1type=s\r\n", found_40, "",
       "x=40", "x=40"},
      {"no animation file: the default", "1default=11\r\n", "", kCommands,
       "x=11", "x=11"},
      {"no animation file: revert makes it 0", "1default=11\r\n1revert=1\r\n",
       "", kCommands, "x=0", "x=0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Outcome(Section::kAnimation, c.keys, c.animation, c.commands),
              c.animation_result)
        << c.what;
    EXPECT_EQ(Outcome(Section::kLast, c.keys, c.animation, c.commands),
              c.last_result)
        << c.what;
  }
}

// The search ignores letter case, so token stand finds the remark Stand, and the remark may follow
// the header on its line. Neighbouring placeholders are replaced one by one, which gives 200200.
TEST(AnimationTransformTest, ReplacesInAllThreeTexts) {
  SectionFixture f("[animation]\r\nt=1\r\n1=stand\r\n", kCommands,
                   "[Begin Action 200] ; Stand");
  f.SetTexts("a=!stand! b=!stand!", "c=!stand!", "d=!stand!!stand!");
  Result<std::string> result = ApplyAnimationSection(f.ctx, 1);
  ASSERT_OK(result);
  EXPECT_EQ(*result, "a=200 b=200");
  EXPECT_EQ(f.ctx.statedef2_block, "c=200");
  EXPECT_EQ(f.ctx.statedef3_block, "d=200200");
  EXPECT_EQ(f.ctx.system_text, "a=!stand! b=!stand!");  // the caller stores
}

TEST(AnimationTransformTest, EntriesWhosePlaceholderIsNotInTheSystemText) {
  // The placeholder stands only in a statedef block: nothing is replaced,
  // and the missing default is never needed.
  SectionFixture only_block("[animation]\r\nt=1\r\n1=stand\r\n", "", "; other");
  only_block.SetTexts("code", "!stand!");
  Result<std::string> result = ApplyAnimationSection(only_block.ctx, 1);
  ASSERT_OK(result);
  EXPECT_EQ(*result, "code");
  EXPECT_EQ(only_block.ctx.statedef2_block, "!stand!");

  // The placeholder is matched with its case.
  SectionFixture other_case("[animation]\r\nt=1\r\n1=Stand\r\n", "", "; other");
  other_case.SetTexts("!stand!");
  // Success is the proof here: an entry that ran would find no action and fail for want of its
  // default.
  ASSERT_OK(ApplyAnimationSection(other_case.ctx, 1));

  // Two entries with one token: the first replaces it, the second (which
  // would need its missing default) is skipped.
  SectionFixture twice("[animation]\r\nt=2\r\n1=stand\r\n2=stand\r\n", "",
                       "; Stand\r\n[Begin Action 3]");
  twice.SetTexts("!stand!", "!stand!");
  result = ApplyAnimationSection(twice.ctx, 2);
  ASSERT_OK(result);
  EXPECT_EQ(*result, "3");
  // This block is edited because the system text held the placeholder too when entry 1 ran; in the
  // first case above it did not.
  EXPECT_EQ(twice.ctx.statedef2_block, "3");
}

TEST(AnimationTransformTest, ADefaultNeededButMissingFailsAndChangesNothing) {
  struct Case {
    const char* what;
    // Written for entry 1 and moved to entry 2 by turning every 1 into a 2, in values as well.
    // 1under=10 becomes 2under=20 and 1hyper=1 becomes 2hyper=2, so a new case must still hold
    // after that change.
    std::string keys;
    std::string animation;
  };
  // Action 0 counts as nothing found. The three checks at the end each refuse a number that was
  // found: 3000 as a hyper, 40 for its lack of a state type, and 200 for being above the limit.
  // The remark in "5 ; five" makes the whole value unreadable as a number.
  const Case cases[] = {
      {"the search finds action 0", "", "; mv\r\n[Begin Action 0]"},
      {"the search finds nothing", "", "; other\r\n[Begin Action 1]"},
      {"not a number", "1default=abc\r\n", "; other"},
      {"a remark behind it", "1default=5 ; five\r\n", "; other"},
      {"the hyper check", "1hyper=1\r\n", "; mv\r\n[Begin Action 3000]"},
      {"the type check", "1type=s\r\n", "; mv\r\n[Begin Action 40]"},
      {"the under check", "1under=10\r\n", "; mv\r\n[Begin Action 200]"},
  };
  for (Section section : {Section::kAnimation, Section::kLast}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string name = SectionName(section);
      // Entry 1 succeeds first, so a half-done run would show.
      SectionFixture f("[" + name +
                           "]\r\nt=2\r\n1=ok\r\n1default=1\r\n2=mv\r\n" +
                           std::string(ReplaceAll(c.keys, "1", "2")),
                       kCommands, c.animation);
      // Entry 1 finds no remark for ok and takes its default 1, so a half-done run would leave 1
      // in the first statedef block.
      f.SetTexts("!ok! !mv!", "!ok!", "!mv!");
      f.ctx.missing_moves = {"Assist"};
      Result<std::string> result = Apply(f, section, 2);
      ASSERT_FALSE(result.ok());
      EXPECT_TRUE(result.status().IsMalformed());
      EXPECT_EQ(result.status().message(),
                std::string(kPatchPath) + ": [" + name +
                    "] entry 2: 2default is missing or not a number");
      EXPECT_EQ(f.ctx.system_text, "!ok! !mv!");
      EXPECT_EQ(f.ctx.statedef2_block, "!ok!");
      EXPECT_EQ(f.ctx.statedef3_block, "!mv!");
      EXPECT_EQ(f.ctx.missing_moves, std::vector<std::string>{"Assist"});
    }
  }
}

TEST(AnimationTransformTest, HyperActionsInTheLastMatchSearch) {
  // The hyper stands last on purpose: a plain last match would be 3000, so 200 shows that the
  // search passed over it.
  const std::string animation =
      "; mv\r\n[Begin Action 200]\r\n; mv\r\n[Begin Action 3000]\r\n";
  // Dropped by the search unless 0hyper is above 0.
  EXPECT_EQ(Outcome(Section::kLast, "", animation, kCommands), "x=200");
  SectionFixture allowed("[lastanimation]\r\n0hyper=1\r\nt=1\r\n1=mv\r\n",
                         kCommands, animation);
  allowed.SetTexts("!mv!");
  Result<std::string> result = ApplyLastAnimationSection(allowed.ctx, 1);
  ASSERT_OK(result);
  EXPECT_EQ(*result, "3000");
  // The first-match search never looks at hypers.
  EXPECT_EQ(Outcome(Section::kAnimation, "", "; mv\r\n[Begin Action 3000]",
                    kCommands),
            "x=3000");
}

// The count passed in limits the run, not the entries in the patch. Entry 1 has no default and
// there is no animation file, so reading it would end in an error instead of the unchanged text.
TEST(AnimationTransformTest, ACountOfZeroChangesNothing) {
  SectionFixture f("[animation]\r\nt=0\r\n1=mv\r\n", "", "");
  f.SetTexts("!mv!");
  Result<std::string> result = ApplyAnimationSection(f.ctx, 0);
  ASSERT_OK(result);
  EXPECT_EQ(*result, "!mv!");
}

}  // namespace
}  // namespace zendri
