// The lookups on real characters: a few answers worked out by reading their
// files, and every answer compared with a plain line-by-line reading of the
// same bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "engine/lookup/action_lookup.h"
#include "engine/lookup/plain_commands.h"
#include "engine/lookup/state_lookup.h"
#include "foundation/file_system.h"
#include "foundation/text.h"
#include "support/test_support.h"

namespace zendri {
namespace {

// Works on a private copy of the shared characters: SetUp fills the temporary folder, then a test
// loads its indexes from paths relative to it, so Actions and States are only useful once the copy
// has succeeded.
class RealCharacterLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZENDRI_REQUIRE_SHARED_DATA();
    // A fatal failure in SetUp keeps the test body from running, so no lookup is judged on files
    // that were not copied.
    ASSERT_TRUE(testing::CopySharedCharacters(dir_.path()));
  }

  ActionIndex Actions(const std::string& relative) {
    return ActionIndex::Load(FileSystem::Default(), dir_.Path(relative));
  }
  StateIndex States(const std::string& relative) {
    return StateIndex::Load(FileSystem::Default(), dir_.Path(relative));
  }

  testing::TempDir dir_;
};

TEST_F(RealCharacterLookupTest, KungFuMan) {
  ActionIndex actions = Actions("kfm/kfm.air");
  StateIndex states = States("kfm/kfm.cmd");
  // A name that is not found also gives 0, so without this check a missing file could pass the
  // "stand" expectation below.
  ASSERT_TRUE(actions.present());
  ASSERT_TRUE(states.present());
  // "; Standing Animation" stands above [Begin Action 0]: found, but 0.
  EXPECT_EQ(FindActionByName(actions, "stand"), 0);
  EXPECT_EQ(FindActionByName(actions, "Kung Fu Palm"), 1000);
  EXPECT_EQ(FindLastActionByName(actions, states, "triple kung fu palm", true),
            3000);
  // With hypers left out, 3000 is passed over because IsHyperState holds for it, and no earlier
  // match remains to fall back on.
  EXPECT_EQ(FindLastActionByName(actions, states, "triple kung fu palm", false),
            0);
  // The last palm before the hyper one is the hit-wall action 1027.
  EXPECT_EQ(FindLastActionByName(actions, states, "kung fu palm", false), 1027);
  EXPECT_TRUE(ActionExists(actions, 20));
  EXPECT_TRUE(ActionExists(actions, 3000));
  EXPECT_FALSE(ActionExists(actions, 4999));

  EXPECT_TRUE(IsHyperState(states, 3000));
  EXPECT_TRUE(IsHyperState(states, 3050));
  EXPECT_FALSE(IsHyperState(states, 1000));
  EXPECT_EQ(StateTypeOf(states, 3000), "s");
  EXPECT_EQ(StateTypeOf(states, 3050), "x");  // it asks statetype != A
}

TEST_F(RealCharacterLookupTest, RequirementsFollowedByMoreConditions) {
  // These write "power >= 1000 && var(20) <= 60" and the like.
  StateIndex iori = States("Iori Orochi/Command.cmd");
  // The limit is "above 999", so a requirement of exactly 1000 already counts, provided the number
  // is still read with `&&` and more text behind it.
  EXPECT_TRUE(IsHyperState(iori, 3600));
  EXPECT_TRUE(IsHyperState(iori, 3800));
  StateIndex hood = States("B. B. Hood/Command.cmd");
  EXPECT_TRUE(IsHyperState(hood, 750));

  // LF line ends.
  ActionIndex hood_actions = Actions("B. B. Hood/Anim.air");
  EXPECT_EQ(FindActionByName(hood_actions, "standing"), 0);
  EXPECT_EQ(FindActionByName(hood_actions, "turning"), 5);
}

// The lookups read the plain way: every line in order. `lower` holds the
// same lines lower-cased.
int32_t PlainFind(const std::vector<std::string_view>& lines,
                  const std::vector<std::string>& lower,
                  std::string_view token) {
  std::string lower_token = ToLowerAscii(token);
  bool seen = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (!seen) {
      // The first line holding the token settles the search: a header answers with its own number,
      // while after another line the next header answers, whatever its text.
      if (!Contains(lower[i], lower_token)) continue;
      // A header whose number can't be read ends the search with 0; later headers are not tried.
      if (IsActionHeader(line)) return ParseActionNumber(line).value_or(0);
      seen = true;
    } else if (IsActionHeader(line)) {
      return ParseActionNumber(line).value_or(0);
    }
  }
  return 0;
}

// Pairs matches with headers as PlainFind does, but reads on to the end and keeps the last
// accepted number. With headers 1000, 1027 and 3000 all matched and 3000 a hyper, the result is
// 3000 with `hypers` and 1027 without.
int32_t PlainFindLast(const std::vector<std::string_view>& lines,
                      const std::vector<std::string>& lower,
                      const StateIndex& states, std::string_view token,
                      bool hypers) {
  std::string lower_token = ToLowerAscii(token);
  bool seen = false;
  int32_t result = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    bool candidate = false;
    if (!seen && Contains(lower[i], lower_token)) {
      if (IsActionHeader(line)) {
        candidate = true;
      } else {
        seen = true;
      }
    } else if (seen && IsActionHeader(line)) {
      candidate = true;
    }
    if (!candidate) continue;
    std::optional<int32_t> n = ParseActionNumber(line);
    // One matched header with an unreadable number discards even a result already found.
    if (!n) return 0;
    // A rejected hyper leaves the earlier result standing.
    if (hypers || !IsHyperState(states, *n)) result = *n;
    // Reset for rejected hypers too, so the next header needs a new match of its own.
    seen = false;
  }
  return result;
}

// The closing bracket in the key keeps 20 from matching 200. A commented-out header hides an
// active one of the same spelling, wherever the two stand.
bool PlainExists(const ActionIndex& actions, int32_t n) {
  auto active = [&](const std::string& digits) {
    std::string key = "[begin action " + digits + "]";
    return HasLineStarting(actions, key) &&
           !HasLineStarting(actions, ";" + key);
  };
  std::string digits = std::to_string(n);
  if (active(digits)) return true;
  // Two-character numbers get a second try with a leading zero: 20 is also looked for as 020, but
  // 5 and 120 are not padded.
  return digits.size() == 2 && active("0" + digits);
}

// Words of three letters or more from the file's remark lines, plus a few
// that cross word bounds.
std::set<std::string> TokensOf(const std::vector<std::string_view>& lines) {
  std::set<std::string> tokens = {"", " ", ";", "[", "action", "1,", "zzz"};
  for (std::string_view line : lines) {
    // The semicolon may stand anywhere in the line, and words before it are collected as well.
    if (line.find(';') == std::string_view::npos) continue;
    std::string word;
    for (char c : line) {
      // The cast matters because isalpha is undefined for negative values, which bytes above 127
      // can give as plain char.
      if (std::isalpha(static_cast<unsigned char>(c))) {
        word += c;
        continue;
      }
      // "; Kung Fu Palm" gives "Kung" and "Palm"; "Fu" is too short. Letter case is kept, so the
      // lookups must do their own folding.
      if (word.size() >= 3) tokens.insert(word);
      word.clear();
    }
    // A word that runs to the end of the line has no later character to close it.
    if (word.size() >= 3) tokens.insert(word);
  }
  return tokens;
}

TEST_F(RealCharacterLookupTest, AnswersEqualTheLineByLineReading) {
  struct Character {
    const char* anim;
    const char* cmd;
  };
  const Character characters[] = {
      {"kfm/kfm.air", "kfm/kfm.cmd"},
      {"Iori Orochi/Anim.air", "Iori Orochi/Command.cmd"},
      {"Iori Orochi/AnimOrochi.air", "Iori Orochi/Command.cmd"},
      {"B. B. Hood/Anim.air", "B. B. Hood/Command.cmd"},
  };
  for (const Character& c : characters) {
    SCOPED_TRACE(c.anim);
    ActionIndex actions = Actions(c.anim);
    StateIndex states = States(c.cmd);
    const std::vector<std::string_view>& lines = actions.lines();
    std::vector<std::string> lower;
    // Lowered once per character, because the plain readings go through these lines three times
    // for each token.
    for (std::string_view line : lines) lower.push_back(ToLowerAscii(line));
    for (const std::string& token : TokensOf(lines)) {
      SCOPED_TRACE("token \"" + token + "\"");
      ASSERT_EQ(FindActionByName(actions, token),
                PlainFind(lines, lower, token));
      ASSERT_EQ(FindLastActionByName(actions, states, token, true),
                PlainFindLast(lines, lower, states, token, true));
      ASSERT_EQ(FindLastActionByName(actions, states, token, false),
                PlainFindLast(lines, lower, states, token, false));
    }

    std::set<int32_t> numbers;
    // Covers negative numbers, zero and one to three digits, including the two-digit ones that may
    // be written with a leading zero.
    for (int32_t n = -12; n <= 120; ++n) numbers.insert(n);
    for (std::string_view line : lines) {
      if (!IsActionHeader(line)) continue;
      if (std::optional<int32_t> n = ParseActionNumber(line)) {
        // The neighbours test numbers that may well be absent: a header for 20 adds 19, 20 and 21.
        numbers.insert({*n - 1, *n, *n + 1});
      }
    }
    for (std::string_view line : states.lines()) {
      // Reduced the same way as `tabless_flat`, so "Value = 3000" becomes "value=3000" and the
      // number starts at offset 6.
      std::string flat = ToLowerAscii(RemoveBlanks(RemoveAll(line, '\t')));
      if (flat.rfind("value=", 0) != 0) continue;
      if (std::optional<int32_t> n = ParseWholeNumber(flat.substr(6))) {
        numbers.insert(*n);
      }
    }
    // Built from lines, the file counts as present, so a number without a state type is expected
    // to give "x" and not "".
    const testing::PlainCommandFile plain(states.lines());
    for (int32_t n : numbers) {
      SCOPED_TRACE("number " + std::to_string(n));
      ASSERT_EQ(ActionExists(actions, n), PlainExists(actions, n));
      ASSERT_EQ(IsHyperState(states, n), testing::PlainIsHyperState(plain, n));
      ASSERT_EQ(StateTypeOf(states, n), testing::PlainStateTypeOf(plain, n));
    }
  }
}

}  // namespace
}  // namespace zendri
