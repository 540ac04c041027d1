// How long looking a patch's moves up in a character takes, next to simply
// reading the character's animation and command files once. The lookups
// answer from the files held in memory, so indexing the files and running
// all six transforms of a realistic patch should cost little more than the
// read itself. The indexes make their tables on the first lookup that needs
// them, so BM_IndexCharacterFiles is little more than the read and the
// tables' cost shows in BM_IndexAndTransform (and alone in
// BM_LookupTables).
//
// Runs over the real characters beside the clone (../shared/data); without
// them every benchmark skips with a message.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/lookup/action_lookup.h"
#include "engine/lookup/state_lookup.h"
#include "engine/patch_context.h"
#include "engine/transforms/transform.h"
#include "foundation/file_system.h"
#include "foundation/ini.h"

#ifndef ZENDRI_SHARED_DATA_DIR
#define ZENDRI_SHARED_DATA_DIR "../shared/data"
#endif

namespace zendri {
namespace {

// Each pairing of animation and command file that the characters' own
// definitions make.
struct CharacterFiles {
  const char* animation;
  const char* commands;
};
constexpr CharacterFiles kCharacters[] = {
    {"kfm/kfm.air", "kfm/kfm.cmd"},
    {"Iori Orochi/Anim.air", "Iori Orochi/Command.cmd"},
    {"Iori Orochi/AnimOrochi.air", "Iori Orochi/Command.cmd"},
    {"B. B. Hood/Anim.air", "B. B. Hood/Command.cmd"},
};

// A tag patch of the usual size: the moves a tag system needs for tagging in
// and out, assists and supers, in every section.
constexpr char kPatch[] = R"([patch info]
title = Bench Tag
type = 4
replace = 0
var = 0
aicheck = 0

[hyper]
t = 3
1 = assist
1num = 1100
1default = 0
1revert = 1
2 = super1
2num = 3000
2true = 1
2default = 0
3 = super2
3num = 3050
3true = 1
3default = 0
3revert = 1

[animation]
t = 16
1 = stand
1default = 0
2 = walk
2default = 20
2type = s
3 = jump
3default = 41
4 = crouch
4default = 11
5 = run
5default = 100
5under = 999
6 = guard
6default = 120
6revert = 1
7 = hit
7default = 5000
8 = fall
8default = 5050
9 = get up
9default = 5120
10 = win
10default = 180
10hyper = 1
11 = intro
11default = 190
12 = taunt
12default = 195
12type = s
12abort = 0
13 = light punch
13default = 200
13hyper = 1
14 = light kick
14default = 230
14under = 999
14revert = 1
15 = turn
15default = 5
16 = dash
16default = 105

[lastanimation]
0hyper = 0
t = 4
1 = back
1default = 20
2 = landing
2default = 47
3 = super
3default = 3000
3hyper = 1
4 = throw
4default = 800

[cmd]
t = 4
1 = lightpunch
1button = x
1type = s
1default = 200
1hyper = 1
1revert = 1
2 = strongpunch
2button = y
2type = s
2default = 210
3 = lightkick
3button = a
3type = s
3default = 230
4 = crouchpunch
4button = x
4type = c
4default = 400
4revert = 1

[code if]
t = 2
1default = 0
1hyper = 1
1revert = 1
1rep = ;c1
1key = 1key
2default = 1000
2type = s
2abort = 0
2rep = ;c2
2key = 2key

[addhyper]
t = 2
1 = hype1
1num = 3000
1numend = 4999
1move = 1
1fallback = 0
1default = 0
2 = hype2
2num = 3000
2numend = 4999
2move = 2
2fallback = 1
2default = 0
)";

// The tag system's code as the transforms receive it: every placeholder of
// the sections above, the code-if markers and variants, and a delete block.
std::string SystemCode() {
  std::string code;
  const char* tokens[] = {
      "assist",      "super1",      "super2", "stand",      "walk",
      "jump",        "crouch",      "run",    "guard",      "hit",
      "fall",        "get up",      "win",    "intro",      "taunt",
      "light punch", "light kick",  "turn",   "dash",       "back",
      "landing",     "super",       "throw",  "lightpunch", "strongpunch",
      "lightkick",   "crouchpunch", "hype1",  "hype2"};
  for (int copy = 0; copy < 4; ++copy) {
    for (const char* token : tokens) {
      code += "[State 5900, ";
      code += token;
      code += "]\r\ntype = ChangeAnim\r\ntrigger1 = time = 0\r\nvalue = !";
      code += token;
      code += "!\r\n\r\n";
    }
  }
  code +=
      "; 1slart!assist!slend1\r\n"
      ";c1[State 5901, Assist move]\r\n;c1type = ChangeState\r\n"
      ";c1value = 1key\r\n"
      ";rep;c1[State 5901, Light punch]\r\n;rep;c1value = !lightpunch!\r\n"
      "; 2slart!stand!slend2\r\n"
      ";c2[State 5902, Stand]\r\n;c2value = 2key\r\n"
      "(/start delete)\r\n; notes for patch authors only\r\n(/end delete)\r\n";
  return code;
}

constexpr char kStatedef2[] =
    "[State -2, Tag]\r\ntype = ChangeState\r\ntrigger1 = var(10) = 1\r\n"
    "value = !stand!\r\n[State -2, Assist]\r\nvalue = !assist!\r\n";
constexpr char kStatedef3[] =
    "[State -3, Super tag]\r\ntrigger1 = !hype1! > 0\r\nvalue = !hype1!\r\n";

std::string DataPath(const char* relative) {
  return std::string(ZENDRI_SHARED_DATA_DIR) + "/chars/" + relative;
}

bool HaveData(benchmark::State& state) {
  if (FileExists(FileSystem::Default(), DataPath(kCharacters[0].animation))) {
    return true;
  }
  state.SkipWithError(
      "the real characters (../shared/data) are not beside this clone");
  return false;
}

// The bytes a read gave, without copying them.
size_t SizeOf(const Result<std::string>& bytes) {
  return bytes.ok() ? bytes->size() : 0;
}

// The baseline: each character's animation and command files read once.
// Only the reads are timed: counting the bytes with value_or would copy
// every file and more than double the figure.
void BM_ReadCharacterFiles(benchmark::State& state) {
  if (!HaveData(state)) return;
  FileSystem& fs = FileSystem::Default();
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const CharacterFiles& c : kCharacters) {
      Result<std::string> animation = fs.ReadFile(DataPath(c.animation));
      Result<std::string> commands = fs.ReadFile(DataPath(c.commands));
      benchmark::DoNotOptimize(animation);
      benchmark::DoNotOptimize(commands);
      bytes += static_cast<int64_t>(SizeOf(animation) + SizeOf(commands));
    }
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadCharacterFiles);

// The same reads, turned into the indexes the lookups use.
void BM_IndexCharacterFiles(benchmark::State& state) {
  if (!HaveData(state)) return;
  FileSystem& fs = FileSystem::Default();
  for (auto _ : state) {
    for (const CharacterFiles& c : kCharacters) {
      ActionIndex actions = ActionIndex::Load(fs, DataPath(c.animation));
      StateIndex states = StateIndex::Load(fs, DataPath(c.commands));
      benchmark::DoNotOptimize(actions);
      benchmark::DoNotOptimize(states);
    }
  }
}
BENCHMARK(BM_IndexCharacterFiles);

// The tables of both indexes alone, from files already in memory: each
// index is made from a copy of the bytes and asked one question, which
// makes all its tables.
void BM_LookupTables(benchmark::State& state) {
  if (!HaveData(state)) return;
  FileSystem& fs = FileSystem::Default();
  std::vector<std::pair<std::string, std::string>> files;
  for (const CharacterFiles& c : kCharacters) {
    Result<std::string> animation = fs.ReadFile(DataPath(c.animation));
    Result<std::string> commands = fs.ReadFile(DataPath(c.commands));
    files.emplace_back(animation.value_or(""), commands.value_or(""));
  }
  for (auto _ : state) {
    for (const auto& [animation, commands] : files) {
      ActionIndex actions{std::string(animation)};
      StateIndex states{std::string(commands)};
      benchmark::DoNotOptimize(ActionExists(actions, 0));
      benchmark::DoNotOptimize(IsHyperState(states, 0));
    }
  }
}
BENCHMARK(BM_LookupTables);

using Transform = Result<std::string> (*)(PatchContext&, int32_t);
struct Step {
  Transform apply;
  const char* section;
};
// The driver's order.
constexpr Step kSteps[] = {
    {ApplyHyperSection, "hyper"},
    {ApplyAnimationSection, "animation"},
    {ApplyLastAnimationSection, "lastanimation"},
    {ApplyCmdSection, "cmd"},
    {ApplyCodeIfSection, "code if"},
    {ApplyAddHyperSection, "addhyper"},
};

const IniFile& Patch() {
  static const IniFile patch(kPatch);
  return patch;
}

// A fresh context for one character, as the driver fills it before the
// transforms run.
PatchContext FreshContext(const ActionIndex& actions,
                          const StateIndex& states) {
  static const std::string system = SystemCode();
  PatchContext ctx;
  ctx.patch_path = "bench.ini";
  ctx.system_text = system;
  ctx.statedef2_block = kStatedef2;
  ctx.statedef3_block = kStatedef3;
  ctx.patch = &Patch();
  ctx.actions = &actions;
  ctx.states = &states;
  return ctx;
}

// Runs one step on `ctx` as the driver does; false (and the benchmark
// stopped with the message) when the patch is refused.
bool RunStep(benchmark::State& state, const Step& step, PatchContext& ctx) {
  Result<std::string> text = step.apply(ctx, Patch().Number(step.section, "t"));
  if (!text.ok()) {
    state.SkipWithError(text.status().ToString().c_str());
    return false;
  }
  ctx.system_text = std::move(text).value();
  return true;
}

// Reading, indexing and all six transforms for every character: what
// patching asks of the lookups per character. This is the figure to hold
// against BM_ReadCharacterFiles.
void BM_IndexAndTransform(benchmark::State& state) {
  if (!HaveData(state)) return;
  FileSystem& fs = FileSystem::Default();
  for (auto _ : state) {
    for (const CharacterFiles& c : kCharacters) {
      ActionIndex actions = ActionIndex::Load(fs, DataPath(c.animation));
      StateIndex states = StateIndex::Load(fs, DataPath(c.commands));
      PatchContext ctx = FreshContext(actions, states);
      for (const Step& step : kSteps) {
        if (!RunStep(state, step, ctx)) return;
      }
      benchmark::DoNotOptimize(ctx.system_text);
    }
  }
}
BENCHMARK(BM_IndexAndTransform);

// One transform alone over every character, the files already indexed and
// the transforms before it already run, to show where the time goes.
void BM_OneTransform(benchmark::State& state) {
  if (!HaveData(state)) return;
  const size_t which = static_cast<size_t>(state.range(0));
  state.SetLabel(kSteps[which].section);
  FileSystem& fs = FileSystem::Default();
  std::vector<ActionIndex> actions;
  std::vector<StateIndex> states;
  for (const CharacterFiles& c : kCharacters) {
    actions.push_back(ActionIndex::Load(fs, DataPath(c.animation)));
    states.push_back(StateIndex::Load(fs, DataPath(c.commands)));
  }
  std::vector<PatchContext> before;
  for (size_t i = 0; i < actions.size(); ++i) {
    PatchContext ctx = FreshContext(actions[i], states[i]);
    for (size_t s = 0; s < which; ++s) {
      if (!RunStep(state, kSteps[s], ctx)) return;
    }
    before.push_back(std::move(ctx));
  }
  for (auto _ : state) {
    for (const PatchContext& input : before) {
      PatchContext ctx = input;
      if (!RunStep(state, kSteps[which], ctx)) return;
      benchmark::DoNotOptimize(ctx.system_text);
    }
  }
}
BENCHMARK(BM_OneTransform)->DenseRange(0, 5);

}  // namespace
}  // namespace zendri

BENCHMARK_MAIN();
