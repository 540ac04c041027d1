// A patch definition file on any bytes: the code-block cut, the settings a
// run checks before touching a character, the character edits of every
// character section, and the whole lint. The input is the patch file.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "foundation/text.h"
#include "fuzz_support.h"
#include "patches/code_blocks.h"
#include "patches/patch_definition.h"
#include "patches/patch_lint.h"

namespace {

// Runs one patch text through several readers that judge the same bytes and holds their answers
// against each other: the code-block cut against its list of problems, the settings reader against
// its own list, and the lint against both. The text is copied once and parsed once, and the
// settings and edit readers share that parse. The lint gets the text through an in-memory file
// layer instead. It runs last because its report is measured against the results gathered before
// it.
constexpr std::string_view kPatchPath = "/patches/fuzzed.ini";

// A file layer holding the one patch file, so the lint reads it without
// touching the disk.
class OneFileSystem : public zendri::FileSystem {
 public:
  explicit OneFileSystem(std::string bytes) : bytes_(std::move(bytes)) {}

  // Paths are compared as plain text, so another spelling of the same file, such as
  // /patches/./fuzzed.ini, is not found.
  zendri::Result<std::string> ReadFile(const std::string& path) override {
    if (path != kPatchPath) return zendri::Status::NotFound(path);
    return bytes_;
  }
  // Another path gets a default-made FileInfo, not an error. TryStat and StatFollow both answer
  // through here, so the three cannot disagree.
  zendri::FileInfo Stat(const std::string& path) override {
    zendri::FileInfo info;
    if (path == kPatchPath) {
      info.kind = zendri::FileKind::kFile;
      info.size = bytes_.size();
    }
    return info;
  }
  zendri::Result<zendri::FileInfo> TryStat(const std::string& path) override {
    return Stat(path);
  }
  zendri::FileInfo StatFollow(const std::string& path) override {
    return Stat(path);
  }
  zendri::Status WriteFileAtomic(const std::string& path,
                                 std::string_view) override {
    // The constant false makes the call itself the failure: linting must leave the disk as it is,
    // whatever the path. The other writing, removing and folder-making calls do the same.
    ZENDRI_FUZZ_CHECK(false, "the lint wrote " + path);
    return zendri::Status::Ok();
  }
  zendri::Status WriteFileAtomicLike(const std::string& path, std::string_view,
                                     const std::string&) override {
    ZENDRI_FUZZ_CHECK(false, "the lint wrote " + path);
    return zendri::Status::Ok();
  }
  zendri::Status WriteFileInPlace(const std::string& path,
                                  std::string_view) override {
    ZENDRI_FUZZ_CHECK(false, "the lint wrote " + path);
    return zendri::Status::Ok();
  }
  zendri::Result<std::string> ResolveLinks(const std::string& path) override {
    return path;
  }
  zendri::Status WriteFileAtomicUnflushed(const std::string& path,
                                          std::string_view,
                                          const std::string&) override {
    ZENDRI_FUZZ_CHECK(false, "the lint wrote " + path);
    return zendri::Status::Ok();
  }
  // Flushing is let through, unlike the writes, since it changes no bytes.
  zendri::Status Flush(const std::string&) override {
    return zendri::Status::Ok();
  }
  zendri::Status RemoveFile(const std::string& path) override {
    ZENDRI_FUZZ_CHECK(false, "the lint removed " + path);
    return zendri::Status::Ok();
  }
  zendri::Status RemoveEmptyDirectory(const std::string& path) override {
    ZENDRI_FUZZ_CHECK(false, "the lint removed " + path);
    return zendri::Status::Ok();
  }
  zendri::Status MakeDirectory(const std::string& path) override {
    ZENDRI_FUZZ_CHECK(false, "the lint made " + path);
    return zendri::Status::Ok();
  }
  zendri::Result<std::vector<zendri::DirEntry>> ListDirectory(
      const std::string& path) override {
    // Even /patches is not found here, so the patch can be reached by its full path but not by
    // listing its folder.
    return zendri::Status::NotFound(path);
  }

 private:
  std::string bytes_;
};

// The header names of `text` that hold a `:`, as character sections do.
std::vector<std::string> CharacterSections(std::string_view text) {
  std::vector<std::string> names;
  zendri::ForEachLine(text, [&](std::string_view line) {
    const size_t open = line.find('[');
    // The name runs from the first `[` to the last `]`, wherever they stand in the line: `x
    // [a]b:c]` gives `a]b:c`. Odd names like this are wanted as input for the edit reader.
    const size_t close = line.rfind(']');
    // For a line such as `][` the closing bracket comes first, and without the order test the
    // length close - open - 1 would wrap round to a huge number.
    if (open != std::string_view::npos && close != std::string_view::npos &&
        open < close) {
      std::string name(line.substr(open + 1, close - open - 1));
      if (name.find(':') != std::string::npos) names.push_back(name);
    }
    // The walk ends at the eighth name, repeated names counted, which bounds the edit reads for
    // one input.
    return names.size() < 8;
  });
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const zendri::Result<zendri::PatchCodeBlocks> blocks =
      zendri::CutCodeBlocks(text, kPatchPath);
  const std::vector<std::string> block_problems =
      zendri::CodeBlockProblems(text);
  // The cut gives one status and the other call a list of problems, so success must go with an
  // empty list, and failure with at least one entry.
  ZENDRI_FUZZ_CHECK(blocks.ok() == block_problems.empty(),
                    blocks.status().message());
  if (blocks.ok()) {
    // Each block is a piece of the file, between its two markers.
    for (const std::string* block : {&blocks->cns, &blocks->cmd_statedef,
                                     &blocks->statedef2, &blocks->statedef3}) {
      ZENDRI_FUZZ_CHECK(block->size() <= text.size(), *block);
      // The block must stand in the file byte for byte. A cut that changed line ends or trimmed
      // inside a block would fail here.
      ZENDRI_FUZZ_CHECK(zendri::Contains(text, *block), *block);
    }
  } else {
    ZENDRI_FUZZ_CHECK(zendri::Contains(blocks.status().message(), kPatchPath),
                      blocks.status().message());
  }

  const zendri::IniFile patch(text);
  const zendri::PatchDefinition definition =
      zendri::ReadPatchDefinition(patch, kPatchPath);
  ZENDRI_FUZZ_CHECK(definition.path == kPatchPath, definition.path);
  zendri::PatchSettings read;
  const std::vector<zendri::Status> problems =
      zendri::PatchSettingsProblems(patch, kPatchPath, &read);
  const zendri::Result<zendri::PatchSettings> settings =
      zendri::ReadPatchSettings(patch, kPatchPath);
  // This check must stay ahead of the branch below: it proves that the list has an entry before
  // problems.front() is read for refused settings.
  ZENDRI_FUZZ_CHECK(settings.ok() == problems.empty(),
                    settings.status().message());
  if (settings.ok()) {
    ZENDRI_FUZZ_CHECK(settings->var_count >= 0,
                      std::to_string(settings->var_count));
    // The type is read by two separate readers of the same parse, and the lint check further down
    // relies on the definition's one.
    ZENDRI_FUZZ_CHECK(settings->type == definition.type,
                      std::to_string(settings->type));
  } else {
    // The single reader must report the first entry of the list, so the order in which problems
    // are gathered matters.
    ZENDRI_FUZZ_CHECK(settings.status().message() == problems.front().message(),
                      settings.status().message());
    ZENDRI_FUZZ_CHECK(zendri::Contains(settings.status().message(), kPatchPath),
                      settings.status().message());
  }

  for (const std::string& section : CharacterSections(text)) {
    const zendri::Result<std::vector<zendri::CharacterEdit>> edits =
        zendri::ReadCharacterEdits(patch, section, kPatchPath);
    if (edits.ok()) {
      for (const zendri::CharacterEdit& edit : *edits) {
        ZENDRI_FUZZ_CHECK(edit.replacement.find('|') == std::string::npos,
                          edit.replacement);
      }
    } else {
      // The names come from a loose bracket scan, so a name may not be a section to the INI reader
      // at all. Even then a refusal has to be of the malformed kind.
      ZENDRI_FUZZ_CHECK(edits.status().IsMalformed(),
                        edits.status().ToString());
    }
  }

  OneFileSystem fs(text);
  const zendri::LintReport report =
      zendri::LintPatch(fs, std::string(kPatchPath));
  // What a run refuses, the lint reports as a problem.
  if (!settings.ok()) ZENDRI_FUZZ_CHECK(!report.ok(), "lint passed a refusal");
  // Uncuttable blocks oblige the lint to complain just for the patchable type. The type comes from
  // the definition, because the settings may have been refused and then hold no value.
  if (definition.type == zendri::kPatchableType && !blocks.ok()) {
    ZENDRI_FUZZ_CHECK(!report.ok(), "lint passed blocks that cannot be cut");
  }
  for (const std::string& line : report.problems) {
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test:
    // each problem has to begin with `/patches/fuzzed.ini: `.
    ZENDRI_FUZZ_CHECK(line.rfind(std::string(kPatchPath) + ": ", 0) == 0, line);
  }
  return 0;
}
