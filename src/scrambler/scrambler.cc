#include "scrambler/scrambler.h"

#include <array>

namespace zendri {
namespace {

// Four passes, each with a multiplier of its own taken from the key. The
// moduli are distinct so that one key gives four different multipliers.
constexpr std::array<int32_t, 4> kModuli = {251, 241, 239, 233};
constexpr std::array<int32_t, 4> kAddends = {3, 5, 7, 11};

std::array<uint32_t, 4> MultipliersFor(int32_t key) {
  std::array<uint32_t, 4> m;
  for (size_t k = 0; k < m.size(); ++k) {
    // Taken unsigned so that even a negative key (never passed) gives
    // well-defined products; only the low eight bits of a product matter.
    m[k] = static_cast<uint32_t>(key % kModuli[k] + kAddends[k]);
  }
  return m;
}

// One step: b[i] ^= low byte of (neighbour * m) ^ other. Undoing a step is
// the same step again, as long as `neighbour` and `other` hold what they held
// when it was done; each pass therefore runs the other way round to undo.
inline void Step(std::string& b, size_t i, size_t neighbour, size_t other,
                 uint32_t m) {
  const uint32_t n = static_cast<unsigned char>(b[neighbour]);
  const uint32_t o = static_cast<unsigned char>(b[other]);
  const uint32_t v = static_cast<unsigned char>(b[i]);
  b[i] = static_cast<char>(((n * m) & 0xFFu) ^ o ^ v);
}

// The passes below use 0-based positions: position p is the text's
// character p + 1.

// Each byte from the second on takes in the one before it.
void PassOne(std::string& b, uint32_t m, bool undo) {
  const size_t n = b.size();
  if (n < 2) return;
  if (!undo) {
    for (size_t p = 1; p < n; ++p) Step(b, p, p - 1, p - 1, m);
  } else {
    for (size_t p = n - 1; p >= 1; --p) Step(b, p, p - 1, p - 1, m);
  }
}

// Each byte but the last takes in the one after it.
void PassTwo(std::string& b, uint32_t m, bool undo) {
  const size_t n = b.size();
  if (n < 2) return;
  if (!undo) {
    for (size_t p = n - 1; p-- > 0;) Step(b, p, p + 1, p + 1, m);
  } else {
    for (size_t p = 0; p + 1 < n; ++p) Step(b, p, p + 1, p + 1, m);
  }
}

// Each byte from the third on takes in the two before it.
void PassThree(std::string& b, uint32_t m, bool undo) {
  const size_t n = b.size();
  if (n < 3) return;
  if (!undo) {
    for (size_t p = 2; p < n; ++p) Step(b, p, p - 1, p - 2, m);
  } else {
    for (size_t p = n - 1; p >= 2; --p) Step(b, p, p - 1, p - 2, m);
  }
}

// Each byte but the last two takes in the two after it.
void PassFour(std::string& b, uint32_t m, bool undo) {
  const size_t n = b.size();
  if (n < 3) return;
  if (!undo) {
    for (size_t p = n - 2; p-- > 0;) Step(b, p, p + 1, p + 2, m);
  } else {
    for (size_t p = 0; p + 2 < n; ++p) Step(b, p, p + 1, p + 2, m);
  }
}

}  // namespace

std::string ScrambleText(std::string_view plain, int32_t key) {
  const std::array<uint32_t, 4> m = MultipliersFor(key);
  std::string b(plain);
  PassOne(b, m[0], false);
  PassTwo(b, m[1], false);
  PassThree(b, m[2], false);
  PassFour(b, m[3], false);
  return b;
}

std::string UnscrambleText(std::string_view scrambled, int32_t key) {
  const std::array<uint32_t, 4> m = MultipliersFor(key);
  std::string b(scrambled);
  PassFour(b, m[3], true);
  PassThree(b, m[2], true);
  PassTwo(b, m[1], true);
  PassOne(b, m[0], true);
  return b;
}

}  // namespace zendri
