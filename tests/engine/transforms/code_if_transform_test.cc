/*
 * Checks how ApplyCodeIfSection edits a character's three working texts by the numbered entries of
 * a patch's [code if] section. A SectionFixture holds the patch and the character's files,
 * SetTexts fills the texts, and the returned system text is compared with the expected one. The
 * two statedef blocks are edited inside the context instead, so tests read them from f.ctx after
 * the call. A failed call must leave all three texts as they were.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/transforms/section_test_fixture.h"
#include "engine/transforms/transform.h"
#include "support/test_support.h"

namespace zendri {
namespace {

using testing::kLineEnds;
using testing::SectionFixture;

// Cases use 4000 and 77 as numbers without an action, so adding either here would change what they
// test. The tables pass data() of these views as C strings, which works because each view covers a
// whole literal and so ends at its null byte.
constexpr std::string_view kAnim3000 =
    "[Begin Action 3000]\n0,0, 0,0, 5\n"
    "[Begin Action 200]\n0,0, 0,0, 5\n"
    "[Begin Action 5]\n0,0, 0,0, 5\n";

// State 3000 is a hyper with a state type; state 200 has a block without a
// state-type line.
constexpr std::string_view kCommand =
    "[Statedef -1]\n"
    "[State -1, Super]\n"
    "type = ChangeState\n"
    "value = 3000\n"
    "triggerall = command = \"x\"\n"
    "trigger1 = statetype = S\n"
    "trigger1 = power >= 1000\n"
    "[State -1, Punch]\n"
    "type = ChangeState\n"
    "value = 200\n"
    "trigger2 = statetype = S\n";

// Code that keeps two variants of a line: the first for a usable number, the
// second (behind ";rep") for none.
constexpr std::string_view kTwoWays =
    "1slart3000slend1\n"
    ";c1trigger1 = stateno = 1key\n"
    ";rep;c1trigger2 = time > 0\n";

struct EntryCase {
  const char* name;
  const char* keys;  // the section's keys after t = 1
  const char* system;
  const char* command;
  const char* animation;
  const char* expected;
};

// In the first case 3000 is usable: 1key becomes 3000 and each ;c1 is removed, so the trigger1
// line turns live and the other is left as ";reptrigger2", still a remark. In the second the
// number becomes 0 and ";rep;c1" is removed instead, so the trigger2 line turns live. Fallbacks
// can chain: with 1type = s, state 200 has no state type, its default 77 has no action, and so
// 1abort gives 3000.
const EntryCase kEntryCases[] = {
    {"usable number switches the first variant on", "1rep = ;c1\n1key = 1key\n",
     kTwoWays.data(), kCommand.data(), kAnim3000.data(),
     "1slart3000slend1\ntrigger1 = stateno = 3000\n;reptrigger2 = time > 0\n"},
    {"a number the animation file lacks switches the second variant on",
     "1rep = ;c1\n1key = 1key\n", kTwoWays.data(), kCommand.data(),
     "[Begin Action 200]\n",
     "1slart3000slend1\n;c1trigger1 = stateno = 0\ntrigger2 = time > 0\n"},
    {"a marked 0 takes the default", "1default = 200\n1key = K\n",
     "1slart0slend1 K", kCommand.data(), kAnim3000.data(), "1slart0slend1 200"},
    {"no equal to the number gives 0", "1no = 3000\n1rep = ;c1\n1key = K\n",
     "1slart3000slend1 K ;rep;c1on ;c1off", kCommand.data(), kAnim3000.data(),
     "1slart3000slend1 0 on ;c1off"},
    {"hyper on: a hyper state falls back to the default",
     "1hyper = 1\n1default = 200\n1key = K\n", "1slart3000slend1 K",
     kCommand.data(), kAnim3000.data(), "1slart3000slend1 200"},
    {"hyper off keeps a hyper state", "1default = 200\n1key = K\n",
     "1slart3000slend1 K", kCommand.data(), kAnim3000.data(),
     "1slart3000slend1 3000"},
    {"type: a state without a state type takes the default",
     "1type = s\n1default = 5\n1key = K\n", "1slart200slend1 K",
     kCommand.data(), kAnim3000.data(), "1slart200slend1 5"},
    {"type: a default the animation file lacks becomes abort",
     "1type = s\n1default = 77\n1abort = 3000\n1key = K\n", "1slart200slend1 K",
     kCommand.data(), kAnim3000.data(), "1slart200slend1 3000"},
    {"type: a state with a state type stays", "1type = s\n1key = K\n",
     "1slart3000slend1 K", kCommand.data(), kAnim3000.data(),
     "1slart3000slend1 3000"},
    {"type: a missing command file is no reason to fall back",
     "1type = s\n1key = K\n", "1slart3000slend1 K", "", kAnim3000.data(),
     "1slart3000slend1 3000"},
    {"revert: a number the animation file lacks becomes 0",
     "1revert = 1\n1key = K\n", "1slart4000slend1 K", kCommand.data(),
     kAnim3000.data(), "1slart4000slend1 0"},
    {"an empty rep removes nothing in the first case", "1key = K\n",
     "1slart3000slend1 K ;rep;c1x", kCommand.data(), kAnim3000.data(),
     "1slart3000slend1 3000 ;rep;c1x"},
    {"an empty rep removes every ;rep in the second case", "1key = K\n",
     "1slart4000slend1 K ;rep;c1x ;repy", kCommand.data(), kAnim3000.data(),
     "1slart4000slend1 0 ;c1x y"},
    {"an empty key replaces nothing", "1rep = ;c1\n", "1slart3000slend1 K ;c1x",
     kCommand.data(), kAnim3000.data(), "1slart3000slend1 K x"},
    {"the last markers count", "1key = K\n",
     "1slart4000slend1 1slart3000slend1 K", kCommand.data(), kAnim3000.data(),
     "1slart4000slend1 1slart3000slend1 3000"},
    {"1slart inside 11slart counts", "1key = K\n", "11slart3000slend11 K",
     kCommand.data(), kAnim3000.data(), "11slart3000slend11 3000"},
    {"blanks around the marked number are allowed", "1key = K\n",
     "1slart 3000 slend1 K", kCommand.data(), kAnim3000.data(),
     "1slart 3000 slend1 3000"},
    {"an entry without markers is not used", "1rep = a\n1key = K\n", "K a",
     kCommand.data(), kAnim3000.data(), "K a"},
    {"a start marker alone is no mark", "1rep = a\n1key = K\n",
     "1slart3000 K a", kCommand.data(), kAnim3000.data(), "1slart3000 K a"},
    {"an end marker alone is no mark", "1rep = a\n1key = K\n", "3000slend1 K a",
     kCommand.data(), kAnim3000.data(), "3000slend1 K a"},
};

TEST(ApplyCodeIfSectionTest, Entries) {
  for (std::string_view eol : kLineEnds) {
    for (const EntryCase& c : kEntryCases) {
      SCOPED_TRACE(std::string(c.name) + (eol == "\n" ? " (LF)" : " (CR LF)"));
      SectionFixture f(std::string("[code if]\nt = 1\n") + c.keys, c.command,
                       c.animation, eol);
      // SetTexts does not rewrite line ends, so the system text keeps "\n" in both rounds and one
      // expected text serves for both. The patch, command and animation texts do change with eol.
      f.SetTexts(c.system);
      Result<std::string> r = ApplyCodeIfSection(f.ctx, 1);
      ASSERT_OK(r);
      EXPECT_EQ(*r, c.expected);
    }
  }
}

// The marked number is read from the system text, and the same removals and replacements are then
// made in the statedef blocks, which hold no markers of their own.
TEST(ApplyCodeIfSectionTest, StatedefBlocksGetTheSameEdits) {
  SectionFixture f("[code if]\nt = 1\n1rep = ;c1\n1key = 1key\n", kCommand,
                   kAnim3000);
  f.SetTexts(kTwoWays, ";c1value = 1key\n;rep;c1value = 0",
             ";c1a = 1key\n;rep;c1b");
  Result<std::string> r = ApplyCodeIfSection(f.ctx, 1);
  ASSERT_OK(r);
  EXPECT_EQ(f.ctx.statedef2_block, "value = 3000\n;repvalue = 0");
  EXPECT_EQ(f.ctx.statedef3_block, "a = 3000\n;repb");
  // The edited system text is only returned. The context keeps the old one, so a caller that wants
  // it there must store it.
  EXPECT_EQ(f.ctx.system_text, kTwoWays);
}

// Markers are matched as plain text, so those of entry 11 also serve entry 1, as the table above
// shows, but those of entry 12 hold a full pair for neither 1 nor 2.
TEST(ApplyCodeIfSectionTest, EntryTwelveReadsItsOwnMarkers) {
  SectionFixture f("[code if]\nt = 12\n12key = K12\n1key = K1\n", kCommand,
                   kAnim3000);
  f.SetTexts("12slart200slend12 K12 K1");
  Result<std::string> r = ApplyCodeIfSection(f.ctx, 12);
  ASSERT_OK(r);
  // "slend12" holds "slend1" and "12slart" holds "2slart", but neither
  // entry 1 nor entry 2 has both of its markers: they are not used.
  EXPECT_EQ(*r, "12slart200slend12 200 K1");
}

struct DeleteCase {
  const char* name;
  const char* system;
  const char* expected;
};

// The whole text of the last block, markers included, is removed wherever it occurs. In the first
// case "one" and "two" differ, so just the second block goes; in the next both blocks hold x, so
// both go and "ab" is left.
const DeleteCase kDeleteCases[] = {
    {"only the last block goes",
     "a(/start delete)one(/end delete)b(/start delete)two(/end delete)c",
     "a(/start delete)one(/end delete)bc"},
    {"every copy of the last block goes",
     "(/start delete)x(/end delete)a(/start delete)x(/end delete)b", "ab"},
    {"markers in capitals are no delete block",
     "a(/START DELETE)x(/END DELETE)b", "a(/START DELETE)x(/END DELETE)b"},
    {"no delete block", "plain", "plain"},
    {"a block across lines", "a\n(/start delete)\nx\n(/end delete)\nb",
     "a\n\nb"},
};

TEST(ApplyCodeIfSectionTest, DeleteBlock) {
  for (const DeleteCase& c : kDeleteCases) {
    SCOPED_TRACE(c.name);
    // The entry has no markers; the delete block is cut all the same.
    SectionFixture f("[code if]\nt = 1\n1key = K\n", kCommand, kAnim3000);
    f.SetTexts(c.system, "(/start delete)x(/end delete)");
    Result<std::string> r = ApplyCodeIfSection(f.ctx, 1);
    ASSERT_OK(r);
    EXPECT_EQ(*r, c.expected);
    // The cut is made in the system text only; the same markers in a statedef block stay.
    EXPECT_EQ(f.ctx.statedef2_block, "(/start delete)x(/end delete)");
  }
}

struct BrokenCase {
  const char* name;
  const char* keys;
  const char* system;
  const char* message;
};

// A single marker leaves an entry unused, but both markers in the wrong order are a failure. The
// default is asked for when a marked 0 needs it, or when 2type = s meets state 200, which has an
// action but no state-type line. The delete block messages name no entry, because that block
// belongs to the code as a whole.
const BrokenCase kBrokenCases[] = {
    {"end marker before start marker", "", "slend2 2slart3000",
     "[code if] entry 2: the code's last slend2 comes before its last 2slart"},
    {"empty marked text", "", "2slartslend2",
     "[code if] entry 2: the text between 2slart and slend2 is empty or not "
     "a number"},
    {"marked text that is no number", "", "2slart!assist!slend2",
     "[code if] entry 2: the text between 2slart and slend2 is empty or not "
     "a number"},
    {"default needed but missing", "", "2slart0slend2",
     "[code if] entry 2: 2default is missing or not a number"},
    {"default needed but no number", "2default = none\n", "2slart0slend2",
     "[code if] entry 2: 2default is missing or not a number"},
    {"default needed by the type check", "2type = s\n", "2slart200slend2",
     "[code if] entry 2: 2default is missing or not a number"},
    {"delete block without its end", "2key = K\n",
     "2slart3000slend2 (/start delete)x",
     "the code's last \"(/start delete)\" has no \"(/end delete)\" after it"},
    {"delete block end before its start", "2key = K\n",
     "2slart3000slend2 (/end delete)x(/start delete)",
     "the code's last \"(/start delete)\" has no \"(/end delete)\" after it"},
};

// Failure is all or nothing: edits of an earlier entry may not reach the context when a later
// entry or the delete block is broken.
TEST(ApplyCodeIfSectionTest, BrokenEntryLeavesEverythingAsItWas) {
  for (const BrokenCase& c : kBrokenCases) {
    SCOPED_TRACE(c.name);
    // Entry 1 is fine and edits all three texts before entry 2 fails.
    SectionFixture f(std::string("[code if]\nt = 2\n1key = K1\n") + c.keys,
                     kCommand, kAnim3000);
    const std::string system = std::string("1slart3000slend1 K1 ") + c.system;
    f.SetTexts(system, "K1", "K1");
    Result<std::string> r = ApplyCodeIfSection(f.ctx, 2);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.status().IsMalformed());
    EXPECT_EQ(r.status().message(),
              std::string("/mugen/zendri/tag.ini: ") + c.message);
    // Had the edits of entry 1 been stored as they were made, each K1 would read 3000 here.
    EXPECT_EQ(f.ctx.system_text, system);
    EXPECT_EQ(f.ctx.statedef2_block, "K1");
    EXPECT_EQ(f.ctx.statedef3_block, "K1");
  }
}

// The value "none" fails in the broken table, where a marked 0 needs the default. Here 3000 is
// usable, so the same value does no harm.
TEST(ApplyCodeIfSectionTest, DefaultNotNeededMayBeMissing) {
  SectionFixture f("[code if]\nt = 1\n1key = K\n1default = none\n", kCommand,
                   kAnim3000);
  f.SetTexts("1slart3000slend1 K");
  Result<std::string> r = ApplyCodeIfSection(f.ctx, 1);
  ASSERT_OK(r);
  EXPECT_EQ(*r, "1slart3000slend1 3000");
}

// No 1default is given, yet the call succeeds: a number without an action gives 0 by itself,
// unlike a marked 0, which needs the default.
TEST(ApplyCodeIfSectionTest, MissingCharacterFilesGiveZero) {
  // Without an animation file no number is usable: the second variant wins.
  SectionFixture f("[code if]\nt = 1\n1rep = ;c1\n1key = 1key\n", "", "");
  f.SetTexts(kTwoWays);
  Result<std::string> r = ApplyCodeIfSection(f.ctx, 1);
  ASSERT_OK(r);
  EXPECT_EQ(
      *r, "1slart3000slend1\n;c1trigger1 = stateno = 0\ntrigger2 = time > 0\n");
}

}  // namespace
}  // namespace zendri
