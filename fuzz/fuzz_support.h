// Shared pieces of the fuzz targets: cutting one input into the several
// texts a target needs, and a check that stops the run with a message when a
// property the readers promise does not hold.
#ifndef ZENDRI_FUZZ_FUZZ_SUPPORT_H_
#define ZENDRI_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// Every target's entry point, called by libFuzzer or by the replay driver.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Aborts with the failed condition and a text: libFuzzer records the input
// as a crash, the replay test fails.
#define ZENDRI_FUZZ_CHECK(condition, text)                              \
  do {                                                                  \
    if (!(condition)) {                                                 \
      std::fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", __FILE__, \
                   __LINE__, #condition, std::string(text).c_str());    \
      std::abort();                                                     \
    }                                                                   \
  } while (0)

namespace zendri::fuzz {

// The byte that separates the parts of one input (the ASCII record
// separator): rare in real files, and a single byte the mutator keeps whole.
inline constexpr char kPartSeparator = '\x1e';

// The input cut at kPartSeparator into `count` parts; missing parts are "",
// and the last part keeps any further separators.
inline std::vector<std::string_view> SplitInput(const uint8_t* data,
                                                size_t size, size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  parts.reserve(count);
  while (parts.size() + 1 < count) {
    const size_t cut = rest.find(kPartSeparator);
    if (cut == std::string_view::npos) break;
    parts.push_back(rest.substr(0, cut));
    rest.remove_prefix(cut + 1);
  }
  parts.push_back(rest);
  while (parts.size() < count) parts.emplace_back();
  return parts;
}

// `text` without the blanks the INI reader trims around names and values.
inline std::string_view TrimIniBlanks(std::string_view text) {
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A few texts taken from `text` for lookups: each line, and the parts of
// each line before and after its first `=`, at most `limit` in all.
inline std::vector<std::string> SomeWordsOf(std::string_view text,
                                            size_t limit) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos <= text.size() && words.size() < limit) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    words.emplace_back(line);
    const size_t equals = line.find('=');
    if (equals != std::string_view::npos && words.size() + 2 <= limit) {
      words.emplace_back(line.substr(0, equals));
      words.emplace_back(line.substr(equals + 1));
    }
    pos = end + 1;
  }
  return words;
}

}  // namespace zendri::fuzz

#endif  // ZENDRI_FUZZ_FUZZ_SUPPORT_H_
