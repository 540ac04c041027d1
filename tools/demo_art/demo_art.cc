/*
 * Turns a character definition into the bytes of its sprite, sound and palette files, held in
 * memory rather than written to disk. MakeCharacterArt reads the definition, gathers sprite ids
 * from the animation text and sound ids from the command and state texts, then hands them to the
 * file makers. A sprite goes from Draw, through a Canvas of palette indices, to Pcx; a sound comes
 * from Wav. The indices get their colours in PaletteOf, so drawing and palette must agree on the
 * same constants. Output strings grow front to back, so the order of the Put calls is the file
 * layout.
 */
#include "tools/demo_art/demo_art.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <utility>

#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/values.h"

namespace zendri::demo_art {

namespace {

// --- Reading the character's texts --------------------------------------

std::string_view Trimmed(std::string_view text) {
  return TrimBlanks(text, kAsciiSpaces);
}

// The lines of `text` with their remarks (from `;`) cut and blanks trimmed.
std::vector<std::string_view> CodeLines(std::string_view text) {
  // The views returned point into `text`, so its storage must outlive them.
  std::vector<std::string_view> lines = SplitLines(text);
  for (std::string_view& line : lines) {
    // Without a `;`, find gives npos and substr keeps the whole line. Trimming comes after the
    // cut, so blanks before a remark go too.
    line = Trimmed(line.substr(0, line.find(';')));
  }
  return lines;
}

// A whole number at the front of `text`, with its sign; the rest of the
// text is left in `text`.
std::optional<int32_t> TakeNumber(std::string_view& text) {
  text = Trimmed(text);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  const size_t digits = i;
  int64_t value = 0;
  // Stopping once the value reaches a million bounds it at 9,999,999, which fits int32_t. Further
  // digits stay in `text`: for `12345678,0` the 8 is left over, and TakePair then finds no comma
  // and rejects the pair.
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
         value < 1'000'000) {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  // A sign with no digit after it is not a number.
  if (i == digits) return std::nullopt;
  text.remove_prefix(i);
  return static_cast<int32_t>(negative ? -value : value);
}

// `group, number` at the front of `text`.
std::optional<ArtId> TakePair(std::string_view text) {
  // `text` is this function's own view, so the caller's keeps its place. Whatever follows the
  // second number is ignored: `200,3, 0,0, 5` gives {200, 3}.
  std::optional<int32_t> group = TakeNumber(text);
  text = Trimmed(text);
  if (!group || text.empty() || text[0] != ',') return std::nullopt;
  text.remove_prefix(1);
  std::optional<int32_t> number = TakeNumber(text);
  if (!number) return std::nullopt;
  return ArtId{*group, *number};
}

// --- Drawing ---------------------------------------------------------------

class Canvas {
 public:
  Canvas(int width, int height)
      : width_(width),
        height_(height),
        pixels_(static_cast<size_t>(width * height), kClear) {}

  int width() const { return width_; }
  int height() const { return height_; }
  // No bounds check here or in Set: callers must keep x and y inside the canvas, as Fill and
  // FillDisc do by clipping.
  uint8_t At(int x, int y) const {
    return pixels_[static_cast<size_t>(y * width_ + x)];
  }

  // A filled box from (x0, y0) to (x1, y1), both included, with a border
  // of the outline colour.
  void Box(int x0, int y0, int x1, int y1, uint8_t colour) {
    // The border lies one pixel outside the given corners. The larger box must be filled first,
    // since the second fill leaves only its rim showing.
    Fill(x0 - 1, y0 - 1, x1 + 1, y1 + 1, kOutline);
    Fill(x0, y0, x1, y1, colour);
  }
  // A filled disc with a border of the outline colour.
  void Disc(int cx, int cy, int r, uint8_t colour) {
    FillDisc(cx, cy, r + 1, kOutline);
    FillDisc(cx, cy, r, colour);
  }
  void Fill(int x0, int y0, int x1, int y1, uint8_t colour) {
    // Clipping to the canvas lets shapes touch or cross its edge; a foot standing on the last row
    // just loses its lower border.
    for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y) {
      for (int x = std::max(x0, 0); x <= std::min(x1, width_ - 1); ++x) {
        Set(x, y, colour);
      }
    }
  }

 private:
  void Set(int x, int y, uint8_t colour) {
    pixels_[static_cast<size_t>(y * width_ + x)] = colour;
  }
  void FillDisc(int cx, int cy, int r, uint8_t colour) {
    for (int y = cy - r; y <= cy + r; ++y) {
      for (int x = cx - r; x <= cx + r; ++x) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
          Set(x, y, colour);
        }
      }
    }
  }

  int width_, height_;
  // Palette indices row by row from the top; pixels not drawn on stay kClear.
  std::vector<uint8_t> pixels_;
};

// One drawn sprite and where its axis lies.
struct Drawn {
  Canvas canvas;
  // Counted from the canvas's top left corner. For figures axis_y equals the canvas height, one
  // row below the last pixel, so canvases of different heights share the same ground.
  int axis_x = 0, axis_y = 0;
};

// Fighters face right; the axis is between the feet, on the ground.
constexpr int kFigureWidth = 48, kFigureHeight = 88, kMiddle = 24;

Drawn DrawFigure(ArtId id) {
  const int group = id.group, step = id.number;
  enum class Pose { kStand, kCrouch, kWalk, kJump, kAttack, kHit, kLying };
  // Turning, guarding and getting up low down are crouched; the knocked-down
  // groups lie on the ground.
  constexpr std::array kCrouched = {6, 121, 131, 141, 152, 153, 5120};
  constexpr std::array kLyingDown = {5080, 5090, 5110, 5140, 5150, 5170};
  Pose pose = Pose::kStand;
  // The lists are tested before the wide ranges because they overlap: 5120 must become a crouch
  // and 5080 lying before 5000 to 5999 is taken as hit. A group that matches nothing stands.
  if ((group >= 10 && group < 20) ||
      std::ranges::find(kCrouched, group) != kCrouched.end()) {
    pose = Pose::kCrouch;
  } else if (std::ranges::find(kLyingDown, group) != kLyingDown.end()) {
    pose = Pose::kLying;
  } else if (group >= 20 && group < 30) {
    pose = Pose::kWalk;
  } else if (group >= 40 && group < 60) {
    pose = Pose::kJump;
  } else if (group >= 200 && group < 5000) {
    pose = Pose::kAttack;
  } else if (group >= 5000 && group < 6000) {
    pose = Pose::kHit;
  }
  if (pose == Pose::kLying) {
    // Head to the left, feet to the right, flat on the ground.
    Drawn lying{Canvas(kFigureHeight, 24), kFigureHeight / 2, 24};
    Canvas& c = lying.canvas;
    c.Disc(11, 12, 10, kSkin);
    c.Box(22, 6, 56, 23, kBody);
    c.Box(57, 10, kFigureHeight - 1, 16, kShade);
    c.Box(57, 17, kFigureHeight - 1, 23, kShade);
    return lying;
  }
  // The arm grows with the image number and then holds: steps 0, 1, 2 and 3 give 14, 24, 34 and 44
  // pixels.
  const int reach = pose == Pose::kAttack ? 14 + 10 * std::min(step, 3) : 0;
  const int height = pose == Pose::kCrouch ? 62 : kFigureHeight;
  // The canvas widens only to the right, so the axis stays at kMiddle and the feet do not shift
  // between frames. The extra 12 columns make room for the larger disc: its border ends at x = 49
  // + reach, past the 48 + reach columns of a normal attack.
  Drawn drawn{Canvas(kFigureWidth + reach +
                         (group >= 3000 && pose == Pose::kAttack ? 12 : 0),
                     height),
              kMiddle, height};
  Canvas& c = drawn.canvas;
  const int ground = height - 1;
  // How far the upper body leans: back when hit, forward when attacking.
  const int lean = pose == Pose::kHit ? -5 : pose == Pose::kAttack ? 2 : 0;
  // Odd standing frames lower the top of the torso and the head by one pixel while the legs stay
  // still.
  const int breath = pose == Pose::kStand ? step % 2 : 0;

  // Crouching has its own proportions for the 62-row canvas and returns before the upright body is
  // worked out.
  if (pose == Pose::kCrouch) {
    c.Box(10, ground - 12, 20, ground, kShade);
    c.Box(28, ground - 12, 38, ground, kShade);
    c.Box(11, ground - 38, 37, ground - 12, kBody);
    c.Disc(kMiddle + 1, ground - 49, 10, kSkin);
    return drawn;
  }
  int stride = 0;
  // With 5 the legs spread to x = 10 and x = 32; with -5 they start at 20 and 22 and overlap, so
  // alternate frames open and close the step.
  if (pose == Pose::kWalk) stride = step % 2 == 0 ? 5 : -5;
  const int legs_top = pose == Pose::kJump ? ground - 32 : ground - 28;
  // A jump lifts the feet 12 rows but the hips only 4, which shortens the legs as if tucked up;
  // the axis stays on the ground.
  const int feet = pose == Pose::kJump ? ground - 12 : ground;
  c.Box(15 - stride, legs_top, 21 - stride, feet, kShade);
  c.Box(27 + stride, legs_top, 33 + stride, feet, kShade);
  const int torso_top = legs_top - 30 + breath;
  c.Box(12 + lean, torso_top, 36 + lean, legs_top, kBody);
  // The head moves twice as far as the torso, so the body seems to bend: a hit shifts the torso by
  // -5 and the head by -10.
  c.Disc(kMiddle + lean * 2, torso_top - 12, 11, kSkin);
  if (pose == Pose::kAttack) {
    const int arm_y = torso_top + 6;
    c.Box(34 + lean, arm_y, 34 + lean + reach, arm_y + 6, kAccent);
    // Groups from 1000 get a disc at the end of the arm, and those from 3000 a larger one.
    if (group >= 1000) {
      c.Disc(36 + lean + reach, arm_y + 3, group >= 3000 ? 10 : 6, kAccent);
    }
  } else if (pose == Pose::kHit) {
    c.Fill(20 + lean, torso_top + 8, 28 + lean, torso_top + 16, kAccent);
  }
  return drawn;
}

// The portraits: a face on the backdrop; the axis is the top left corner.
Drawn DrawPortrait(int number) {
  const int width = number == 0 ? 25 : 120, height = number == 0 ? 25 : 140;
  Drawn drawn{Canvas(width, height), 0, 0};
  Canvas& c = drawn.canvas;
  // The backdrop goes first because later shapes paint over it; without it the area around the
  // face would stay see-through.
  c.Fill(0, 0, width - 1, height - 1, kBackdrop);
  if (number == 0) {
    c.Disc(12, 12, 8, kSkin);
  } else {
    c.Box(20, 96, 99, 139, kBody);
    c.Disc(60, 58, 34, kSkin);
    c.Fill(40, 100, 80, 108, kAccent);
  }
  return drawn;
}

Drawn Draw(ArtId id) {
  return id.group == 9000 ? DrawPortrait(id.number) : DrawFigure(id);
}

// --- Writing the game's formats -----------------------------------------

void PutU8(std::string& out, uint32_t value) {
  // Masking to the low byte lets PutU16 and PutU32 pass shifted values unmasked, and their low
  // half goes first, so numbers come out little-endian: 0x0102 is written as 02 01.
  out.push_back(static_cast<char>(value & 0xFF));
}
void PutU16(std::string& out, uint32_t value) {
  PutU8(out, value);
  PutU8(out, value >> 8);
}
void PutU32(std::string& out, uint32_t value) {
  PutU16(out, value);
  PutU16(out, value >> 16);
}
void PutText(std::string& out, std::string_view text, size_t size) {
  // Longer text is cut and shorter text padded with zeros, so the field takes exactly `size` bytes
  // and later fields keep their offsets.
  std::string field(text.substr(0, size));
  field.resize(size, '\0');
  out += field;
}

// An 8-bit PCX image, run-length encoded line by line (no run crosses a
// line end), with the palette after it when `palette` is given.
std::string Pcx(const Canvas& canvas, const Palette* palette) {
  const int width = canvas.width(), height = canvas.height();
  const int line_bytes = width + width % 2;  // PCX lines are of even length
  std::string out;
  PutU8(out, 10);  // maker
  PutU8(out, 5);   // version
  PutU8(out, 1);   // run-length encoding
  PutU8(out, 8);   // bits per pixel
  PutU16(out, 0);
  PutU16(out, 0);
  // PCX stores the last column and row, both included, rather than the size.
  PutU16(out, static_cast<uint32_t>(width - 1));
  PutU16(out, static_cast<uint32_t>(height - 1));
  PutU16(out, 72);
  PutU16(out, 72);
  out.append(48, '\0');  // the 16-colour palette, unused
  PutU8(out, 0);
  PutU8(out, 1);  // one colour plane
  PutU16(out, static_cast<uint32_t>(line_bytes));
  PutU16(out, 1);  // colour palette
  // The fields so far come to 70 bytes; the rest of the 128-byte header is zeros, and the pixels
  // must start right after it.
  out.append(128 - out.size(), '\0');
  for (int y = 0; y < height; ++y) {
    int x = 0;
    while (x < line_bytes) {
      // The extra byte of an odd line is filled with kClear: a 25-pixel portrait line is coded as
      // 26 bytes, and reading At(25, y) would give a pixel of the next line.
      const uint8_t value = x < width ? canvas.At(x, y) : kClear;
      int run = 1;
      // A count has six bits, so a run stops at 63. A line of 88 clear pixels becomes FF 00 D9 00,
      // that is 63 and then 25.
      while (x + run < line_bytes && run < 63 &&
             (x + run < width ? canvas.At(x + run, y) : kClear) == value) {
        ++run;
      }
      // A byte with both top bits set is read as a count, so a value from 0xC0 up needs a count
      // even when it stands alone. Smaller single values are written bare.
      if (run > 1 || value >= 0xC0)
        PutU8(out, 0xC0u | static_cast<uint32_t>(run));
      PutU8(out, value);
      x += run;
    }
  }
  if (palette != nullptr) {
    PutU8(out, 12);  // the palette follows
    for (const auto& rgb : *palette) {
      for (uint8_t part : rgb) PutU8(out, part);
    }
  }
  return out;
}

// A short tone as a WAV file: 16-bit mono PCM, a triangle wave whose
// loudness rises and falls, in whole numbers only so every machine gives
// the same bytes.
std::string Wav(ArtId id) {
  // This makes 1378 samples, an eighth of a second. The period below is even, so half of it is
  // exact and the wave peaks at 8000; {5, 2} gives 41 % 24 = 17, a period of 54 samples or about
  // 204 Hz.
  constexpr uint32_t kRate = 11025, kSamples = kRate / 8;
  // A period of 20 to 66 samples: 167 to 551 Hz.
  const uint32_t period =
      20 + static_cast<uint32_t>((id.group * 7 + id.number * 3) % 24) * 2;
  std::string data;
  for (uint32_t i = 0; i < kSamples; ++i) {
    const int32_t phase = static_cast<int32_t>(i % period);
    const int32_t half = static_cast<int32_t>(period / 2);
    // -8000 .. 8000 over one period.
    int32_t wave =
        (phase < half ? phase : static_cast<int32_t>(period) - phase) * 16000 /
            half -
        8000;
    // Distance to the nearer end of the tone. Over the first and last 200 samples the loudness
    // follows it, so the sound starts and ends at zero without a click.
    const int32_t edge = static_cast<int32_t>(std::min(i, kSamples - 1 - i));
    if (edge < 200) wave = wave * edge / 200;
    PutU16(data, static_cast<uint32_t>(static_cast<uint16_t>(wave)));
  }
  std::string out = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining headers plus the
  // samples.
  PutU32(out, 36 + static_cast<uint32_t>(data.size()));
  out += "WAVEfmt ";
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, kRate);
  PutU32(out, kRate * 2);
  PutU16(out, 2);   // bytes per sample frame
  PutU16(out, 16);  // bits per sample
  out += "data";
  PutU32(out, static_cast<uint32_t>(data.size()));
  return out + data;
}

// --- The characters' colours ---------------------------------------------

struct Look {
  std::string_view name;
  std::array<uint8_t, 3> body, shade, skin, accent, backdrop;
};

constexpr Look kLooks[] = {
    {"ember",
     {200, 48, 32},
     {120, 24, 16},
     {240, 200, 160},
     {255, 176, 0},
     {64, 16, 16}},
    {"moss",
     {64, 140, 56},
     {32, 84, 32},
     {224, 196, 150},
     {180, 220, 90},
     {16, 48, 24}},
    {"rook",
     {96, 104, 128},
     {56, 60, 80},
     {210, 180, 150},
     {80, 160, 230},
     {24, 28, 48}},
};
constexpr Look kPlainLook = {
    "",          {150, 150, 150}, {90, 90, 90}, {220, 190, 160}, {230, 230, 80},
    {40, 40, 40}};

// Palette `n` (1 for the first) of the character named `name`: the later
// ones turn the colours around, red to green to blue.
Palette PaletteOf(std::string_view name, int n) {
  Look look = kPlainLook;
  // Names match in any letter case; an unknown name keeps the plain look.
  for (const Look& known : kLooks) {
    if (EqualsIgnoreCase(known.name, name)) look = known;
  }
  Palette palette{};
  palette[kOutline] = {16, 16, 16};
  palette[kBody] = look.body;
  palette[kShade] = look.shade;
  palette[kSkin] = look.skin;
  palette[kAccent] = look.accent;
  palette[kBackdrop] = look.backdrop;
  // The first palette is not turned. Ember's body {200, 48, 32} becomes {32, 200, 48} for the
  // second and {48, 32, 200} for the third; the fourth equals the first. Skin and outline are left
  // alone so they stay the same in each palette.
  for (int turn = 1; turn < n; ++turn) {
    for (uint8_t index : {kBody, kShade, kAccent, kBackdrop}) {
      auto& rgb = palette[index];
      rgb = {rgb[2], rgb[0], rgb[1]};
    }
  }
  return palette;
}

}  // namespace

std::vector<ArtId> AnimationSprites(std::string_view air_text) {
  std::set<ArtId> found;
  for (std::string_view line : CodeLines(air_text)) {
    // Section headers and named lines start with a bracket or a letter, so a leading digit or
    // minus marks an element.
    if (line.empty() || !(std::isdigit(static_cast<unsigned char>(line[0])) ||
                          line[0] == '-')) {
      continue;
    }
    std::optional<ArtId> id = TakePair(line);
    if (id && id->group >= 0 && id->number >= 0) found.insert(*id);
  }
  // The set gives sorted ids without duplicates; MakeCharacterArt's binary search relies on that
  // order.
  return {found.begin(), found.end()};
}

std::vector<ArtId> PlayedSounds(std::string_view states_text) {
  std::set<ArtId> found;
  // Set by a `type` line and cleared at the next section header, so the `value` of another kind of
  // controller is not taken for a sound. `value` counts only once the type has been seen.
  bool in_play_sound = false;
  for (std::string_view line : CodeLines(states_text)) {
    if (!line.empty() && line[0] == '[') {
      in_play_sound = false;
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string key = ToLowerAscii(Trimmed(line.substr(0, equals)));
    std::string_view value = Trimmed(line.substr(equals + 1));
    if (key == "type") {
      in_play_sound = EqualsIgnoreCase(value, "playsnd");
      continue;
    }
    if (!(key == "hitsound" || key == "guardsound" ||
          (key == "value" && in_play_sound))) {
      continue;
    }
    if (!value.empty() && (value[0] == 'F' || value[0] == 'f')) continue;
    if (!value.empty() && (value[0] == 'S' || value[0] == 's')) {
      value.remove_prefix(1);
    }
    // `S5,2` reaches this as `5,2`. A value that does not begin with two plain numbers, such as an
    // expression, gives no id and is passed over.
    std::optional<ArtId> id = TakePair(value);
    if (id && id->group >= 0 && id->number >= 0) found.insert(*id);
  }
  return {found.begin(), found.end()};
}

std::string MakeSpriteFile(const std::vector<ArtId>& sprites,
                           const Palette& palette) {
  // 0,0 is placed first whatever the input order, and skipped in the loop so it is not stored
  // twice.
  std::vector<ArtId> order = {ArtId{0, 0}};
  for (const ArtId& id : sprites) {
    if (id != ArtId{0, 0}) order.push_back(id);
  }
  std::set<int32_t> groups;
  for (const ArtId& id : order) groups.insert(id.group);

  constexpr uint32_t kHeaderSize = 512, kSubheaderSize = 32;
  std::string out;
  PutText(out, "ElecbyteSpr", 12);
  // Version 1.01, the bytes from the last part to the first.
  PutU8(out, 0);
  PutU8(out, 1);
  PutU8(out, 0);
  PutU8(out, 1);
  PutU32(out, static_cast<uint32_t>(groups.size()));
  PutU32(out, static_cast<uint32_t>(order.size()));
  PutU32(out, kHeaderSize);
  PutU32(out, kSubheaderSize);
  PutU8(out, 1);  // one palette shared by all sprites
  out.append(3, '\0');
  // The fields before this take 36 bytes; 476 more fill the 512-byte header that kHeaderSize
  // announces. A field added above must be taken off here.
  PutText(out, "Zendri demo character: shapes drawn by tools/demo_art", 476);

  for (size_t i = 0; i < order.size(); ++i) {
    const Drawn drawn = Draw(order[i]);
    // Only the first image carries the palette; the others set the flag below to reuse it, which
    // is why 0,0 must stay first.
    const std::string image = Pcx(drawn.canvas, i == 0 ? &palette : nullptr);
    const size_t start = out.size();
    const bool last = i + 1 == order.size();
    // Offset of the next subheader from the start of the file, or 0 for the last sprite. With the
    // first at 512 and an image of 1000 bytes, the next is at 1544.
    PutU32(out,
           last ? 0
                : static_cast<uint32_t>(start + kSubheaderSize + image.size()));
    PutU32(out, static_cast<uint32_t>(image.size()));
    PutU16(out, static_cast<uint32_t>(static_cast<uint16_t>(drawn.axis_x)));
    PutU16(out, static_cast<uint32_t>(static_cast<uint16_t>(drawn.axis_y)));
    PutU16(out, static_cast<uint32_t>(order[i].group));
    PutU16(out, static_cast<uint32_t>(order[i].number));
    PutU16(out, 0);              // not a link to an earlier sprite
    PutU8(out, i == 0 ? 0 : 1);  // the palette of the sprite before
    // The fields take 19 bytes; zeros fill the subheader up to 32.
    out.append(start + kSubheaderSize - out.size(), '\0');
    out += image;
  }
  return out;
}

std::string MakeSoundFile(const std::vector<ArtId>& sounds) {
  constexpr uint32_t kHeaderSize = 512, kSubheaderSize = 16;
  std::string out;
  PutText(out, "ElecbyteSnd", 12);
  PutU16(out, 0);  // version 1.0
  PutU16(out, 1);
  PutU32(out, static_cast<uint32_t>(sounds.size()));
  PutU32(out, sounds.empty() ? 0 : kHeaderSize);
  // 24 bytes come before this, so the text field completes the 512-byte header.
  PutText(out, "Zendri demo character: tones made by tools/demo_art", 488);
  for (size_t i = 0; i < sounds.size(); ++i) {
    const std::string wav = Wav(sounds[i]);
    const size_t start = out.size();
    const bool last = i + 1 == sounds.size();
    // Each tone is 44 header bytes and 2756 sample bytes, so the first entry at 512 points to 512
    // + 16 + 2800 = 3328.
    PutU32(
        out,
        last ? 0 : static_cast<uint32_t>(start + kSubheaderSize + wav.size()));
    PutU32(out, static_cast<uint32_t>(wav.size()));
    PutU32(out, static_cast<uint32_t>(sounds[i].group));
    PutU32(out, static_cast<uint32_t>(sounds[i].number));
    out += wav;
  }
  return out;
}

std::string MakePaletteFile(const Palette& palette) {
  std::string out;
  // Whole colours are reversed, not their bytes: index 0 ends up in the last three bytes, still
  // red, green, blue.
  for (auto it = palette.rbegin(); it != palette.rend(); ++it) {
    for (uint8_t part : *it) PutU8(out, part);
  }
  return out;
}

Result<std::map<std::string, std::string>> MakeCharacterArt(
    const std::string& def_path) {
  FileSystem& fs = FileSystem::Default();
  Result<std::string> def_bytes = fs.ReadFile(def_path);
  if (!def_bytes.ok()) return def_bytes.status();
  const IniFile definition(std::move(def_bytes).value());
  const std::string folder = FolderOfPath(def_path);
  auto value = [&definition](std::string_view key) {
    std::string cleaned = CleanStateFileValue(definition.Value("files", key));
    // Definitions may use backslashes; with forward slashes the same name serves for reading and
    // as the key of the result.
    std::replace(cleaned.begin(), cleaned.end(), '\\', '/');
    return cleaned;
  };
  auto read = [&fs, &folder](const std::string& name) -> Result<std::string> {
    return fs.ReadFile(JoinCharacterPath(folder, name));
  };

  Result<std::string> air = read(value("anim"));
  if (!air.ok()) return air.status();
  std::vector<ArtId> sprites = AnimationSprites(*air);
  // Inserting at lower_bound keeps the vector sorted, which the next round's binary search needs.
  for (ArtId shown : {ArtId{0, 0}, ArtId{9000, 0}, ArtId{9000, 1}}) {
    if (!std::binary_search(sprites.begin(), sprites.end(), shown)) {
      sprites.insert(std::lower_bound(sprites.begin(), sprites.end(), shown),
                     shown);
    }
  }

  std::set<ArtId> sounds = {ArtId{0, 0}};
  std::set<std::string> texts;
  // A set, so a file named under several keys is read once.
  for (std::string key : {"cmd", "cns", "st"}) texts.insert(value(key));
  for (int n = 1; n <= 13; ++n) texts.insert(value("st" + std::to_string(n)));
  // Keys that give an empty value name no file and must not be read.
  texts.erase("");
  for (const std::string& name : texts) {
    Result<std::string> text = read(name);
    // One unreadable file ends the whole call, so the caller gets either the full map or an error.
    if (!text.ok()) return text.status();
    for (const ArtId& id : PlayedSounds(*text)) sounds.insert(id);
  }

  const std::string name = definition.Value("info", "name");
  std::map<std::string, std::string> files;
  if (std::string sprite = value("sprite"); !sprite.empty()) {
    // The sprite file carries the same colours as `pal1`.
    files[sprite] = MakeSpriteFile(sprites, PaletteOf(name, 1));
  }
  if (std::string sound = value("sound"); !sound.empty()) {
    files[sound] = MakeSoundFile({sounds.begin(), sounds.end()});
  }
  for (int n = 1; n <= 12; ++n) {
    // The key's number picks the colours, so gaps between keys do not shift them. If two keys give
    // the same name, the later one's bytes stay in the map.
    if (std::string pal = value("pal" + std::to_string(n)); !pal.empty()) {
      files[pal] = MakePaletteFile(PaletteOf(name, n));
    }
  }
  return files;
}

}  // namespace zendri::demo_art
