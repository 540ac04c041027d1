#include "patches/code_blocks.h"

#include <array>

namespace zendri {
namespace {

struct BlockMarkers {
  std::string_view start;
  std::string_view end;
  std::string PatchCodeBlocks::*block;
};

constexpr std::array<BlockMarkers, 4> kBlocks = {{
    {kCnsStartMarker, kCnsEndMarker, &PatchCodeBlocks::cns},
    {kCmdStatedefStartMarker, kCmdStatedefEndMarker,
     &PatchCodeBlocks::cmd_statedef},
    {kStatedef2StartMarker, kStatedef2EndMarker, &PatchCodeBlocks::statedef2},
    {kStatedef3StartMarker, kStatedef3EndMarker, &PatchCodeBlocks::statedef3},
}};

// Where the block of `markers` begins and ends in `text`; false, with the
// reasons added to `problems`, when it cannot be cut. The last occurrence of
// each marker counts, each searched on its own, so a marker quoted in an info
// text further up does not disturb the cut.
bool LocateBlock(std::string_view text, const BlockMarkers& markers,
                 size_t& begin, size_t& end,
                 std::vector<std::string>& problems) {
  const size_t start_at = text.rfind(markers.start);
  const size_t end_at = text.rfind(markers.end);
  bool found = true;
  if (start_at == std::string_view::npos) {
    problems.push_back("no start marker " + std::string(markers.start));
    found = false;
  }
  if (end_at == std::string_view::npos) {
    problems.push_back("no end marker " + std::string(markers.end));
    found = false;
  }
  if (!found) return false;
  begin = start_at + markers.start.size();
  if (end_at < begin) {
    problems.push_back("end marker " + std::string(markers.end) +
                       " stands before start marker " +
                       std::string(markers.start));
    return false;
  }
  end = end_at;
  return true;
}

}  // namespace

std::vector<std::string> CodeBlockProblems(std::string_view file_text) {
  std::vector<std::string> problems;
  for (const BlockMarkers& markers : kBlocks) {
    size_t begin = 0;
    size_t end = 0;
    LocateBlock(file_text, markers, begin, end, problems);
  }
  return problems;
}

Result<PatchCodeBlocks> CutCodeBlocks(std::string_view file_text,
                                      std::string_view path) {
  PatchCodeBlocks blocks;
  std::vector<std::string> problems;
  for (const BlockMarkers& markers : kBlocks) {
    size_t begin = 0;
    size_t end = 0;
    if (LocateBlock(file_text, markers, begin, end, problems)) {
      blocks.*markers.block = std::string(file_text.substr(begin, end - begin));
    }
  }
  if (!problems.empty()) {
    std::string message;
    for (const std::string& problem : problems) {
      if (!message.empty()) message += "; ";
      message += problem;
    }
    return Status::Malformed(path, message);
  }
  return blocks;
}

Result<PatchCodeBlocks> CutCodeBlocks(FileSystem& fs, const std::string& path) {
  Result<std::string> text = fs.ReadFile(path);
  if (!text.ok()) return text.status();
  return CutCodeBlocks(*text, path);
}

}  // namespace zendri
