/*
 * Checks ScrambleText and UnscrambleText in two ways: by round trips that must give the text back,
 * and by comparing the scrambled bytes with Reference, a slow model that keeps its positions
 * 1-based. Most tests run over the keys in kKeys, so each property is tried with multipliers from
 * small to large. The short texts get tests of their own because the passes look one or two places
 * away and therefore drop out below certain lengths. Reference can stop after a given pass, which
 * lets those tests show which passes took part.
 */
#include "scrambler/scrambler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace zendri {
namespace {

// The scrambler's constants. They are part of the stored texts' format: a
// change here and in the scrambler would make every stored text unreadable.
constexpr std::array<int32_t, 4> kModuli = {251, 241, 239, 233};
// Added after the remainder, so a multiplier is at least its addend and cannot be zero: key 0
// gives 3, 5, 7 and 11.
constexpr std::array<int32_t, 4> kAddends = {3, 5, 7, 11};

// A plain transcription of the four passes with 1-based positions, applying
// only the first `passes` of them, to check the real one against.
std::string Reference(const std::string& text, int32_t key, int passes) {
  const int n = static_cast<int>(text.size());
  // Slot 0 is unused, which keeps b[i] at position i of the 1-based passes.
  std::vector<int> b(n + 1);
  for (int i = 1; i <= n; ++i) b[i] = static_cast<unsigned char>(text[i - 1]);
  int m[5];
  // Key 4817 gives 48 + 3 = 51, 238 + 5 = 243, 37 + 7 = 44 and 157 + 11 = 168.
  for (int k = 0; k < 4; ++k) m[k + 1] = key % kModuli[k] + kAddends[k];
  // A multiplier is at most 250 + 3 = 253, so the product stays within 255 * 253 = 64515 and the
  // result is again a byte.
  auto mul = [](int v, int mult) { return (v * mult) % 256; };
  // The pass works in place: b[i - 1] has already been changed when b[i] reads it, so a change in
  // one byte can run on to the end.
  if (passes >= 1)
    for (int i = 2; i <= n; ++i) b[i] = mul(b[i - 1], m[1]) ^ b[i - 1] ^ b[i];
  if (passes >= 2)
    for (int i = n - 1; i >= 1; --i)
      b[i] = mul(b[i + 1], m[2]) ^ b[i + 1] ^ b[i];
  // This pass reads two places back, so it starts at 3 and does nothing to texts shorter than
  // three characters.
  if (passes >= 3)
    for (int i = 3; i <= n; ++i) b[i] = mul(b[i - 1], m[3]) ^ b[i - 2] ^ b[i];
  if (passes >= 4)
    for (int i = n - 2; i >= 1; --i)
      b[i] = mul(b[i + 1], m[4]) ^ b[i + 2] ^ b[i];
  std::string out(n, '\0');
  for (int i = 1; i <= n; ++i) out[i - 1] = static_cast<char>(b[i]);
  return out;
}

std::string AllByteValues() {
  std::string s;
  for (int v = 0; v < 256; ++v) s += static_cast<char>(v);
  return s;
}

std::string RandomBytes(std::mt19937& rng, size_t length) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s(length, '\0');
  for (char& c : s) c = static_cast<char>(byte(rng));
  return s;
}

// 0, small, a multiple of one modulus (its multiplier is just the addend),
// and the largest key.
const int32_t kKeys[] = {
    0, 1, 4817, 251 * 241, 65535, 999983, std::numeric_limits<int32_t>::max()};

TEST(ScramblerTest, EveryByteValueComesBack) {
  std::string all = AllByteValues();
  std::string reversed(all.rbegin(), all.rend());
  std::string zeros(40, '\0');
  // Bytes of 128 and up show whether the scrambler treats a char as unsigned, as a signed one
  // would be negative in the multiplication.
  std::string high(40, '\xFF');
  for (int32_t key : kKeys) {
    for (const std::string& text : {all, reversed, zeros, high, all + all}) {
      std::string scrambled = ScrambleText(text, key);
      ASSERT_EQ(scrambled.size(), text.size());
      EXPECT_EQ(UnscrambleText(scrambled, key), text) << "key " << key;
    }
  }
}

TEST(ScramblerTest, MatchesTheFourPassesAtEveryLength) {
  // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
  std::mt19937 rng(20240611);
  for (int32_t key : kKeys) {
    // The lengths from 0 up cover each loop running not at all, once and several times, where an
    // off-by-one in its bounds would show.
    for (size_t length = 0; length <= 12; ++length) {
      std::string text = RandomBytes(rng, length);
      std::string scrambled = ScrambleText(text, key);
      EXPECT_EQ(scrambled, Reference(text, key, 4))
          << "key " << key << ", length " << length;
      EXPECT_EQ(UnscrambleText(scrambled, key), text);
    }
    std::string long_text = RandomBytes(rng, 1000);
    EXPECT_EQ(ScrambleText(long_text, key), Reference(long_text, key, 4));
  }
}

// Every pass mixes a byte with a neighbour, so with fewer than two bytes no loop runs, whatever
// the key.
TEST(ScramblerTest, EmptyAndOneCharacterTextsAreUnchanged) {
  for (int32_t key : kKeys) {
    EXPECT_EQ(ScrambleText("", key), "");
    EXPECT_EQ(UnscrambleText("", key), "");
    for (int v = 0; v < 256; ++v) {
      std::string one(1, static_cast<char>(v));
      EXPECT_EQ(ScrambleText(one, key), one);
      EXPECT_EQ(UnscrambleText(one, key), one);
    }
  }
}

TEST(ScramblerTest, TwoCharactersTakeOnlyTheFirstTwoPasses) {
  for (int32_t key : kKeys) {
    for (const std::string& text :
         {std::string("ab"), std::string("\0\xFF", 2), std::string("Z\x80")}) {
      EXPECT_EQ(ScrambleText(text, key), Reference(text, key, 2));
    }
  }
}

TEST(ScramblerTest, ThreeCharactersTakeThreePassesAndOnlyTheFirstMoves) {
  for (int32_t key : kKeys) {
    for (const std::string& text :
         {std::string("abc"), std::string("\0\0\0", 3),
          std::string("\xFE\x01~")}) {
      std::string after_three = Reference(text, key, 3);
      std::string scrambled = ScrambleText(text, key);
      // Pass four's single step: b[1] takes in b[2] and b[3].
      std::string expected = after_three;
      // Through unsigned char, since a byte such as 0xFE could otherwise turn negative and spoil
      // the product and the XOR.
      const int b2 = static_cast<unsigned char>(after_three[1]);
      const int b3 = static_cast<unsigned char>(after_three[2]);
      const int m4 = key % kModuli[3] + kAddends[3];
      expected[0] = static_cast<char>(
          ((b2 * m4) % 256) ^ b3 ^ static_cast<unsigned char>(after_three[0]));
      EXPECT_EQ(scrambled, expected) << "key " << key;
      EXPECT_EQ(scrambled.substr(1), after_three.substr(1));
    }
  }
}

TEST(ScramblerTest, AWrongKeyGivesOtherTextOfTheSameLength) {
  const std::string text = "Zendri - tag-team patcher";
  std::string scrambled = ScrambleText(text, 4817);
  EXPECT_NE(scrambled, text);
  // One key further on, all four multipliers differ by one: 52, 244, 45 and 169 in place of 51,
  // 243, 44 and 168.
  std::string wrong = UnscrambleText(scrambled, 4818);
  EXPECT_EQ(wrong.size(), text.size());
  EXPECT_NE(wrong, text);
}

}  // namespace
}  // namespace zendri
