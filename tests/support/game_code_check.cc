// The game-code checker: see game_code_check.h.
#include "support/game_code_check.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/values.h"
#include "support/test_support.h"

namespace zendri::testing {
namespace {

// The game's state controllers, as its reference lists them.
constexpr char kControllerNames[] =
    "AfterImage AfterImageTime AllPalFX AngleAdd AngleDraw AngleMul "
    "AngleSet AppendToClipboard AssertSpecial AttackDist AttackMulSet "
    "BGPalFX BindToParent BindToRoot BindToTarget ChangeAnim ChangeAnim2 "
    "ChangeState ClearClipboard CtrlSet DefenceMulSet DestroySelf "
    "DisplayToClipboard EnvColor EnvShake Explod ExplodBindTime "
    "FallEnvShake ForceFeedback GameMakeAnim Gravity Helper HitAdd HitBy "
    "HitDef HitFallDamage HitFallSet HitFallVel HitOverride HitVelSet "
    "LifeAdd LifeSet MakeDust ModifyExplod MoveHitReset NotHitBy Null "
    "Offset PalFX ParentVarAdd ParentVarSet Pause PlayerPush PlaySnd "
    "PosAdd PosFreeze PosSet PowerAdd PowerSet Projectile RemapPal "
    "RemoveExplod ReversalDef ScreenBound SelfState SndPan SprPriority "
    "StateTypeSet StopSnd SuperPause TargetBind TargetDrop TargetFacing "
    "TargetLifeAdd TargetPowerAdd TargetState TargetVelAdd TargetVelSet "
    "Trans Turn VarAdd VarRandom VarRangeSet VarSet VelAdd VelMul VelSet "
    "VictoryQuote Width";

// The game's triggers (the math functions among them), as its reference
// lists them.
constexpr char kTriggerNames[] =
    "Abs ACos AILevel Alive Anim AnimElem AnimElemNo AnimElemTime "
    "AnimExist AnimTime ASin ATan AuthorName BackEdgeBodyDist BackEdgeDist "
    "CanRecover Ceil Command Const Const240p Const480p Const720p Cos Ctrl "
    "DrawGame E Exp Facing Floor FrontEdgeBodyDist FrontEdgeDist FVar "
    "GameHeight GameTime GameWidth GetHitVar HitCount HitDefAttr HitFall "
    "HitOver HitPauseTime HitShakeOver HitVel ID IfElse InGuardDist "
    "IsHelper IsHomeTeam Life LifeMax Ln Log Lose LoseKO LoseTime MatchNo "
    "MatchOver MoveContact MoveGuarded MoveHit MoveReversed MoveType Name "
    "NumEnemy NumExplod NumHelper NumPartner NumProj NumProjID NumTarget "
    "P1Name P2BodyDist P2Dist P2Life P2MoveType P2Name P2StateNo "
    "P2StateType P3Name P4Name PalNo ParentDist Pi PlayerIDExist Pos Power "
    "PowerMax PrevStateNo ProjCancelTime ProjContact ProjContactTime "
    "ProjGuarded ProjGuardedTime ProjHit ProjHitTime Random RootDist "
    "RoundNo RoundsExisted RoundState ScreenPos SelfAnimExist Sin StateNo "
    "StateType SysFVar SysVar Tan TeamMode TeamSide TicksPerSecond Time "
    "TimeMod UniqHitCount Var Vel Win WinKO WinTime WinPerfect";

// The words of `names`, lower-cased.
std::set<std::string> LowerWords(std::string_view names) {
  // Repeated blanks yield no empty word, so "" is never a member and a missing name fails the
  // lookup.
  std::set<std::string> words;
  size_t pos = 0;
  while (pos < names.size()) {
    size_t end = names.find(' ', pos);
    // The last word has no blank after it; ending it at the size makes `pos` pass the end and
    // stops the loop.
    if (end == std::string_view::npos) end = names.size();
    if (end > pos) words.insert(ToLowerAscii(names.substr(pos, end - pos)));
    pos = end + 1;
  }
  return words;
}

const std::set<std::string>& Controllers() {
  // Built on the first call and kept, so the long list is split once and not for every block
  // checked.
  static const std::set<std::string> kSet = LowerWords(kControllerNames);
  return kSet;
}
const std::set<std::string>& Triggers() {
  static const std::set<std::string> kSet = LowerWords(kTriggerNames);
  return kSet;
}
// Words that send an expression to another player. UnknownWords accepts them beside the triggers
// and compares in lower case, so entries must be lower case.
const std::set<std::string> kRedirections = {"parent",    "root",    "helper",
                                             "target",    "partner", "enemy",
                                             "enemynear", "playerid"};
// Triggers followed by a component word.
const std::set<std::string> kWithComponent = {
    "pos",       "vel",        "p2dist",   "p2bodydist",
    "screenpos", "parentdist", "rootdist", "hitvel"};
// Triggers compared with a state or move type letter.
const std::set<std::string> kWithTypeLetter = {"statetype", "p2statetype",
                                               "movetype", "p2movetype"};
// Triggers whose argument in parentheses is not an expression.
const std::set<std::string> kWithNameArgument = {"const", "gethitvar",
                                                 "stagevar"};

// The common states when the engine's common1.cns is not at hand.
const std::set<int> kCommonStates = {
    0,    10,   11,   12,   20,   40,   45,   50,   52,   100,
    105,  106,  120,  130,  131,  132,  140,  150,  151,  152,
    153,  154,  155,  170,  175,  5000, 5001, 5005, 5006, 5010,
    5011, 5020, 5030, 5035, 5040, 5050, 5070, 5071, 5080, 5081,
    5100, 5101, 5110, 5120, 5150, 5200, 5201, 5210, 5500, 5900};

// A line without its remark (a `;` outside quotes and everything after it).
std::string_view WithoutRemark(std::string_view line) {
  // For `value = "a;b" ; note` the first `;` lies inside quotes and stays, and the cut comes at
  // the second. After a quote that is never closed, the rest of the line is kept.
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ';' && !quoted) return line.substr(0, i);
  }
  return line;
}

}  // namespace

// Cuts the bytes at each line whose first non-blank character is `[`. Lines before the first
// header gather in `preamble`, which is not returned.
std::vector<Segment> SegmentsOf(std::string_view bytes) {
  std::vector<Segment> segments;
  Segment preamble;
  Segment* current = &preamble;
  for (std::string_view line : SplitLines(SkipBom(bytes))) {
    std::string_view trimmed = TrimBlanks(line);
    if (!trimmed.empty() && trimmed.front() == '[') {
      // The header is the whole trimmed line, so anything after the `]` stays in it.
      segments.push_back(Segment{std::string(trimmed), "", {}});
      // push_back may move the segments already stored, so `current` must be set again after each
      // one; otherwise it would point into freed memory.
      current = &segments.back();
    } else {
      current->body.emplace_back(line);
    }
    // `text` takes the header line too, while `body` holds only the lines below it.
    // InsertedSegments compares by `text`, so two blocks with equal bodies but different headers
    // differ.
    current->text += std::string(line) + "\n";
  }
  return segments;
}

// The segments of `copy` that `original` does not hold: what patching put
// into a copy of the character's file.
std::vector<Segment> InsertedSegments(std::string_view original,
                                      std::string_view copy) {
  // A multiset, because a character may hold the same block twice. If the original has it once and
  // the copy twice, the second one counts as inserted.
  std::multiset<std::string> own;
  for (const Segment& segment : SegmentsOf(original)) own.insert(segment.text);
  std::vector<Segment> inserted;
  for (Segment& segment : SegmentsOf(copy)) {
    auto it = own.find(segment.text);
    if (it != own.end()) {
      // Erasing by iterator uses up one occurrence; erasing by value would drop all equal ones and
      // report a genuine repeat as inserted.
      own.erase(it);
    } else {
      inserted.push_back(std::move(segment));
    }
  }
  return inserted;
}

// key = value lines of a segment's body, remarks dropped, keys lower-cased.
std::vector<std::pair<std::string, std::string>> Settings(
    const Segment& segment) {
  // A list and not a map: keys such as trigger1 may repeat, and the partner check in CheckCode
  // depends on the order of the lines.
  std::vector<std::pair<std::string, std::string>> settings;
  for (const std::string& line : segment.body) {
    std::string_view code = WithoutRemark(line);
    // The first `=` divides the line, so `trigger1 = time = 5` gives the key "trigger1" and the
    // value "time = 5".
    const size_t equals = code.find('=');
    if (equals == std::string_view::npos) continue;
    settings.emplace_back(ToLowerAscii(TrimBlanks(code.substr(0, equals))),
                          std::string(TrimBlanks(code.substr(equals + 1))));
  }
  return settings;
}

// The first line with the key wins, and a missing key gives "". `key` must be lower case, as
// Settings lowers the names it returns.
std::string SettingOf(const Segment& segment, std::string_view key) {
  for (const auto& [name, value] : Settings(segment)) {
    if (name == key) return value;
  }
  return {};
}

bool IsTriggerKey(std::string_view key) {
  if (key == "triggerall") return true;
  // Size 7 is the bare word "trigger", which has to be refused here because all_of is true for an
  // empty range. So "trigger12" passes, while "trigger" and "trigger1a" do not.
  if (!key.starts_with("trigger") || key.size() == 7) return false;
  return std::all_of(key.begin() + 7, key.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

bool HeaderIs(const Segment& segment, std::string_view word) {
  // The blank after the word matters: without it "[State" would also match "[Statedef 200]".
  return StartsWithIgnoreCase(segment.header, "[" + std::string(word) + " ");
}

// The number a "[Statedef N]" header defines.
std::optional<int> StatedefNumber(std::string_view header) {
  if (!StartsWithIgnoreCase(header, "[Statedef ")) return std::nullopt;
  // 10 is the length of "[Statedef ". From "[Statedef 200, note]" this leaves "200, note]", and
  // the cut at the first comma or bracket leaves "200".
  std::string_view rest = header.substr(10);
  rest = rest.substr(0, rest.find_first_of(",]"));
  return ParseWholeNumber(rest);
}

bool IsWordStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsWordChar(char c) { return IsWordStart(c) || (c >= '0' && c <= '9'); }

// The words of an expression that the game would not know as a trigger.
std::vector<std::string> UnknownWords(std::string_view expression) {
  // Walks the expression once, stepping over strings and numbers, and judges each word with the
  // help of the word before it. Unknown words come back in lower case, repeats included.
  std::vector<std::string> unknown;
  std::string previous;
  size_t i = 0;
  while (i < expression.size()) {
    const char c = expression[i];
    if (c == '"') {  // a command name or other string
      const size_t close = expression.find('"', i + 1);
      // An unclosed quote takes the rest of the expression as string.
      i = close == std::string_view::npos ? expression.size() : close + 1;
      continue;
    }
    if (!IsWordStart(c)) {
      if (IsWordChar(c) || c == '.') {
        // A number is taken with the letters attached to it, so "240p" is one token and its "p" is
        // not reported as an unknown word.
        while (i < expression.size() &&
               (IsWordChar(expression[i]) || expression[i] == '.')) {
          ++i;
        }
      } else {
        ++i;
      }
      continue;
    }
    size_t end = i;
    while (end < expression.size() && IsWordChar(expression[end])) ++end;
    const std::string word = ToLowerAscii(expression.substr(i, end - i));
    i = end;
    // In const(size.height) the argument is a name that no trigger list holds, so the scan resumes
    // after the `)`. The word in front of it is still judged below.
    if (kWithNameArgument.count(word) > 0) {
      const size_t close = expression.find(')', i);
      i = close == std::string_view::npos ? expression.size() : close + 1;
    } else if (word == "hitdefattr") {
      i = expression.size();  // the attribute list that follows is no code
    }
    // "vel x" is accepted because `previous` is "vel"; in "time x" the x is reported.
    const bool component =
        (word == "x" || word == "y") && kWithComponent.count(previous) > 0;
    // In "statetype = A" the letter is accepted because of the word before it. The size test is
    // needed since Contains would also accept longer pieces such as "ca".
    const bool type_letter = word.size() == 1 && Contains("scalih", word) &&
                             kWithTypeLetter.count(previous) > 0;
    const bool team_mode =
        previous == "teammode" &&
        (word == "single" || word == "simul" || word == "turns");
    if (!component && !type_letter && !team_mode &&
        Triggers().count(word) == 0 && kRedirections.count(word) == 0) {
      unknown.push_back(word);
    }
    // Only words change `previous`. Operators, numbers and strings leave it alone, which is how
    // "statetype != s" still links the letter to its trigger.
    previous = word;
  }
  return unknown;
}

// The words of an expression outside its strings, lower-cased.
std::vector<std::string> WordsOf(std::string_view expression) {
  // Unlike UnknownWords this keeps numbers as words and judges nothing. A command named "partner"
  // does not count, as strings are stepped over.
  std::vector<std::string> words;
  size_t i = 0;
  while (i < expression.size()) {
    if (expression[i] == '"') {
      const size_t close = expression.find('"', i + 1);
      i = close == std::string_view::npos ? expression.size() : close + 1;
    } else if (IsWordChar(expression[i])) {
      size_t end = i;
      while (end < expression.size() && IsWordChar(expression[end])) ++end;
      words.push_back(ToLowerAscii(expression.substr(i, end - i)));
      i = end;
    } else {
      ++i;
    }
  }
  return words;
}

// Whether every ( of `expression` outside quotes has its ), in order.
bool BracketsPairUp(std::string_view expression) {
  int depth = 0;
  bool quoted = false;
  for (char c : expression) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    // Leaving at the first surplus `)` refuses ")(", whose counts are equal. A surplus `(` shows
    // only at the end, as a depth above 0.
    if (c == ')' && --depth < 0) return false;
  }
  return depth == 0;
}

bool UsesPartner(std::string_view expression) {
  // Compares whole words, so "numpartner" is not taken for a redirection.
  const std::vector<std::string> words = WordsOf(expression);
  return std::find(words.begin(), words.end(), "partner") != words.end();
}

// A trigger line that makes sure a partner is there. The game stops
// reading a trigger's lines at the first false one, so a line after it may
// redirect to the partner; without one, a redirection to a partner who is
// not there yields no value and an error every tick.
bool IsPartnerGuard(std::string_view expression) {
  // Blanks and case are removed first, so "NumPartner > 0" matches. The whole line must be one of
  // these forms; a numpartner test joined to another condition is not taken as a guard.
  const std::string plain = ToLowerAscii(RemoveBlanks(expression));
  return plain == "numpartner" || plain == "numpartner>0" ||
         plain == "numpartner>=1" || plain == "numpartner=1";
}

}  // namespace

// A file that cannot be read gives "", so callers then find no states, actions or commands in it
// instead of an error.
std::string ReadOrEmpty(const std::string& path) {
  Result<std::string> bytes = FileSystem::Default().ReadFile(path);
  return bytes.ok() ? bytes.value() : std::string();
}

namespace {

std::string CharacterFile(const std::string& folder, const IniFile& def,
                          std::string_view key) {
  // An unset key gives an empty path, which the caller must expect. Otherwise the name is looked
  // up in `folder` without regard to case.
  const std::string value = CleanStateFileValue(def.Value("Files", key));
  if (value.empty()) return {};
  return ResolveCaseInsensitive(FileSystem::Default(), folder, value);
}

void AddStatedefs(std::string_view bytes, std::set<int>& states) {
  for (std::string_view line : SplitLines(SkipBom(bytes))) {
    // Headers without a readable number are passed over here. Since `states` is a set, a state
    // defined in several files is held once.
    if (std::optional<int> n = StatedefNumber(TrimBlanks(line)))
      states.insert(*n);
  }
}

}  // namespace

// Collects what CheckCode compares against: state numbers, the bytes of the animation file and the
// command names. All are found through the definition at `tag_def_path`, so the files that
// definition names must be in place before the call.
LoadedCharacter LoadThroughTagDefinition(const std::string& folder,
                                         const std::string& tag_def_path) {
  LoadedCharacter loaded;
  loaded.folder = folder;
  const IniFile def = IniFile::Load(FileSystem::Default(), tag_def_path);
  std::vector<std::string> keys = {"cns", "st", "cmd"};
  // Adds st0 to st9. Together with cns, st and cmd that makes 13 keys whose files may define
  // states.
  for (int i = 0; i <= 9; ++i) keys.push_back("st" + std::to_string(i));
  for (const std::string& key : keys) {
    const std::string path = CharacterFile(folder, def, key);
    if (!path.empty()) AddStatedefs(ReadOrEmpty(path), loaded.states);
  }
  // The common states: the character's own copy, else the engine's.
  std::string common = CharacterFile(folder, def, "stcommon");
  if (!FileExists(FileSystem::Default(), common) &&
      !testing::SharedDataDir().empty()) {
    common = JoinPath(testing::SharedDataDir(), "common1.cns");
  }
  if (FileExists(FileSystem::Default(), common)) {
    AddStatedefs(ReadOrEmpty(common), loaded.states);
  } else {
    // With neither file there, the built-in numbers keep a change to a common state such as 0 or
    // 5000 from being reported as missing.
    loaded.states.insert(kCommonStates.begin(), kCommonStates.end());
  }
  loaded.anim_bytes = ReadOrEmpty(CharacterFile(folder, def, "anim"));
  for (const Segment& segment :
       SegmentsOf(ReadOrEmpty(CharacterFile(folder, def, "cmd")))) {
    if (EqualsIgnoreCase(segment.header, "[Command]")) {
      std::string name = SettingOf(segment, "name");
      // The value still has its quotes: `name = "FF"` gives `"FF"`, stored as ff. CheckCode lowers
      // the tested names as well, so both sides must stay in lower case.
      name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
      loaded.commands.insert(ToLowerAscii(name));
    }
  }
  return loaded;
}

namespace {

bool HasAction(std::string_view anim_bytes, int action) {
  // The number is written out and whole lines are compared, so action 20 does not match "[Begin
  // Action 200]". Remark, outer blanks, case and doubled blanks are evened out first.
  const std::string header = "[begin action " + std::to_string(action) + "]";
  for (std::string_view line : SplitLines(SkipBom(anim_bytes))) {
    std::string lowered = ToLowerAscii(TrimBlanks(WithoutRemark(line)));
    lowered = ReplaceAll(lowered, "  ", " ");
    if (lowered == header) return true;
  }
  return false;
}

}  // namespace

// The problems of the code patching wrote, one line each, naming the file
// and the block.
std::vector<std::string> CheckCode(const LoadedCharacter& character,
                                   const std::string& file,
                                   const std::vector<Segment>& segments) {
  // Problems are gathered and not thrown, so one run reports all it finds. Placeholders are looked
  // for in every segment; after that a Statedef and a State block each have their own checks, and
  // other blocks have none.
  std::vector<std::string> problems;
  auto problem = [&](const Segment& segment, const std::string& text) {
    problems.push_back(file + ": " + segment.header + ": " + text);
  };
  // The value has to be a plain number, as only then can it be looked up among the states loaded
  // for the character.
  auto check_state = [&](const Segment& segment, const std::string& value,
                         std::string_view what) {
    std::optional<int32_t> n = ParseWholeNumber(value);
    if (!n) {
      problem(segment, std::string(what) + " '" + value + "' is no number");
    } else if (character.states.count(*n) == 0) {
      problem(segment, std::string(what) + " " + value +
                           " is a state that does not "
                           "exist");
    }
  };
  auto check_anim = [&](const Segment& segment, const std::string& value) {
    std::optional<int32_t> n = ParseWholeNumber(value);
    if (!n) {
      problem(segment, "anim '" + value + "' is no number");
    } else if (!HasAction(character.anim_bytes, *n)) {
      problem(segment, "action " + value + " is not in the animation file");
    }
  };

  for (const Segment& segment : segments) {
    for (const std::string& line : segment.body) {
      const size_t open = line.find('!');
      if (open != std::string::npos) {
        const size_t close = line.find('!', open + 1);
        // Only word characters between two marks make a placeholder: "!Name!" is reported, "!a &&
        // !b" is not, because of the blanks and `&`. The test for close > open + 1 rules out "!!",
        // where all_of would be true over nothing.
        if (close != std::string::npos && close > open + 1 &&
            std::all_of(line.begin() + open + 1, line.begin() + close,
                        IsWordChar)) {
          problem(segment, "placeholder left: " + line);
        }
      }
    }
    // A single `!` is enough in a header, which holds no expression where it could mean "not".
    if (segment.header.find('!') != std::string::npos) {
      problem(segment, "placeholder left in the header");
    }
    const auto settings = Settings(segment);

    if (HeaderIs(segment, "Statedef")) {
      if (!StatedefNumber(segment.header)) {
        problem(segment, "the state number is no number");
      }
      for (const auto& [key, value] : settings) {
        if (key == "anim") check_anim(segment, value);
      }
      // A Statedef has no controller type and no triggers, so the checks below would report it
      // wrongly.
      continue;
    }
    if (!HeaderIs(segment, "State")) continue;

    // The game refuses the whole character over one expression whose
    // brackets do not pair up.
    for (const auto& [key, value] : settings) {
      if (!BracketsPairUp(value)) {
        problem(segment, "'" + value + "' has brackets that do not pair up");
      }
    }

    const std::string type = ToLowerAscii(SettingOf(segment, "type"));
    // A block without a type is reported too: SettingOf gives "", which is not in the set.
    if (Controllers().count(type) == 0) {
      problem(segment, "'" + type + "' is not a state controller");
    }
    bool has_trigger = false;
    for (const auto& [key, value] : settings) {
      if (IsTriggerKey(key)) {
        has_trigger = true;
        for (const std::string& word : UnknownWords(value)) {
          problem(segment,
                  "'" + word + "' in '" + value + "' is not a trigger");
        }
        // Command names the trigger tests must be defined.
        std::string_view rest = value;
        // Each round takes one command and the quoted text after it. `command = "a" || command =
        // "b"` checks a, then b. `rest` gets shorter every time, so the loop ends.
        while (true) {
          const size_t at = FindIgnoreCase(rest, "command");
          if (at == std::string_view::npos) break;
          rest = rest.substr(at + 7);
          const size_t open = rest.find('"');
          const size_t close =
              open == std::string_view::npos ? open : rest.find('"', open + 1);
          if (close == std::string_view::npos) break;
          const std::string name =
              ToLowerAscii(rest.substr(open + 1, close - open - 1));
          if (character.commands.count(name) == 0) {
            problem(segment, "command \"" + name + "\" is not defined");
          }
          rest = rest.substr(close + 1);
        }
      }
    }
    if (!has_trigger) problem(segment, "has no trigger");

    // Redirections to the partner only where a numpartner line guards them.
    std::vector<std::string> all;
    // One entry for each numbered trigger. The groups are alternatives, any of which can set off
    // the controller, so each must guard its own use of the partner.
    std::map<std::string, std::vector<std::string>> groups;
    bool parameters_use_partner = false;
    for (const auto& [key, value] : settings) {
      if (key == "triggerall") {
        all.push_back(value);
      } else if (IsTriggerKey(key)) {
        groups[key].push_back(value);
      } else if (key != "type" && UsesPartner(value)) {
        parameters_use_partner = true;
      }
    }
    // Creates an empty group when the block has only triggerall lines, or none. Without it the
    // loop below would not run and those lines and the parameters would go unchecked.
    if (groups.empty()) groups["triggerall"];
    for (const auto& [name, lines] : groups) {
      // Starts again for every group: a numpartner line under trigger1 does not cover trigger2,
      // while one under triggerall covers both.
      bool guarded = false;
      std::vector<std::string> sequence = all;
      // The triggerall lines go first wherever they stand in the block, so a guard among them
      // covers all numbered lines.
      sequence.insert(sequence.end(), lines.begin(), lines.end());
      for (const std::string& line : sequence) {
        if (IsPartnerGuard(line)) {
          guarded = true;
        } else if (UsesPartner(line) &&
                   (!guarded || line.find("||") != std::string::npos)) {
          problem(segment, "'" + line +
                               "' reads the partner without a numpartner "
                               "line before it");
        }
      }
      // For the parameters a guard anywhere in the group is enough, since they are read only once
      // the group's lines have all held.
      if (parameters_use_partner && !guarded) {
        problem(segment, "its parameters read the partner but " + name +
                             " does not test numpartner");
      }
    }
    if (type == "changestate" || type == "selfstate") {
      check_state(segment, SettingOf(segment, "value"), "value");
    }
    if (type == "changeanim") check_anim(segment, SettingOf(segment, "value"));
    // Every var(n) set or read must be one of the game's 60 variables.
    auto check_var = [&](std::string_view index) {
      std::optional<int32_t> n = ParseWholeNumber(index);
      // Valid numbers run from 0 to 59. An index that is itself an expression, such as var(time),
      // is reported as well, as its value cannot be known here.
      if (!n || *n < 0 || *n > 59) {
        problem(segment, "var(" + std::string(index) + ") is no variable");
      }
    };
    for (const auto& [key, value] : settings) {
      // For the key "var(12)" the `)` is at 6, so 6 - 4 = 2 characters are taken from position 4,
      // giving "12".
      if (key.starts_with("var(")) check_var(key.substr(4, key.find(')') - 4));
      if (key == "type") continue;
      std::string_view rest = value;
      for (size_t at = FindIgnoreCase(rest, "var(");
           at != std::string_view::npos; at = FindIgnoreCase(rest, "var(")) {
        // In "fvar(3)" the match is at 1 with an f before it, so it is another kind of variable
        // with its own range. The test for at > 0 keeps the look back inside the text.
        const bool other_kind = at > 0 && IsWordChar(rest[at - 1]);  // fvar
        // Moves past "var(" before the index is read, so the search continues inside the brackets
        // and cannot find the same place again.
        rest = rest.substr(at + 4);
        if (!other_kind) check_var(rest.substr(0, rest.find(')')));
      }
    }
  }
  return problems;
}

}  // namespace zendri::testing
