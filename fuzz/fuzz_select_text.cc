// The edit of select.def's text on any bytes: lines added to Zendri's block
// and taken out again. Input: the file, then the lines to add (one per LF),
// then bytes that choose which of the block's lines to take out, cut at
// kPartSeparator.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "characters/select_text.h"
#include "foundation/text.h"
#include "fuzz_support.h"

namespace {

using zendri::AddToSelectText;
using zendri::RemoveFromSelectText;
using zendri::SelectEdit;
using zendri::SelectEntryKey;

constexpr std::string_view kPath = "select.def";

std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty() && lines.size() < 64) {
    const size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// True when `edit` failed as a file that cannot be edited must: Malformed,
// naming the file.
bool RefusedNamingTheFile(const zendri::Result<SelectEdit>& edit) {
  return edit.status().IsMalformed() &&
         edit.status().message().rfind(std::string(kPath) + ": ", 0) == 0;
}

// The number of lines the reading of select.def sees in `text`: a line ends
// at CR LF, a lone CR or a lone LF.
size_t LineCount(std::string_view text) {
  size_t count = 0;
  zendri::ForEachLine(text, [&count](std::string_view) {
    ++count;
    return true;
  });
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> parts =
      zendri::fuzz::SplitInput(data, size, 3);
  const std::string_view text = parts[0];
  const std::vector<std::string> lines = LinesOf(parts[1]);
  const std::string_view choice = parts[2];

  // Which lines of the block go: one byte of the choice per line, in turn.
  size_t asked = 0;
  auto chosen = [&](std::string_view) {
    const bool go =
        choice.empty() ||
        (static_cast<unsigned char>(choice[asked % choice.size()]) & 1) != 0;
    ++asked;
    return go;
  };
  const zendri::Result<SelectEdit> removed =
      RemoveFromSelectText(kPath, text, chosen);
  const zendri::Result<SelectEdit> added = AddToSelectText(kPath, text, lines);
  ZENDRI_FUZZ_CHECK(added.ok() == removed.ok(),
                    "adding and removing disagree on whether the file is "
                    "usable");
  if (!added.ok()) {
    ZENDRI_FUZZ_CHECK(RefusedNamingTheFile(added), added.status().message());
    ZENDRI_FUZZ_CHECK(RefusedNamingTheFile(removed),
                      removed.status().message());
    return 0;
  }

  // Taking lines out only ever takes whole lines out of the file.
  ZENDRI_FUZZ_CHECK(
      removed->bytes.has_value() == !removed->lines.removed.empty(),
      "a change without a line taken out, or the reverse");
  if (removed->bytes) {
    ZENDRI_FUZZ_CHECK(removed->bytes->size() < text.size(), *removed->bytes);
    ZENDRI_FUZZ_CHECK(
        LineCount(*removed->bytes) + removed->lines.removed.size() <=
            LineCount(text),
        *removed->bytes);
    const zendri::Result<SelectEdit> again =
        RemoveFromSelectText(kPath, *removed->bytes, chosen);
    ZENDRI_FUZZ_CHECK(again.ok(), again.status().message());
  }

  ZENDRI_FUZZ_CHECK(added->bytes.has_value() == !added->lines.added.empty(),
                    "a change without a line added, or the reverse");
  if (!added->bytes) return 0;
  const std::string& after = *added->bytes;

  // Every line added is listed now, as exactly one line of the file.
  const zendri::Result<SelectEdit> twice = AddToSelectText(kPath, after, lines);
  ZENDRI_FUZZ_CHECK(twice.ok(), twice.status().message());
  ZENDRI_FUZZ_CHECK(!twice->bytes.has_value(), "adding twice changed it twice");
  ZENDRI_FUZZ_CHECK(
      LineCount(after) >= LineCount(text) + added->lines.added.size(), after);

  // Taking the added lines out again takes out exactly those; a file that
  // had no block comes back byte for byte.
  std::set<std::string> keys;
  for (const std::string& line : added->lines.added) {
    keys.insert(SelectEntryKey(line));
  }
  const zendri::Result<SelectEdit> undone =
      RemoveFromSelectText(kPath, after, [&keys](std::string_view entry) {
        // The entry comes cleaned already: only the letter case and the
        // separator are left to make it a key.
        std::string key = zendri::ToLowerAscii(entry);
        std::replace(key.begin(), key.end(), '\\', '/');
        return keys.count(key) > 0;
      });
  ZENDRI_FUZZ_CHECK(undone.ok(), undone.status().message());
  ZENDRI_FUZZ_CHECK(undone->lines.removed.size() == added->lines.added.size(),
                    "added " + std::to_string(added->lines.added.size()) +
                        ", taken out " +
                        std::to_string(undone->lines.removed.size()));
  const bool had_block =
      zendri::ContainsIgnoreCase(text, "zendri tag characters");
  if (!had_block) {
    ZENDRI_FUZZ_CHECK(undone->bytes.has_value() && *undone->bytes == text,
                      "taking the added lines out again gave " +
                          undone->bytes.value_or("nothing"));
  }
  return 0;
}
