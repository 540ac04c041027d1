// The indexed lookups and the two command-file searches of the transforms,
// each compared with a plain reading of the same bytes one line at a time,
// written the way the rules read: on the real characters and on a few
// thousand generated files full of the odd layouts the rules care about
// (blanks and tabs anywhere, letter case, quotes, long lines, numbers that
// are none, every kind of line end).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lookup/action_lookup.h"
#include "engine/lookup/plain_commands.h"
#include "engine/lookup/state_lookup.h"
#include "engine/transforms/addhyper_transform.h"
#include "engine/transforms/cmd_transform.h"
#include "foundation/file_system.h"
#include "foundation/text.h"
#include "foundation/values.h"
#include "support/test_support.h"

namespace zendri {
namespace {

// --- The plain readings -------------------------------------------------

std::string Flat(std::string_view line) {
  // Blanks and letter case both go, so `Value  = 5` and `value=5` come out as the same text.
  // Flattened text serves to recognise a line, while the length limits below are mostly counted on
  // the raw line.
  return ToLowerAscii(RemoveBlanks(line));
}

// `a=b=c` gives `c`, and text without an equals sign gives an empty view, just like text that ends
// in one. The result points into the argument, so a caller that passes a temporary has to copy the
// result within the same expression, as FixedWidth does.
std::string_view AfterLastEquals(std::string_view text) {
  size_t eq = text.rfind('=');
  return eq == std::string_view::npos ? std::string_view()
                                      : text.substr(eq + 1);
}

// Longer text is cut and shorter text is padded with blanks: at width 2, `holdfwd` becomes `ho`
// and `x` becomes `x` with one blank after it. Empty text becomes all blanks, which is how an
// empty question can match a section that has named nothing yet.
std::string FixedWidth(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

using testing::PlainCommandFile;
using testing::PlainIsHyperState;
using testing::PlainStateTypeOf;

// Walks the file once, carrying the value, type and button last read, and answers with the value
// held at the first line where type and button both fit. With `value = 200`, then a command line
// for x, then `statetype = S`, the question "s", "x" gives 200 at the third line. If the value
// line came after the other two, the answer would be 0, because the search has ended by then.
int32_t PlainFindCommandState(const PlainCommandFile& file,
                              std::string_view type, std::string_view button) {
  if (!file.present) return 0;
  const std::string wanted_type = FixedWidth(type, 1);
  const std::string wanted_button = RemoveBlanks(FixedWidth(button, 2));
  int32_t value = 0;
  // Unset is not the same as blank: until a header or a matching line has set both of these, not
  // even an empty type and button can match.
  std::optional<std::string> found_type;
  std::optional<std::string> found_button;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    std::string line(file.lines[i]);
    std::string flat = file.flat[i];
    // Only a bracket in the very first column starts a section. An indented or commented header
    // leaves the value, type and button of the section before it in force.
    if (!line.empty() && line[0] == '[') {
      value = 0;
      found_type = " ";
      found_button = "  ";
    }
    // The words are looked for without blanks, but the limit counts the raw line. `value = 3050`
    // is exactly 12 characters and is read, while `value = 30000` has 13 and is passed over,
    // leaving the earlier value in place.
    if (Contains(flat, "value=") && line.size() <= 12) {
      size_t eq = line.rfind('=');
      size_t length = line.size() - eq - 1;
      std::string bare = RemoveBlanks(line);
      // The position of the equals sign comes from the raw line but is applied to the line without
      // blanks, so the layout decides what is read. In `value = 200` the sign is at 6, and
      // `value=200` from 6 on gives `200`. Written as `value=200` the sign is at 5 and the piece
      // is `=20`. The size check is needed because substr throws when many blanks push the
      // position past the end.
      std::string digits = eq < bare.size() ? bare.substr(eq, length) : "";
      std::optional<int32_t> number = ParseWholeNumber(digits);
      // A value that is no number ends the whole search with 0; later sections are not tried.
      if (!number) return 0;
      value = *number;
    }
    if (Contains(flat, "statetype=")) {
      // The flattened line has already matched, but the raw one must also have exactly one blank
      // before the equals sign. `statetype=S` or two blanks there end the search with 0.
      size_t at = ToLowerAscii(line).rfind("statetype =");
      if (at == std::string::npos) return 0;
      // The limit runs from the last `statetype =` to the end of the line. `statetype = S && ctrl
      // = 1` is 25 characters, so it is accepted, and the type becomes `1`, since the text after
      // the last equals sign is taken. A longer tail leaves the type as it was.
      if (line.size() - at <= 30) {
        found_type = FixedWidth(AfterLastEquals(flat), 1);
      }
    }
    // The length is measured with the quotes still in. `triggerall = command = "x"` has 26
    // characters and passes here.
    if (Contains(flat, "command=") && line.size() <= 27) {
      line = RemoveAll(line, '"');
      found_button = FixedWidth(AfterLastEquals(RemoveBlanks(line)), 2);
      flat = Flat(line);
    }
    // Triggerall lines get three characters more than other command lines: the one for "QCF_x" has
    // 30 and is read only here, as `QC`, while the one for "holdfwd" has 32 and is ignored by both
    // tests.
    if (Contains(flat, "triggerall=command=") && line.size() <= 30) {
      line = RemoveAll(line, '"');
      found_button = FixedWidth(AfterLastEquals(RemoveBlanks(line)), 2);
    }
    // Tested after every line, headers included, so type and button may come in either order. A
    // header has just blanked both, which means an empty type with an empty button matches right
    // there.
    if (found_type && found_button &&
        EqualsIgnoreCase(*found_type, wanted_type) &&
        EqualsIgnoreCase(RemoveBlanks(*found_button), wanted_button)) {
      return value;
    }
  }
  return 0;
}

// Sections play no part here: every short value line counts, in file order and with duplicates
// kept. Tabs are dropped as well, unlike in the search above.
std::vector<int32_t> PlainCollectStateNumbers(const PlainCommandFile& file,
                                              int32_t lowest) {
  std::vector<int32_t> list;
  for (std::string_view line : file.lines) {
    std::string bare = RemoveBlanks(RemoveAll(line, '\t'));
    // This limit counts what is left without blanks and tabs, so `value=3050` with its 10
    // characters is the longest form that fits and `value=30000` is skipped.
    if (bare.size() > 10 || !Contains(ToLowerAscii(bare), "value=")) continue;
    std::optional<int32_t> number = ParseWholeNumber(AfterLastEquals(bare));
    // The first value that is no number ends the list but keeps what was collected before it.
    if (!number) break;
    if (*number >= lowest) list.push_back(*number);
  }
  return list;
}

// `lines` holds views, so the bytes given to the constructor must outlive the object. `lower` owns
// its text and runs in step with `lines`, one entry for each at the same index.
struct PlainAnimationFile {
  explicit PlainAnimationFile(const std::string& bytes)
      : present(!bytes.empty()), lines(SplitLines(SkipBom(bytes))) {
    for (std::string_view line : lines) lower.push_back(ToLowerAscii(line));
  }
  bool present;
  std::vector<std::string_view> lines;
  std::vector<std::string> lower;
};

// Strips everything a header has around its number and parses the rest: `[Begin Action 200]`
// becomes `200`. It does not ask whether the line is a header at all, so a line holding just a
// number yields that number too.
std::optional<int32_t> PlainParseActionNumber(std::string_view line) {
  std::string text = CutAtLastSemicolon(line);
  text = RemoveAll(text, '\t');
  text = TrimTrailingSpaces(text);
  text = ToLowerAscii(text);
  // The prefix contains blanks, so it has to go before the blanks do. Tabs are already gone by
  // now, so a header with a tab in place of the blank before its number reads `[begin action5]`,
  // misses the prefix and gives no number.
  text = ReplaceAll(text, "[begin action ", "");
  text = RemoveAll(text, ']');
  text = RemoveBlanks(text);
  return ParseWholeNumber(text);
}

// A header that contains the token answers by itself; a token on any other line is answered by the
// next header after it. If that header has no readable number the result is 0, and no later header
// is tried.
int32_t PlainFindActionByName(const PlainAnimationFile& file,
                              std::string_view token) {
  const std::string lower_token = ToLowerAscii(token);
  bool seen = false;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    const bool header = IsActionHeader(file.lines[i]);
    if (!seen) {
      if (!Contains(file.lower[i], lower_token)) continue;
      if (!header) {
        seen = true;
        continue;
      }
    }
    if (header) return PlainParseActionNumber(file.lines[i]).value_or(0);
  }
  return 0;
}

// Like the search above, but it goes on to the end and keeps the last hit. If the token stands
// above action 20 and again above action 3000, the answer is 3000, or 20 when `hypers` is false
// and 3000 is a hyper state.
int32_t PlainFindLastActionByName(const PlainAnimationFile& file,
                                  const PlainCommandFile& commands,
                                  std::string_view token, bool hypers) {
  const std::string lower_token = ToLowerAscii(token);
  // Remembered: the real characters have hundreds of candidates.
  std::map<int32_t, bool> hypers_known;
  auto hyper = [&](int32_t n) {
    auto known = hypers_known.find(n);
    if (known != hypers_known.end()) return known->second;
    return hypers_known[n] = PlainIsHyperState(commands, n);
  };
  bool seen = false;
  int32_t result = 0;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    const bool header = IsActionHeader(file.lines[i]);
    bool candidate = false;
    if (!seen && Contains(file.lower[i], lower_token)) {
      if (header) {
        candidate = true;
      } else {
        seen = true;
      }
    } else if (seen && header) {
      candidate = true;
    }
    if (!candidate) continue;
    std::optional<int32_t> n = PlainParseActionNumber(file.lines[i]);
    // One candidate without a readable number discards the earlier result as well.
    if (!n) return 0;
    if (hypers || !hyper(*n)) result = *n;
    // Cleared even when the candidate was passed over as a hyper, so the next header counts only
    // if the token turns up again.
    seen = false;
  }
  return result;
}

// An action exists if some line starts with its header and no line anywhere in the file starts
// with the same header behind a semicolon. One commented-out copy therefore cancels a live one,
// whichever comes first.
bool PlainActionExists(const PlainAnimationFile& file, int32_t n) {
  auto starts = [&](const std::string& key) {
    for (const std::string& line : file.lower) {
      // Only these can start with a key; the rest are passed over to keep
      // the real characters quick.
      if (line.empty() || (line[0] != '[' && line[0] != ';')) continue;
      if (line.rfind(key, 0) == 0) return true;
    }
    return false;
  };
  auto active = [&](const std::string& digits) {
    // The closing bracket belongs to the key; without it, action 20 would be found in the header
    // of action 200.
    const std::string key = "[begin action " + digits + "]";
    return starts(key) && !starts(";" + key);
  };
  const std::string digits = std::to_string(n);
  if (active(digits)) return true;
  // Two-digit numbers may also be written with a leading zero, as `047` for 47. The length counts
  // characters, so -5 is tried as `0-5` too.
  return digits.size() == 2 && active("0" + digits);
}

// --- What is asked ------------------------------------------------------

const char* const kTypes[] = {"", "s", "C", "a", "\t", "sc"};
const char* const kButtons[] = {"", "x", "Y", "ff", "ho", "QCF", " x", "\""};
// The smallest bound lets every number through, negative ones included.
const int32_t kLowest[] = {
    std::numeric_limits<int32_t>::min(), -1, 0, 200, 1000, 3000};

// Every number worth asking about: those the files' value lines and headers
// name, their neighbours, and a few edges.
std::set<int32_t> NumbersIn(const PlainCommandFile& commands,
                            const PlainAnimationFile& animation) {
  std::set<int32_t> numbers = {0,  1,  -1,  5,   9,    10,   20,  99,
                               -9, -5, 100, 200, 1000, 3000, 3050};
  for (std::string_view line : commands.lines) {
    std::string flat = Flat(RemoveAll(line, '\t'));
    // Any line with an equals sign adds its number, not just value lines, so `time = 15` has 14,
    // 15 and 16 asked about.
    size_t eq = flat.rfind('=');
    if (eq == std::string::npos) continue;
    std::string rest = flat.substr(eq + 1);
    if (std::optional<int32_t> n = ParseWholeNumber(rest)) {
      numbers.insert(*n);
      // The limits are checked first because stepping past either end of int32_t is undefined, and
      // the generated files do contain 2147483647.
      if (*n > std::numeric_limits<int32_t>::min()) numbers.insert(*n - 1);
      if (*n < std::numeric_limits<int32_t>::max()) numbers.insert(*n + 1);
    }
  }
  for (std::string_view line : animation.lines) {
    if (std::optional<int32_t> n = PlainParseActionNumber(line)) {
      numbers.insert(*n);
    }
  }
  return numbers;
}

// Words to look for: words of the animation file's lines, and parts of
// lines that cross word bounds; at most `most` of them besides a few fixed
// ones, picked at random.
std::set<std::string> TokensIn(const PlainAnimationFile& animation,
                               std::mt19937& random, size_t most) {
  std::set<std::string> tokens = {
      "", " ", ";", "[", "action", "1,", "zzz", "]", "begin action 1"};
  for (std::string_view line : animation.lines) {
    std::string word;
    for (char c : line) {
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (letter) {
        word += c;
        continue;
      }
      if (word.size() >= 3) tokens.insert(word);
      word.clear();
    }
    if (word.size() >= 3) tokens.insert(word);
    // The empty check also keeps the remainder below from dividing by zero. A slice that would run
    // past the end of the line is simply shorter.
    if (!line.empty() && random() % 8 == 0) {
      size_t from = random() % line.size();
      tokens.insert(std::string(line.substr(from, 1 + random() % 6)));
    }
  }
  std::set<std::string> picked = {"", " ", "zzz", "begin action 1"};
  std::vector<std::string> all(tokens.begin(), tokens.end());
  std::shuffle(all.begin(), all.end(), random);
  // The cut applies to the shuffled words only; the fixed ones in `picked` are added on top and
  // are always asked.
  if (all.size() > most) all.resize(most);
  picked.insert(all.begin(), all.end());
  return picked;
}

// ASSERT_EQ leaves only this function, so a caller that loops has to look at HasFatalFailure
// itself to stop.
void ExpectCommandAnswersAgree(const std::string& bytes) {
  const StateIndex states(bytes);
  const PlainCommandFile plain(bytes);
  for (const char* type : kTypes) {
    for (const char* button : kButtons) {
      ASSERT_EQ(FindCommandState(states, type, button),
                PlainFindCommandState(plain, type, button))
          << "type \"" << type << "\", button \"" << button << "\" in "
          << ::testing::PrintToString(bytes);
    }
  }
  for (int32_t lowest : kLowest) {
    ASSERT_EQ(CollectStateNumbers(states, lowest),
              PlainCollectStateNumbers(plain, lowest))
        << "lowest " << lowest << " in " << ::testing::PrintToString(bytes);
  }
  // The empty animation file adds no numbers, so these come from the command file and the fixed
  // list.
  for (int32_t n : NumbersIn(plain, PlainAnimationFile(""))) {
    ASSERT_EQ(IsHyperState(states, n), PlainIsHyperState(plain, n))
        << "state " << n << " in " << ::testing::PrintToString(bytes);
    ASSERT_EQ(StateTypeOf(states, n), PlainStateTypeOf(plain, n))
        << "state " << n << " in " << ::testing::PrintToString(bytes);
  }
}

// Both files, for a failure's message.
std::string Files(const std::string& air, const std::string& cmd) {
  return ::testing::PrintToString(air) + " with the command file " +
         ::testing::PrintToString(cmd);
}

// The seed decides which tokens are picked, so the same two files with the same seed ask the same
// questions again.
void ExpectAnimationAnswersAgree(const std::string& air, const std::string& cmd,
                                 uint32_t seed) {
  constexpr size_t kMostTokens = 40;
  const ActionIndex actions(air);
  const StateIndex states(cmd);
  const PlainAnimationFile plain(air);
  const PlainCommandFile commands(cmd);
  std::mt19937 random(seed);
  for (const std::string& token : TokensIn(plain, random, kMostTokens)) {
    ASSERT_EQ(FindActionByName(actions, token),
              PlainFindActionByName(plain, token))
        << "token \"" << token << "\" in " << Files(air, cmd);
    for (bool hypers : {true, false}) {
      ASSERT_EQ(FindLastActionByName(actions, states, token, hypers),
                PlainFindLastActionByName(plain, commands, token, hypers))
          << "token \"" << token << "\", hypers " << hypers << " in "
          << Files(air, cmd);
    }
  }
  for (int32_t n : NumbersIn(commands, plain)) {
    ASSERT_EQ(ActionExists(actions, n), PlainActionExists(plain, n))
        << "action " << n << " in " << Files(air, cmd);
  }
  // Every line is parsed, not just the headers, so both readings must also agree on which lines
  // hold no number.
  for (std::string_view line : plain.lines) {
    ASSERT_EQ(ParseActionNumber(line), PlainParseActionNumber(line))
        << "line \"" << line << "\"";
  }
}

// --- Generated files ----------------------------------------------------

// Lines as command files write them, and as they sometimes get them wrong.
const char* const kCommandLines[] = {
    "[Statedef -1]",
    "[State -1, Palm]",
    "[State -1, Super]",
    "\t[State -1, Tabbed]",
    " [State -1, Indented]",
    "[Command]",
    "name = \"QCF_x\"",
    "command = ~D, DF, F, x",
    "command = x",
    "time = 15",
    "type = ChangeState",
    "value = #",
    "value=#",
    "value  = #",
    "Value = #",
    "\tvalue = #",
    "value\t= #",
    "value = # ; Hyper",
    "value = abc",
    "value = 3 0",
    "value = #.5",
    "value = +#",
    "  value = #",
    "triggerall = command = \"x\"",
    "triggerall = command = \"y\"",
    "triggerall = command = \"holdfwd\"",
    "triggerall = command = \"QCF_x\"",
    "trigger1 = command = \"FF\"",
    "trigger1 = command = \"holdup\"",
    "triggerall = Command = \"a\"",
    "trigger1 = statetype = S",
    "trigger1 = statetype = C",
    "trigger1 = StateType = A",
    "trigger1 = statetype=S",
    "trigger1 = statetype  = S",
    "trigger2 = statetype = S",
    "trigger1 = statetype = S && ctrl = 1 && time > 10",
    "triggerAll = RoundState = 2 && StateType = S",
    "trigger1 = P2StateType = A && Random < 200",
    "trigger1 = statetype\t= S",
    "trigger1 = power >= 1000",
    "trigger1 = power >= 999",
    "triggerall = Power >= 3000 && var(20) <= 60",
    "trigger1 = power >= var(5)",
    "trigger1 = power\t>= 1500",
    "trigger1 = p o w e r > = 2 0 0 0",
    "power >=1000",
    "trigger1 = ctrl",
    "; value = 3000",
    ";[State -1, Off]",
    "",
    "\t",
    "x = [0, 3] ; a [b] = c",
};

// Lines as animation files write them.
const char* const kAnimationLines[] = {
    "[Begin Action #]",
    "[begin action #]",
    "[BEGIN ACTION #]",
    "[Begin Action 0#]",
    "[Begin Action #] ; Stand",
    "[Begin Action #] ; a ; b",
    "[Begin Action  #]",
    "[Begin Action\t#]",
    "[Begin Action#]",
    " [Begin Action #]",
    "\t[Begin Action #]",
    ";[Begin Action #]",
    "; [Begin Action #]",
    "[Begin Action #.5]",
    "[Begin Action x]",
    "; Stand",
    "; STANDING",
    "; Light Punch",
    "; Walk fwd",
    "; Hyper",
    "; Taunt",
    "Clsn2: 1",
    " Clsn2[0] = -10, 0, 10, -70",
    "Clsn1Default: 1",
    "0,0, 0,0, 5",
    "200,1, 0,0, 4, H",
    "Loopstart",
    "",
};

// The digit counts fall on both sides of the length limits: `value = 3050` still fits, `value =
// 30000` does not. The two-digit ones also exercise the leading-zero header.
const int32_t kNumbers[] = {
    0,   1,    5,    9,    10,   20,   47,   99,    100, 200, 210, 230,
    400, 1000, 1100, 3000, 3050, 3100, 4500, 30000, -1,  -5,  -10, 2147483647};

// `line` with "#" replaced by a number and, now and then, a blank or a tab
// put in, a letter's case turned, or a quote added.
std::string Vary(std::string line, std::mt19937& random) {
  const size_t hash = line.find('#');
  if (hash != std::string::npos) {
    line.replace(hash, 1,
                 std::to_string(kNumbers[random() % std::size(kNumbers)]));
  }
  const int changes = static_cast<int>(random() % 4);
  for (int i = 0; i < changes && !line.empty(); ++i) {
    const size_t at = random() % line.size();
    switch (random() % 6) {
      case 0:
        line.insert(line.begin() + static_cast<std::ptrdiff_t>(at), ' ');
        break;
      case 1:
        line.insert(line.begin() + static_cast<std::ptrdiff_t>(at), '\t');
        break;
      case 2:
        // Flipping this bit turns the case of a letter, but it changes other characters too: `[`
        // becomes `{` and a blank becomes a zero byte. Generated text can therefore contain
        // control bytes.
        line[at] = static_cast<char>(line[at] ^ 0x20);
        break;
      case 3:
        line.insert(line.begin() + static_cast<std::ptrdiff_t>(at), '"');
        break;
      default:
        break;  // most lines are left as written
    }
  }
  return line;
}

template <size_t N>
std::string GeneratedFile(const char* const (&lines)[N], std::mt19937& random) {
  const char* const kEnds[] = {"\r\n", "\n", "\r"};
  std::string text = random() % 10 == 0 ? std::string(kUtf8Bom) : "";
  // Mostly one kind of line end per file, as files are written.
  const char* usual = kEnds[random() % 3];
  // The count may be 0, which gives an empty file or one with nothing but the byte order mark.
  const int count = static_cast<int>(random() % 60);
  for (int i = 0; i < count; ++i) {
    text += Vary(lines[random() % N], random);
    text += random() % 10 == 0 ? kEnds[random() % 3] : usual;
  }
  // Exactly one byte is removed, so a file ending in "\r\n" keeps a lone "\r" as its last line
  // end.
  if (random() % 4 == 0 && !text.empty()) text.pop_back();  // no last end
  return text;
}

TEST(LookupDifferentialTest, GeneratedCommandFiles) {
  std::mt19937 random(20260101);  // fixed, so every run sees the same files
  for (int i = 0; i < 2000; ++i) {
    const std::string cmd = GeneratedFile(kCommandLines, random);
    ExpectCommandAnswersAgree(cmd);
    if (HasFatalFailure()) return;
  }
}

TEST(LookupDifferentialTest, GeneratedAnimationFiles) {
  std::mt19937 random(20260102);
  for (int i = 0; i < 2000; ++i) {
    // Both files draw from the same generator, so swapping these two lines would change every
    // generated pair.
    const std::string air = GeneratedFile(kAnimationLines, random);
    const std::string cmd = GeneratedFile(kCommandLines, random);
    ExpectAnimationAnswersAgree(air, cmd, static_cast<uint32_t>(i));
    if (HasFatalFailure()) return;
  }
}

TEST(LookupDifferentialTest, AbsentFiles) {
  ExpectCommandAnswersAgree("");
  ExpectAnimationAnswersAgree("", "", 1);
  // An index that was never given any bytes is a separate case from one built on an empty string,
  // and it has to answer with nothing found as well.
  EXPECT_EQ(FindCommandState(StateIndex(), "", ""), 0);
  EXPECT_TRUE(CollectStateNumbers(StateIndex(), 0).empty());
}

TEST(LookupDifferentialTest, RealCharacters) {
  ZENDRI_REQUIRE_SHARED_DATA();
  testing::TempDir dir;
  ASSERT_TRUE(testing::CopySharedCharacters(dir.path()));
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
  FileSystem& fs = FileSystem::Default();
  for (const Character& c : characters) {
    // Names the animation file in any failure below. A fatal failure inside the helpers does not
    // end this loop, so the remaining characters are still compared.
    SCOPED_TRACE(c.anim);
    Result<std::string> air = fs.ReadFile(dir.Path(c.anim));
    Result<std::string> cmd = fs.ReadFile(dir.Path(c.cmd));
    // Both results must be good before they are dereferenced below.
    ASSERT_TRUE(air.ok() && cmd.ok());
    ExpectCommandAnswersAgree(*cmd);
    ExpectAnimationAnswersAgree(*air, *cmd, 7);
  }
}

}  // namespace
}  // namespace zendri
