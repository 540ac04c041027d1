// A seeded source of choices for the differential tests: the same seed
// gives the same cases on every run and every system, so a failing case can
// be replayed.
#ifndef ZENDRI_TESTS_SUPPORT_RANDOM_H_
#define ZENDRI_TESTS_SUPPORT_RANDOM_H_

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zendri::testing {

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  // A number from 0 to n - 1. Requires: n > 0.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }
  bool OneIn(uint32_t n) { return Below(n) == 0; }
  // Requires: `items` is not empty.
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(static_cast<uint32_t>(items.size()))];
  }
  // The same for a list written in place: Pick({"a", "b"}).
  const std::string& Pick(const std::vector<std::string>& items) {
    return Pick<std::string>(items);
  }
  // `text` with each letter in a random case.
  std::string AnyCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z' && OneIn(3)) c = static_cast<char>(c - 32);
      if (c >= 'A' && c <= 'Z' && OneIn(3)) c = static_cast<char>(c + 32);
    }
    return out;
  }

 private:
  std::mt19937 engine_;
};

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_SUPPORT_RANDOM_H_
