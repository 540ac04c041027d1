#include "engine/lookup/byte_lines.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "foundation/simd.h"
#include "foundation/text.h"

namespace zendri::lookup_internal {
namespace {

// Eight bytes at a time: the files are long and nearly every byte is looked
// at, so a byte-by-byte loop would cost more than reading the file.
constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;
constexpr uint64_t kLowBits = ~kHighBits;
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

uint64_t Load8(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The high bit of each byte of `word` that equals `byte`, and no other bit.
// Adding 0x7f to the low seven bits of a byte never carries into the next
// byte, so every byte is judged on its own.
uint64_t BytesEqual(uint64_t word, char byte) {
  uint64_t x = word ^ (kOnes * static_cast<unsigned char>(byte));
  return ~(((x & kLowBits) + kLowBits) | x) & kHighBits;
}

// `word` with A-Z lower-cased. A-Z are the bytes below 0x80 that are >= 'A'
// and not > 'Z'; adding to the low seven bits sets the high bit exactly where
// each bound is met.
uint64_t LowerWord(uint64_t word) {
  uint64_t low7 = word & kLowBits;
  uint64_t at_least_a = low7 + kOnes * (0x80 - 'A');
  uint64_t above_z = low7 + kOnes * (0x80 - 'Z' - 1);
  uint64_t upper = (at_least_a ^ above_z) & ~word & kHighBits;
  return word | (upper >> 2);  // 0x80 >> 2 is the 0x20 of a small letter
}

}  // namespace

size_t WriteFlat(std::string_view line, char* out) {
  const char* in = line.data();
  const size_t size = line.size();
  size_t written = 0;
  size_t pos = 0;
  // Runs of eight bytes without a blank, common in command files, go in one
  // step.
  for (; pos + 8 <= size; pos += 8) {
    uint64_t word = LowerWord(Load8(in + pos));
    if (BytesEqual(word, ' ') == 0) {
      std::memcpy(out + written, &word, sizeof word);
      written += 8;
      continue;
    }
    for (size_t i = pos; i < pos + 8; ++i) {
      out[written] = ToLowerAscii(in[i]);
      written += in[i] != ' ';
    }
  }
  for (; pos < size; ++pos) {
    out[written] = ToLowerAscii(in[pos]);
    written += in[pos] != ' ';
  }
  return written;
}

std::optional<int32_t> DecimalTextOf(std::string_view key) {
  const bool negative = !key.empty() && key[0] == '-';
  std::string_view digits = key.substr(negative ? 1 : 0);
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  if (digits[0] == '0' && (digits.size() > 1 || negative)) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

size_t LineStartOf(std::string_view text, size_t pos) {
  const char* data = text.data();
  if constexpr (kLittleEndian) {
    // Eight bytes at a time, backwards: lines run to dozens of bytes.
    for (; pos >= 8; pos -= 8) {
      uint64_t word = Load8(data + pos - 8);
      uint64_t ends = BytesEqual(word, '\n') | BytesEqual(word, '\r');
      if (ends != 0) {
        return pos - 8 +
               static_cast<size_t>((63 - std::countl_zero(ends)) >> 3) + 1;
      }
    }
  }
  while (pos > 0 && !IsLineEnd(data[pos - 1])) --pos;
  return pos;
}

std::vector<std::string_view> SplitByteLines(std::string_view text) {
  std::vector<std::string_view> lines;
  const char* data = text.data();
  const size_t size = text.size();
  size_t line_start = 0;
  // Called for every CR and LF in order. The LF of a CR LF pair has been
  // taken with its CR and is passed over.
  auto line_end_at = [&](size_t end) {
    if (end < line_start) return;
    lines.push_back(text.substr(line_start, end - line_start));
    line_start = NextLineStart(text, end);
  };
  size_t pos = 0;
  if constexpr (kLittleEndian) {
    for (; pos + 8 <= size; pos += 8) {
      uint64_t word = Load8(data + pos);
      uint64_t ends = BytesEqual(word, '\n') | BytesEqual(word, '\r');
      while (ends != 0) {
        line_end_at(pos + (std::countr_zero(ends) >> 3));
        ends &= ends - 1;
      }
    }
  }
  for (; pos < size; ++pos) {
    if (data[pos] == '\n' || data[pos] == '\r') line_end_at(pos);
  }
  if (line_start < size) lines.push_back(text.substr(line_start));
  return lines;
}

}  // namespace zendri::lookup_internal
