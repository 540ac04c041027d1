// The demo characters' sprite, sound and palette files, read back as a game
// engine reads them: every sprite an animation shows and every sound a
// state plays is there, and the files are what tools/demo_art draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/text.h"
#include "support/test_support.h"
#include "tools/demo_art/demo_art.h"

namespace zendri {
namespace {

using demo_art::ArtId;

struct Demo {
  const char* folder;
  const char* def;
  const char* sprite;
  const char* sound;
  std::vector<const char*> palettes;
  const char* air;
  // The sounds of its own sound file its states play, and 0,0.
  std::set<ArtId> sounds;
};

const std::vector<Demo>& Demos() {
  static const std::vector<Demo> demos = {
      {"ember",
       "ember.def",
       "ember.sff",
       "ember.snd",
       {"ember.act"},
       "ember.air",
       {{0, 0}, {5, 0}, {6, 0}}},
      {"moss",
       "moss.def",
       "moss.sff",
       "moss.snd",
       {"moss.act"},
       "moss.air",
       {{0, 0}}},
      {"Rook",
       "Rook.def",
       "rook.sff",
       "rook.snd",
       {"rook1.act", "rook2.act"},
       "rook.air",
       {{0, 0}}},
  };
  return demos;
}

std::string DemoPath(const Demo& demo, std::string_view name) {
  return testing::SourceDir() + "/examples/chars/" + demo.folder + "/" +
         std::string(name);
}

std::string ReadDemo(const Demo& demo, std::string_view name) {
  Result<std::string> bytes =
      FileSystem::Default().ReadFile(DemoPath(demo, name));
  EXPECT_TRUE(bytes.ok()) << bytes.status().message();
  return bytes.ok() ? std::move(bytes).value() : std::string();
}

uint32_t U16(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
}
uint32_t U32(std::string_view bytes, size_t at) {
  return U16(bytes, at) | U16(bytes, at + 2) << 16;
}

// The sprites an animation file's element lines show, read without the
// tool's own reader: a line beginning with a digit starts with
// `group, image`.
std::set<ArtId> AirSprites(std::string_view air) {
  std::set<ArtId> sprites;
  for (const std::string_view text_line : SplitLines(air)) {
    const std::string line(text_line);
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] < '0' || line[first] > '9') {
      continue;
    }
    const size_t comma = line.find(',', first);
    if (comma == std::string::npos) continue;
    sprites.insert(ArtId{std::stoi(line.substr(first, comma - first)),
                         std::stoi(line.substr(comma + 1))});
  }
  return sprites;
}

// One sprite of an SFF 1.01 file as its header and its PCX image say.
struct Sprite {
  ArtId id;
  int width = 0, height = 0;
  bool same_palette = false;
  std::vector<uint8_t> pixels;         // width * height colour indices
  std::optional<std::string> palette;  // the 768 bytes, when it has one
};

// Reads an SFF 1.01 file, checking as it goes every field an engine relies
// on; the checks fail the test where they are.
std::vector<Sprite> ReadSpriteFile(std::string_view sff) {
  std::vector<Sprite> sprites;
  EXPECT_GE(sff.size(), 512u);
  if (sff.size() < 512) return sprites;
  EXPECT_EQ(sff.substr(0, 12), std::string_view("ElecbyteSpr\0", 12));
  EXPECT_EQ(sff.substr(12, 4), std::string_view("\0\1\0\1", 4));
  const uint32_t groups = U32(sff, 16), images = U32(sff, 20);
  EXPECT_EQ(U32(sff, 24), 512u);  // the first sprite follows the header
  EXPECT_EQ(U32(sff, 28), 32u);   // sprite header size
  size_t at = U32(sff, 24);
  std::set<int32_t> seen_groups;
  for (uint32_t i = 0; i < images; ++i) {
    SCOPED_TRACE("sprite " + std::to_string(i));
    EXPECT_LE(at + 32, sff.size());
    if (at + 32 > sff.size()) break;
    const uint32_t next = U32(sff, at), length = U32(sff, at + 4);
    Sprite sprite;
    sprite.id = {static_cast<int32_t>(U16(sff, at + 12)),
                 static_cast<int32_t>(U16(sff, at + 14))};
    sprite.same_palette = sff[at + 18] != 0;
    seen_groups.insert(sprite.id.group);
    // No linked sprites: each carries its image.
    EXPECT_GT(length, 128u);
    EXPECT_LE(at + 32 + length, sff.size());
    if (length <= 128 || at + 32 + length > sff.size()) break;
    EXPECT_EQ(next, i + 1 == images ? 0 : at + 32 + length);
    const std::string_view pcx = sff.substr(at + 32, length);
    EXPECT_EQ(pcx[0], 10);  // PCX maker
    EXPECT_EQ(pcx[2], 1);   // run-length encoded
    EXPECT_EQ(pcx[3], 8);   // 8 bits per pixel
    EXPECT_EQ(pcx[65], 1);  // one colour plane
    sprite.width = static_cast<int>(U16(pcx, 8) - U16(pcx, 4) + 1);
    sprite.height = static_cast<int>(U16(pcx, 10) - U16(pcx, 6) + 1);
    const uint32_t line_bytes = U16(pcx, 66);
    EXPECT_EQ(line_bytes % 2, 0u);
    EXPECT_GE(line_bytes, static_cast<uint32_t>(sprite.width));
    // The runs of each line fill it exactly; none crosses a line end.
    size_t pos = 128;
    for (int y = 0; y < sprite.height && pos < pcx.size(); ++y) {
      uint32_t filled = 0;
      while (filled < line_bytes && pos < pcx.size()) {
        uint32_t count = 1;
        uint8_t value = static_cast<uint8_t>(pcx[pos++]);
        if (value >= 0xC0) {
          count = value & 0x3F;
          value = pos < pcx.size() ? static_cast<uint8_t>(pcx[pos++]) : 0;
        }
        for (uint32_t k = 0; k < count; ++k, ++filled) {
          if (filled < static_cast<uint32_t>(sprite.width)) {
            sprite.pixels.push_back(value);
          }
        }
      }
      EXPECT_EQ(filled, line_bytes) << "line " << y;
    }
    EXPECT_EQ(sprite.pixels.size(),
              static_cast<size_t>(sprite.width * sprite.height));
    if (pos == pcx.size() - 769) {
      EXPECT_EQ(pcx[pos], 12);  // the palette follows the image
      sprite.palette = std::string(pcx.substr(pos + 1));
    } else {
      EXPECT_EQ(pos, pcx.size()) << "bytes after the image";
    }
    sprites.push_back(std::move(sprite));
    at = next;
  }
  EXPECT_EQ(sprites.size(), images);
  EXPECT_EQ(seen_groups.size(), groups);
  return sprites;
}

TEST(DemoCharactersTest, SpriteFilesHoldEverySpriteTheGameShows) {
  for (const Demo& demo : Demos()) {
    SCOPED_TRACE(demo.folder);
    const std::string sff = ReadDemo(demo, demo.sprite);
    EXPECT_LT(sff.size(), 160u * 1024u);
    const std::vector<Sprite> sprites = ReadSpriteFile(sff);
    ASSERT_FALSE(sprites.empty());
    // The first sprite, standing, carries the palette the others share.
    EXPECT_EQ(sprites[0].id, (ArtId{0, 0}));
    EXPECT_FALSE(sprites[0].same_palette);
    EXPECT_TRUE(sprites[0].palette.has_value());
    std::set<ArtId> present;
    for (const Sprite& sprite : sprites) {
      SCOPED_TRACE(std::to_string(sprite.id.group) + "," +
                   std::to_string(sprite.id.number));
      EXPECT_TRUE(present.insert(sprite.id).second) << "twice";
      if (&sprite != &sprites[0]) {
        EXPECT_TRUE(sprite.same_palette);
        EXPECT_FALSE(sprite.palette.has_value());
      }
      // Something is drawn, in the colours the palette gives.
      bool drawn = false;
      for (uint8_t pixel : sprite.pixels) {
        EXPECT_LE(pixel, demo_art::kBackdrop);
        drawn = drawn || pixel != demo_art::kClear;
      }
      EXPECT_TRUE(drawn);
    }
    std::set<ArtId> wanted = AirSprites(ReadDemo(demo, demo.air));
    EXPECT_GE(wanted.size(), 10u);  // the reader found the elements
    wanted.insert({{0, 0}, {9000, 0}, {9000, 1}});
    for (const ArtId& id : wanted) {
      EXPECT_TRUE(present.contains(id))
          << demo.sprite << " lacks " << id.group << "," << id.number;
    }
  }
}

// One action of an animation file: the times of its elements, which of
// them carry an attack box, and whether it gives a hurt box.
struct Action {
  std::vector<int> times;
  std::vector<bool> attack_box;
  bool hurt_box = false;
};

std::map<int, Action> AirActions(std::string_view air) {
  std::map<int, Action> actions;
  Action* action = nullptr;
  bool next_attack = false, default_attack = false;
  for (const std::string_view text_line : SplitLines(air)) {
    const std::string line(text_line);
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    if (line.compare(first, 14, "[Begin Action ") == 0) {
      action = &actions[std::stoi(line.substr(first + 14))];
      next_attack = default_attack = false;
    } else if (action && line.compare(first, 12, "Clsn1Default") == 0) {
      default_attack = true;
    } else if (action && line.compare(first, 6, "Clsn1:") == 0) {
      next_attack = true;
    } else if (action && line.compare(first, 5, "Clsn2") == 0) {
      action->hurt_box = true;
    } else if (action && line[first] >= '0' && line[first] <= '9') {
      action->times.push_back(std::stoi(line.substr(line.rfind(',') + 1)));
      action->attack_box.push_back(next_attack || default_attack);
      next_attack = false;
    }
  }
  return actions;
}

// The game's common states play these actions and wait for the ones that
// move a fighter on (turning, crouching, jumping, landing, guarding, being
// hit, getting up) to end: each is there and ends, and a fighter can be hit
// in every action. The attacks' hits come on at their second element
// (AnimElem = 2), which must carry an attack box for them to land.
TEST(DemoCharactersTest, AnimationsHoldTheCommonActionsAndEachCanBeHit) {
  const std::vector<int> looping = {0, 11, 20, 21, 41, 100, 130, 131, 132};
  const std::vector<int> ending = {
      5,    6,    10,   12,   40,   42,   43,   44,   45,   46,   47,
      105,  120,  121,  122,  140,  141,  142,  150,  151,  152,  153,
      154,  155,  170,  175,  180,  181,  190,  191,  5000, 5001, 5002,
      5005, 5006, 5007, 5010, 5011, 5012, 5015, 5016, 5017, 5020, 5021,
      5022, 5025, 5026, 5027, 5030, 5035, 5040, 5050, 5060, 5070, 5080,
      5090, 5100, 5101, 5110, 5120, 5140, 5150, 5160, 5170, 5200, 5210};
  for (const Demo& demo : Demos()) {
    SCOPED_TRACE(demo.folder);
    const std::map<int, Action> actions = AirActions(ReadDemo(demo, demo.air));
    for (int number : looping) {
      EXPECT_TRUE(actions.contains(number)) << "no action " << number;
    }
    for (int number : ending) {
      const auto found = actions.find(number);
      ASSERT_NE(found, actions.end()) << "no action " << number;
      EXPECT_FALSE(found->second.times.empty()) << number;
      for (int time : found->second.times) {
        EXPECT_GT(time, 0) << "action " << number << " never ends";
      }
    }
    for (const auto& [number, action] : actions) {
      EXPECT_TRUE(action.hurt_box) << "action " << number << " has no hurt box";
      if (number >= 200 && number < 5000) {
        EXPECT_TRUE(action.attack_box.size() >= 2 && action.attack_box[1])
            << "attack " << number << " cannot hit";
      }
    }
  }
}

TEST(DemoCharactersTest, SoundFilesHoldEverySoundTheStatesPlay) {
  for (const Demo& demo : Demos()) {
    SCOPED_TRACE(demo.folder);
    const std::string snd = ReadDemo(demo, demo.sound);
    EXPECT_LT(snd.size(), 64u * 1024u);
    ASSERT_GE(snd.size(), 512u);
    EXPECT_EQ(snd.substr(0, 12), std::string_view("ElecbyteSnd\0", 12));
    const uint32_t count = U32(snd, 16);
    size_t at = U32(snd, 20);
    EXPECT_EQ(at, 512u);
    std::set<ArtId> present;
    for (uint32_t i = 0; i < count; ++i) {
      SCOPED_TRACE("sound " + std::to_string(i));
      ASSERT_LE(at + 16, snd.size());
      const uint32_t next = U32(snd, at), length = U32(snd, at + 4);
      present.insert({static_cast<int32_t>(U32(snd, at + 8)),
                      static_cast<int32_t>(U32(snd, at + 12))});
      ASSERT_LE(at + 16 + length, snd.size());
      EXPECT_EQ(next, i + 1 == count ? 0 : at + 16 + length);
      // A RIFF WAVE file of plain PCM whose chunks fill it exactly.
      const std::string_view wav =
          std::string_view(snd).substr(at + 16, length);
      ASSERT_GE(wav.size(), 44u);
      EXPECT_EQ(wav.substr(0, 4), "RIFF");
      EXPECT_EQ(U32(wav, 4), wav.size() - 8);
      EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
      EXPECT_EQ(U32(wav, 16), 16u);
      EXPECT_EQ(U16(wav, 20), 1u);  // PCM
      const uint32_t channels = U16(wav, 22), rate = U32(wav, 24),
                     bits = U16(wav, 34);
      EXPECT_EQ(U16(wav, 32), channels * bits / 8);
      EXPECT_EQ(U32(wav, 28), rate * channels * bits / 8);
      EXPECT_EQ(wav.substr(36, 4), "data");
      EXPECT_EQ(U32(wav, 40), wav.size() - 44);
      EXPECT_GT(U32(wav, 40), 0u);
      at = next;
    }
    EXPECT_EQ(present, demo.sounds);
  }
}

TEST(DemoCharactersTest, PaletteFilesAreTheSpritePalettesStoredBackwards) {
  for (const Demo& demo : Demos()) {
    SCOPED_TRACE(demo.folder);
    const std::vector<Sprite> sprites =
        ReadSpriteFile(ReadDemo(demo, demo.sprite));
    ASSERT_FALSE(sprites.empty());
    ASSERT_TRUE(sprites[0].palette.has_value());
    std::set<std::string> distinct;
    for (size_t n = 0; n < demo.palettes.size(); ++n) {
      SCOPED_TRACE(demo.palettes[n]);
      const std::string act = ReadDemo(demo, demo.palettes[n]);
      ASSERT_EQ(act.size(), 768u);
      distinct.insert(act);
      if (n > 0) continue;
      // The first palette file gives the sprites their own colours.
      for (size_t colour = 0; colour < 256; ++colour) {
        EXPECT_EQ(act.substr((255 - colour) * 3, 3),
                  sprites[0].palette->substr(colour * 3, 3))
            << "colour " << colour;
      }
    }
    EXPECT_EQ(distinct.size(), demo.palettes.size());
  }
}

TEST(DemoCharactersTest, TheFilesAreWhatTheToolDraws) {
  for (const Demo& demo : Demos()) {
    SCOPED_TRACE(demo.folder);
    Result<std::map<std::string, std::string>> drawn =
        demo_art::MakeCharacterArt(DemoPath(demo, demo.def));
    ASSERT_TRUE(drawn.ok()) << drawn.status().message();
    std::set<std::string> names = {demo.sprite, demo.sound};
    names.insert(demo.palettes.begin(), demo.palettes.end());
    std::set<std::string> made;
    for (const auto& [name, bytes] : *drawn) {
      made.insert(name);
      EXPECT_TRUE(ReadDemo(demo, name) == bytes)
          << name << " differs from what zendri-demo-art draws; run "
          << "build/bin/zendri-demo-art examples/chars/*/*.def";
    }
    EXPECT_EQ(made, names);
  }
}

TEST(DemoArtTest, AnimationSprites) {
  const std::string air =
      "; Standing\r\n"
      "[Begin Action 0]\r\n"
      "Clsn2Default: 1\r\n"
      " Clsn2[0] = -12, 0, 12, -80\r\n"
      "0,1, 0,0, 10\r\n"
      "  20 , 3, 0,0, 6 ; remark 7,7\r\n"
      "Loopstart\r\n"
      "-1,0, 0,0, 4\r\n"
      "0,1, 5,0, 10, H\n"
      ";30,0, 0,0, 1\n"
      "40,0,0,0,-1";
  EXPECT_EQ(demo_art::AnimationSprites(air),
            (std::vector<ArtId>{{0, 1}, {20, 3}, {40, 0}}));
}

TEST(DemoArtTest, PlayedSounds) {
  const std::string states =
      "[State 200, Hit]\r\n"
      "type = HitDef\r\n"
      "hitsound = 5, 0\r\n"
      "guardsound = F6, 0\r\n"
      "[State 200, Sound]\r\n"
      "type = PlaySnd\r\n"
      "value = S7, 2 ; own file\r\n"
      "[State 200, Other]\r\n"
      "type = VarSet\r\n"
      "value = 9, 9\r\n"
      "[State 201, Sound]\r\n"
      "Type = playsnd\r\n"
      "Value = 8,1\r\n";
  EXPECT_EQ(demo_art::PlayedSounds(states),
            (std::vector<ArtId>{{5, 0}, {7, 2}, {8, 1}}));
}

}  // namespace
}  // namespace zendri
