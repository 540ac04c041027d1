// A checker for the code patching writes into a character: it uses only the
// game's documented state controllers and triggers, enters only states that
// exist, plays only actions the animation file holds, reads only commands
// the command file defines and guards every look at the partner.
//
//   LoadedCharacter character = LoadThroughTagDefinition(folder, tag_def);
//   for (const std::string& p : CheckCode(character, "x.cns",
//                                         SegmentsOf(ReadOrEmpty(path)))) {
//     ADD_FAILURE() << p;
//   }
#ifndef ZENDRI_TESTS_SUPPORT_GAME_CODE_CHECK_H_
#define ZENDRI_TESTS_SUPPORT_GAME_CODE_CHECK_H_

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zendri::testing {

// One block of MUGEN code: a header line in square brackets and the lines
// up to the next header.
struct Segment {
  std::string header;  // trimmed, e.g. "[State 4501, Step back]"
  std::string text;    // header and body, line ends made LF
  std::vector<std::string> body;
};

// The blocks of `bytes`, the lines before the first header left out.
std::vector<Segment> SegmentsOf(std::string_view bytes);

// The segments of `copy` that `original` does not hold: what patching put
// into a copy of the character's file.
std::vector<Segment> InsertedSegments(std::string_view original,
                                      std::string_view copy);

// The key = value lines of a segment's body, remarks dropped, keys
// lower-cased, in order.
std::vector<std::pair<std::string, std::string>> Settings(
    const Segment& segment);

// The value of the segment's first setting named `key` (lower case), empty
// when it has none.
std::string SettingOf(const Segment& segment, std::string_view key);

// Whether `key` (lower case) is `triggerall` or `trigger<number>`.
bool IsTriggerKey(std::string_view key);

// What the game loads for a character through its tag definition.
struct LoadedCharacter {
  std::string folder;
  std::set<int> states;  // every state number the game knows for it
  std::string anim_bytes;
  std::set<std::string> commands;  // lower-cased [Command] names
};

// The bytes of the file at `path` on the real disk, empty when unreadable.
std::string ReadOrEmpty(const std::string& path);

// What the game loads for the character in `folder` through the tag
// definition at `tag_def_path`.
LoadedCharacter LoadThroughTagDefinition(const std::string& folder,
                                         const std::string& tag_def_path);

// The problems of the code patching wrote, one line each, naming the file
// and the block.
std::vector<std::string> CheckCode(const LoadedCharacter& character,
                                   const std::string& file,
                                   const std::vector<Segment>& segments);

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_SUPPORT_GAME_CODE_CHECK_H_
