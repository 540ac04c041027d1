#include "characters/select_text.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/text.h"

namespace zendri {

namespace {

// One line of the file as offsets into its bytes, so a change can splice
// text in or cut lines out and leave every other byte where it was.
struct Line {
  size_t begin = 0;
  size_t end = 0;   // one past the last byte, line end left out
  size_t next = 0;  // where the following line starts
  bool has_line_end() const { return next > end; }
};

std::vector<Line> LinesOf(std::string_view bytes) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    Line line;
    line.begin = pos;
    size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      line.end = line.next = bytes.size();
    } else {
      line.end = end;
      line.next = NextLineStart(bytes, end);
    }
    lines.push_back(line);
    pos = line.next;
  }
  return lines;
}

// The line end the file already uses, so added lines match their
// neighbours; CR LF, as the game's own files have, when there is none.
std::string_view LineEndOf(std::string_view bytes) {
  const size_t end = bytes.find_first_of("\r\n");
  if (end == std::string_view::npos) return kCrLf;
  if (bytes[end] == '\n') return "\n";
  if (end + 1 < bytes.size() && bytes[end + 1] == '\n') return kCrLf;
  return "\r";
}

enum class LineKind { kBlank, kRemark, kHeader, kEntry };

struct Classified {
  LineKind kind = LineKind::kBlank;
  std::string_view text;  // trimmed, byte order mark skipped
};

Classified Classify(std::string_view bytes, const Line& line) {
  std::string_view text = bytes.substr(line.begin, line.end - line.begin);
  if (line.begin == 0) text = SkipBom(text);
  text = TrimBlanks(text);
  if (text.empty()) return {LineKind::kBlank, text};
  if (text.front() == ';') return {LineKind::kRemark, text};
  if (text.front() == '[') return {LineKind::kHeader, text};
  return {LineKind::kEntry, text};
}

// The name between `[` and `]` of a header line, blanks around it cut.
std::string_view HeaderName(std::string_view header) {
  std::string_view name = header.substr(1);
  const size_t close = name.find(']');
  if (close != std::string_view::npos) name = name.substr(0, close);
  return TrimBlanks(name);
}

// The first field of an entry line, as written: remark and everything from
// the first comma cut, blanks and one pair of quotes removed.
std::string_view EntryField(std::string_view line) {
  std::string_view field = line.substr(0, line.find(';'));
  field = field.substr(0, field.find(','));
  field = TrimBlanks(field);
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    field = TrimBlanks(field.substr(1, field.size() - 2));
  }
  return field;
}

// Where [Characters] lies in the file and where Zendri's block is in it.
struct CharactersSection {
  size_t header = 0;                  // index of its header line
  size_t end = 0;                     // index of the next header, or size
  std::optional<size_t> block_start;  // index of the first marker line
  std::optional<size_t> block_end;    // index of the last marker line
};

Result<CharactersSection> FindCharactersSection(
    std::string_view path, std::string_view bytes,
    const std::vector<Line>& lines) {
  CharactersSection section;
  bool found = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Classified line = Classify(bytes, lines[i]);
    if (line.kind != LineKind::kHeader) continue;
    if (found) {
      section.end = i;
      break;
    }
    // The game lists the characters of the first such section.
    if (EqualsIgnoreCase(HeaderName(line.text), "Characters")) {
      found = true;
      section.header = i;
      section.end = lines.size();
    }
  }
  if (!found) return Status::Malformed(path, "has no [Characters] section");

  for (size_t i = section.header + 1; i < section.end; ++i) {
    const Classified line = Classify(bytes, lines[i]);
    if (line.kind != LineKind::kRemark) continue;
    if (EqualsIgnoreCase(line.text, kSelectBlockStart)) {
      if (section.block_start) {
        return Status::Malformed(
            path,
            "holds Zendri's block of tag characters twice; delete one "
            "of them");
      }
      section.block_start = i;
    } else if (EqualsIgnoreCase(line.text, kSelectBlockEnd)) {
      if (!section.block_start || section.block_end) {
        return Status::Malformed(
            path,
            "the last line of Zendri's block of tag characters has no "
            "first line above it; put back the line \"" +
                std::string(kSelectBlockStart) + "\" or delete the block");
      }
      section.block_end = i;
    }
  }
  if (section.block_start && !section.block_end) {
    return Status::Malformed(
        path,
        "Zendri's block of tag characters has no last line; put back "
        "the line \"" +
            std::string(kSelectBlockEnd) + "\" or delete the block");
  }
  return section;
}

// Why the game could not read `line` as one character of [Characters], or
// "" when it can.
std::string_view UnusableReason(std::string_view line) {
  if (line.find(',') != std::string_view::npos) {
    return "a comma would split it into two fields";
  }
  if (line.find(';') != std::string_view::npos) {
    return "the game would read what follows the ';' as a remark";
  }
  if (line.front() == '[') return "the game would read it as a section";
  if (line.find('\0') != std::string_view::npos) return "it holds a NUL byte";
  // A folder or file name may hold one: the game would read two lines.
  if (line.find_first_of("\r\n") != std::string_view::npos) {
    return "it holds a line break";
  }
  return {};
}

// The file cut into lines, with [Characters] and Zendri's block found.
struct ParsedList {
  std::string_view bytes;
  std::vector<Line> lines;
  CharactersSection section;
};

Result<ParsedList> ParseList(std::string_view path, std::string_view bytes) {
  ParsedList list;
  list.bytes = bytes;
  list.lines = LinesOf(bytes);
  Result<CharactersSection> section =
      FindCharactersSection(path, bytes, list.lines);
  if (!section.ok()) return section.status();
  list.section = section.value();
  return list;
}

}  // namespace

std::string SelectEntryKey(std::string_view line) {
  line = TrimBlanks(line);
  if (line.empty() || line.front() == ';') return {};
  std::string key = ToLowerAscii(EntryField(line));
  std::replace(key.begin(), key.end(), '\\', '/');
  return key;
}

Result<SelectEdit> AddToSelectText(std::string_view path,
                                   std::string_view bytes,
                                   const std::vector<std::string>& lines) {
  Result<ParsedList> parsed = ParseList(path, bytes);
  if (!parsed.ok()) return parsed.status();
  const ParsedList& list = parsed.value();
  const CharactersSection& section = list.section;

  // Everything the section lists already, in the block or outside it.
  std::set<std::string> listed;
  std::optional<size_t> last_entry;
  for (size_t i = section.header + 1; i < section.end; ++i) {
    const Classified line = Classify(list.bytes, list.lines[i]);
    if (line.kind != LineKind::kEntry) continue;
    listed.insert(SelectEntryKey(line.text));
    last_entry = i;
  }

  SelectEdit edit;
  SelectLines& change = edit.lines;
  for (const std::string& asked : lines) {
    const std::string_view line = TrimBlanks(asked);
    if (line.empty() || line.front() == ';') continue;
    if (std::string_view reason = UnusableReason(line); !reason.empty()) {
      change.passed_over.push_back({std::string(line), std::string(reason)});
      continue;
    }
    if (!listed.insert(SelectEntryKey(line)).second) {
      change.already_listed.emplace_back(line);
      continue;
    }
    change.added.emplace_back(line);
  }
  if (change.added.empty()) return edit;

  const std::string_view eol = LineEndOf(list.bytes);
  std::string entries;
  for (const std::string& line : change.added) {
    entries += line;
    entries += eol;
  }

  std::string updated(list.bytes);
  if (section.block_end) {
    // Into the block, below the lines it holds.
    updated.insert(list.lines[*section.block_end].begin, entries);
  } else {
    std::string block;
    block += kSelectBlockStart;
    block += eol;
    block += entries;
    block += kSelectBlockEnd;
    // After the section's last entry (or its header when it lists none):
    // the remark and blank lines that close a section usually introduce the
    // next one, so they stay below the block.
    const Line& anchor = list.lines[last_entry.value_or(section.header)];
    if (anchor.has_line_end()) {
      // A lone CR just before an LF would be read as one CR LF with it, and
      // the line that LF ends would vanish into the block: taking the block
      // out again would take that line end too.
      const bool lf_follows =
          anchor.next < list.bytes.size() && list.bytes[anchor.next] == '\n';
      block += eol == "\r" && lf_follows ? kCrLf : eol;
      updated.insert(anchor.next, block);
    } else {
      // The anchor is the file's last line and has no line end: the block
      // starts on a line of its own and the file still ends without one.
      updated.insert(anchor.end, std::string(eol) + block);
    }
  }

  edit.bytes = std::move(updated);
  return edit;
}

Result<SelectEdit> RemoveFromSelectText(
    std::string_view path, std::string_view bytes,
    const std::function<bool(std::string_view entry)>& should_remove) {
  Result<ParsedList> parsed = ParseList(path, bytes);
  if (!parsed.ok()) return parsed.status();
  const ParsedList& list = parsed.value();
  const CharactersSection& section = list.section;
  SelectEdit edit;
  SelectLines& change = edit.lines;
  if (!section.block_start) return edit;

  const size_t first = *section.block_start;
  const size_t last = *section.block_end;
  std::vector<size_t> going;
  bool entry_stays = false;
  for (size_t i = first + 1; i < last; ++i) {
    const Classified line = Classify(list.bytes, list.lines[i]);
    if (line.kind != LineKind::kEntry) continue;
    if (should_remove(EntryField(line.text))) {
      going.push_back(i);
      change.removed.emplace_back(line.text);
    } else {
      entry_stays = true;
    }
  }
  if (going.empty()) return edit;

  std::string updated;
  if (entry_stays) {
    // Cut out just the lines that go, each with its line end.
    size_t pos = 0;
    for (size_t i : going) {
      updated.append(list.bytes.substr(pos, list.lines[i].begin - pos));
      pos = list.lines[i].next;
    }
    updated.append(list.bytes.substr(pos));
  } else {
    // The whole block goes, markers and all. When it ends the file without
    // a line end, the line end that was added before it goes too, so the
    // file comes back exactly as it was before the block was made.
    size_t from = list.lines[first].begin;
    const size_t to = list.lines[last].next;
    if (!list.lines[last].has_line_end() && first > 0) {
      from = list.lines[first - 1].end;
    }
    updated.append(list.bytes.substr(0, from));
    updated.append(list.bytes.substr(to));
  }
  edit.bytes = std::move(updated);
  return edit;
}

}  // namespace zendri
