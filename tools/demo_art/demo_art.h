// The demo characters' sprites, sounds and palettes, drawn by code: a few
// plain shapes per character, so the examples load in a game engine. The
// files are the game's own formats: a sprite file (SFF 1.01, PCX images), a
// sound file (SND 1.0, WAV sounds) and palette files (ACT). Everything here
// is worked out from the character's definition and the files it names, so
// the same folder always gives the same bytes.
#ifndef ZENDRI_TOOLS_DEMO_ART_DEMO_ART_H_
#define ZENDRI_TOOLS_DEMO_ART_DEMO_ART_H_

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/status.h"

namespace zendri::demo_art {

// A sprite's or a sound's number: group and image (or sample).
struct ArtId {
  int32_t group = 0;
  int32_t number = 0;
  friend auto operator<=>(const ArtId&, const ArtId&) = default;
};

// The sprites the elements of an animation file (.air) show, sorted, each
// once. An element line is `group, image, x, y, time ...`; group -1 shows
// nothing and is left out. Headers, collision boxes and remarks are not
// elements. Pure.
std::vector<ArtId> AnimationSprites(std::string_view air_text);

// The sounds of the character's own sound file that a states or command
// file plays: a PlaySnd controller's `value`, and `hitsound` and
// `guardsound`; a value with the F prefix is the game's common sound file
// and is left out, the S prefix names the character's own. Sorted, each
// once. Pure.
std::vector<ArtId> PlayedSounds(std::string_view states_text);

// The colours of one character: index 0 is the see-through colour; then
// outline, body, body shade, skin, accent and portrait background.
using Palette = std::array<std::array<uint8_t, 3>, 256>;
inline constexpr uint8_t kClear = 0, kOutline = 1, kBody = 2, kShade = 3,
                         kSkin = 4, kAccent = 5, kBackdrop = 6;

// The sprite file: 0,0 first, carrying the palette, then the other sprites
// in order, each sharing it. Every sprite is drawn by the rules of its
// group (standing, crouching, walking, jumping, attacking, hit, lying down,
// portraits). `sprites` must hold 0,0. Pure.
std::string MakeSpriteFile(const std::vector<ArtId>& sprites,
                           const Palette& palette);

// The sound file: each sound a short tone of its own pitch. Pure.
std::string MakeSoundFile(const std::vector<ArtId>& sounds);

// A palette file: 256 colours of three bytes, the last colour first, as the
// game stores them. Pure.
std::string MakePaletteFile(const Palette& palette);

// Every file the character whose definition is `def_path` needs drawn: the
// `sprite`, `sound` and `pal1`..`pal12` values of its [Files] section (file
// names relative to the definition's folder) mapped to their bytes. The
// sprites are those of its animation file and the ones the game shows
// itself (0,0 standing, 9000,0 and 9000,1 portraits); the sounds those of
// its states and command files, and 0,0. Reads only. NotFound or IOError
// naming the file when the definition or a file it names cannot be read.
Result<std::map<std::string, std::string>> MakeCharacterArt(
    const std::string& def_path);

}  // namespace zendri::demo_art

#endif  // ZENDRI_TOOLS_DEMO_ART_DEMO_ART_H_
