/*
 * Pairs a patch's placeholder state headers with the numbers in a written file and checks the
 * roles, errors and description that come out. Headers correspond by position, so the seventh
 * placeholder takes the seventh number. The texts are in memory; "t.cns" is just the name that
 * errors quote.
 */
#include "trial/tag_states.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace zendri {
namespace {

constexpr char kStateBlock[] =
    "[Statedef !StateNum1!]\n[State !StateNum1!, a]\n"
    "[Statedef !StateNum2!]\n[Statedef !StateNum3!]\n"
    "[Statedef !StateNum4!]\n[Statedef !StateNum5!]\n"
    "[Statedef !StateNum6!]\n[Statedef !StateNum7!]\n";
// The last header is lower case with stray spaces and jumps from 4506 to 4510, so super_tag_in
// can't be had by counting on from 4501.
constexpr char kTagSystem[] =
    "[Statedef 4501]\r\n[State 4501, a]\r\n[Statedef 4502]\r\n"
    "[Statedef 4503]\r\n[Statedef 4504]\r\n[Statedef 4505]\r\n"
    "[Statedef 4506]\r\n [statedef 4510 ]\r\n";

TEST(TagStatesTest, PairsThePatchsStatesWithTheWrittenNumbers) {
  Result<TagStates> states = ReadTagStates(kStateBlock, kTagSystem, "t.cns");
  ASSERT_OK(states);
  EXPECT_EQ(states->tag_out, 4501);
  EXPECT_EQ(states->wait, 4502);
  EXPECT_EQ(states->tag_in, 4503);
  EXPECT_EQ(states->assist, 4505);
  EXPECT_EQ(states->super_tag_in, 4510);
  EXPECT_EQ(states->Describe(), "4501, 4502, 4503, 4504, 4505, 4506, 4510");

  // One number cannot fill seven placeholders, so the read fails.
  Result<TagStates> short_file =
      ReadTagStates(kStateBlock, "[Statedef 4501]\n", "t.cns");
  ASSERT_FALSE(short_file.ok());
  EXPECT_NE(short_file.status().message().find("t.cns"), std::string::npos);
  Result<TagStates> not_a_number =
      ReadTagStates("[Statedef !StateNum1!]\n", "[Statedef next]\n", "t.cns");
  ASSERT_FALSE(not_a_number.ok());
  EXPECT_NE(not_a_number.status().message().find("'next'"), std::string::npos);
}

TEST(TagStatesTest, ABlockIsDescribedByItsEnds) {
  TagStates states{4508, 4509, 4510, 4511, 4512, 4513, 4514};
  // Seven consecutive numbers shorten to their ends; the gap before 4510 above forces a full list.
  EXPECT_EQ(states.Describe(), "4508 to 4514");
  EXPECT_TRUE(states.InHandOver(4508));
  EXPECT_FALSE(states.InHandOver(4509));  // waiting is no hand-over
  EXPECT_FALSE(TagStates{}.InHandOver(-1));
}

}  // namespace
}  // namespace zendri
