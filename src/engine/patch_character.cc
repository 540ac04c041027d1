#include "engine/patch_character.h"

#include <initializer_list>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "characters/character_definition.h"
#include "characters/compatibility.h"
#include "characters/tag_names.h"
#include "engine/character_files.h"
#include "engine/lookup/action_lookup.h"
#include "engine/lookup/state_lookup.h"
#include "engine/patch_context.h"
#include "engine/special_states.h"
#include "engine/state_numbers.h"
#include "engine/tag_definition.h"
#include "engine/transforms/transform.h"
#include "engine/var_numbers.h"
#include "foundation/paths.h"
#include "foundation/text.h"

namespace zendri {
namespace {

CharacterPatchResult Skipped(const std::string& def_path, std::string reason) {
  CharacterPatchResult result;
  result.outcome = {def_path, OutcomeKind::kSkipped, std::move(reason)};
  return result;
}

CharacterPatchResult Failed(const std::string& def_path, const Status& status) {
  CharacterPatchResult result;
  result.outcome = {def_path, OutcomeKind::kFailed, status.message()};
  return result;
}

// Why a file the patch needs is not there, naming the file; "" when it is.
std::string MissingReason(FileSystem& fs, const CharacterFile& file,
                          std::string_view what, std::string_view key,
                          const std::string& def_path) {
  if (file.exists) return "";
  if (file.value.empty()) {
    return def_path + ": the definition names no " + std::string(what) + " (" +
           std::string(key) + " in [Files])";
  }
  // A downloaded character may name a folder, a device or a FIFO; saying
  // so tells its user more than "missing" would.
  std::string_view problem = "is missing or empty";
  switch (fs.StatFollow(file.path).kind) {
    case FileKind::kDirectory:
      problem = "is a folder, not a file";
      break;
    case FileKind::kOther:
      problem = "is not a regular file";
      break;
    case FileKind::kMissing: {
      // Not there as far as a look can tell; a read says why (a loop of
      // links, no permission to look into a folder on the way, too many
      // open files) where something stands in the way.
      Result<std::string> read = fs.ReadFile(file.path);
      if (!read.ok() && !read.status().IsNotFound()) {
        std::string reason = read.status().message();
        const std::string prefix = file.path + ": ";
        if (reason.starts_with(prefix)) reason.erase(0, prefix.size());
        return file.path + ": the " + std::string(what) +
               " cannot be read: " + reason;
      }
      break;
    }
    default:
      break;
  }
  return file.path + ": the " + std::string(what) + " " + std::string(problem);
}

}  // namespace

std::string MissingPatchFile(FileSystem& fs, const CharacterFiles& files) {
  const std::string& def_path = files.def_path();
  for (std::string reason :
       {MissingReason(fs, files.states(), "states file", kStatesKey, def_path),
        MissingReason(fs, files.command(), "command file", kCommandKey,
                      def_path),
        MissingReason(fs, files.animation(), "animation file", kAnimationKey,
                      def_path)}) {
    if (!reason.empty()) return reason;
  }
  return "";
}

namespace {

// One file the call writes.
struct Output {
  std::string path;
  std::string bytes;
};

// Removes what a failed call wrote, newest first, and the tag folder when
// the call made it. Returns the first removal that failed, if any, so the
// caller can say that something stayed behind.
std::optional<Status> Undo(FileSystem& fs,
                           const std::vector<std::string>& written,
                           const std::string& tag_folder, bool made_folder) {
  std::optional<Status> first;
  for (auto it = written.rbegin(); it != written.rend(); ++it) {
    Status removed = fs.RemoveFile(*it);
    if (!removed.ok() && !removed.IsNotFound() && !first) first = removed;
  }
  if (made_folder) (void)fs.RemoveEmptyDirectory(tag_folder);
  return first;
}

Status WithUndo(FileSystem& fs, const Status& failure,
                const std::vector<std::string>& written,
                const std::string& tag_folder, bool made_folder) {
  std::optional<Status> left = Undo(fs, written, tag_folder, made_folder);
  if (!left) return failure;
  return Status::IOError(failure.message(),
                         "and a file it wrote could not be removed again (" +
                             left->message() + ")");
}

// The disk part of patching: the tag folder, its three files and then the
// tag definition, all or nothing.
Status WriteOutputs(FileSystem& fs, const TagFiles& names,
                    const std::vector<Output>& folder_files,
                    const Output& tag_definition) {
  // A file of the user's own, or a link, where the tag definition goes is
  // never replaced; nothing is written for the character then.
  if (Status replaceable = CheckReplaceableTagDefinition(
          fs, names.tag_definition, names.tag_folder_name);
      !replaceable.ok()) {
    return replaceable;
  }
  // Nor is a folder of the user's own that has the tag folder's name.
  if (Status ours = CheckTagFolderIsZendris(fs, names); !ours.ok()) return ours;
  bool made_folder = false;
  Result<FileInfo> folder = fs.TryStat(names.tag_folder);
  if (!folder.ok()) return folder.status();
  switch (folder->kind) {
    case FileKind::kDirectory:
      break;
    case FileKind::kMissing: {
      Status made = fs.MakeDirectory(names.tag_folder);
      if (!made.ok()) return made;
      made_folder = true;
      break;
    }
    case FileKind::kSymlink:
      // Writing through a link would put files wherever it points.
      return Status::Unsafe(names.tag_folder,
                            "the tag folder is a symbolic link; refused");
    default:
      return Status::IOError(names.tag_folder,
                             "something that is not a folder stands where "
                             "the tag folder goes");
  }

  std::vector<std::string> written;
  // An earlier patch's tag system file stays when this call fails after
  // replacing it: it keeps the folder known as Zendri's, so the next patch
  // or un-patch may still clear the earlier copies out.
  Result<FileInfo> system_info = fs.TryStat(names.tag_system_file);
  if (!system_info.ok()) {
    return WithUndo(fs, system_info.status(), written, names.tag_folder,
                    made_folder);
  }
  const bool had_system_file = system_info->kind != FileKind::kMissing;
  // An earlier patch's tag definition names the files about to be replaced;
  // it goes first, so that no failure below leaves it pointing at a mix of
  // old and new files or at files that were removed again.
  Result<FileInfo> old_info = fs.TryStat(names.tag_definition);
  if (!old_info.ok()) {
    return WithUndo(fs, old_info.status(), written, names.tag_folder,
                    made_folder);
  }
  const FileKind old_definition = old_info->kind;
  if (old_definition != FileKind::kMissing) {
    if (old_definition == FileKind::kDirectory) {
      return WithUndo(fs,
                      Status::IOError(names.tag_definition,
                                      "a folder stands where the tag "
                                      "definition goes"),
                      written, names.tag_folder, made_folder);
    }
    Status removed = fs.RemoveFile(names.tag_definition);
    if (!removed.ok() && !removed.IsNotFound()) {
      return WithUndo(fs, removed, written, names.tag_folder, made_folder);
    }
  }
  for (const Output& output : folder_files) {
    Status status = fs.WriteFileAtomic(output.path, output.bytes);
    if (!status.ok()) {
      return WithUndo(fs, status, written, names.tag_folder, made_folder);
    }
    if (!(had_system_file && output.path == names.tag_system_file)) {
      written.push_back(output.path);
    }
  }
  Status status = fs.WriteFileAtomic(tag_definition.path, tag_definition.bytes);
  if (!status.ok()) {
    return WithUndo(fs, status, written, names.tag_folder, made_folder);
  }
  return Status::Ok();
}

// Files larger than this are indexed for one character at a time (see
// MakeTagTexts).
constexpr size_t kLargestSharedIndex = size_t{16} << 20;

// The index of `bytes` from `entries`, made anew unless `path` brought the
// same bytes before.
// The index borrows the bytes, which the entry holds for as long as it.
template <typename Index, typename Entries>
const Index& IndexOf(Entries& entries, const std::string& path,
                     const std::shared_ptr<const std::string>& bytes) {
  auto& entry = entries[path];
  // Bytes that come from the same read are the same bytes.
  if (!entry.index || (entry.bytes != bytes && !entry.index->Holds(*bytes))) {
    entry.index.reset();
    entry.bytes = bytes;
    entry.index = std::make_unique<const Index>(Index::OfBorrowed(*bytes));
  }
  return *entry.index;
}

// The phases of patching one character, in the order PatchCharacter runs
// them. Each works in memory on the bytes read once; only WriteOutputs
// writes.

// Why the character cannot be patched for want of a file it needs (its
// states, command or animation file, or a states file the tag code cannot
// go into), naming the file; "" when it has them all.
std::string NeededFilesProblem(FileSystem& fs, const CharacterFiles& files) {
  if (std::string missing = MissingPatchFile(fs, files); !missing.empty()) {
    return missing;
  }
  return ScriptStatesProblem(files.states().path);
}

// The names of the states and command copies in the tag folder.
struct CopyNames {
  std::string states;
  std::string command;
};

Result<CopyNames> MakeCopyNames(const CharacterFiles& files,
                                const std::string& def_path) {
  Result<std::string> states_name =
      TagCopyName(def_path, kStatesKey, files.states().value);
  if (!states_name.ok()) return states_name.status();
  Result<std::string> command_name =
      TagCopyName(def_path, kCommandKey, files.command().value);
  if (!command_name.ok()) return command_name.status();
  // Two copies of one name would overwrite each other, and the tag
  // definition would then load the same file twice.
  if (EqualsIgnoreCase(*states_name, *command_name) ||
      EqualsIgnoreCase(*states_name, kTagSystemFileName) ||
      EqualsIgnoreCase(*command_name, kTagSystemFileName)) {
    return Status::Malformed(
        def_path, "the st value '" + files.states().value +
                      "' and the cmd value '" + files.command().value +
                      "' give two files of the tag folder the same name");
  }
  return CopyNames{std::move(states_name).value(),
                   std::move(command_name).value()};
}

// The texts of the three files of the tag folder, and what the run reports
// of the character once it is patched.
struct TagTexts {
  std::string system_file;
  std::string states_copy;
  CommandCopy command_copy;
  std::optional<std::string> mismatch_line;
  std::vector<std::string> missing_moves;
};

// The patch's edits for this one character come before any numbering, so
// they may bring placeholders of their own.
Status ApplyCharacterEdits(const LoadedPatch& patch,
                           const CharacterFiles& files, PatchContext& ctx) {
  Result<std::vector<CharacterEdit>> edits =
      ReadCharacterEdits(patch.file, CharacterSectionName(files.definition()),
                         patch.definition.path);
  if (!edits.ok()) return edits.status();
  for (const CharacterEdit& edit : *edits) {
    ReplaceAllInPlace(ctx.system_text, edit.find, edit.replacement);
    ReplaceAllInPlace(ctx.statedef2_block, edit.find, edit.replacement);
    ReplaceAllInPlace(ctx.statedef3_block, edit.find, edit.replacement);
  }
  return Status::Ok();
}

// The six transforms, each on the system text the one before left.
Status RunTransforms(const PatchDefinition& counts, PatchContext& ctx) {
  using Transform = Result<std::string> (*)(PatchContext&, int32_t);
  const std::pair<Transform, int32_t> transforms[] = {
      {ApplyHyperSection, counts.hyper_count},
      {ApplyAnimationSection, counts.animation_count},
      {ApplyLastAnimationSection, counts.last_animation_count},
      {ApplyCmdSection, counts.cmd_count},
      {ApplyCodeIfSection, counts.code_if_count},
      {ApplyAddHyperSection, counts.add_hyper_count}};
  for (const auto& [transform, count] : transforms) {
    if (count <= 0) continue;
    Result<std::string> system = transform(ctx, count);
    if (!system.ok()) return system.status();
    ctx.system_text = std::move(system).value();
  }
  return Status::Ok();
}

Result<TagTexts> MakeTagTexts(const LoadedPatch& patch,
                              const CharacterFiles& files,
                              const std::string& character_folder,
                              const std::string& def_path,
                              SharedIndexes* indexes) {
  PatchContext ctx;
  ctx.character_folder = character_folder;
  ctx.def_path = def_path;
  ctx.command_file_path = files.command().path;
  ctx.animation_file_path = files.animation().path;
  ctx.patch_path = patch.definition.path;
  ctx.system_text = patch.blocks.cns;
  // animation_text stays empty: the lookups answer from the ActionIndex
  // below, and a second copy of the file would only cost memory.
  ctx.statedef2_block = patch.blocks.statedef2;
  ctx.statedef3_block = patch.blocks.statedef3;
  // The lookups answer from copies of the bytes already read, indexed once
  // for all the folder's definitions that name the file when `indexes` is
  // given.
  // A large file's index is made for this character alone, on the bytes
  // already read, and goes once the transforms are done: a shared one
  // would keep a copy of the file for as long as the folder is worked on.
  std::optional<ActionIndex> own_actions;
  std::optional<StateIndex> own_states;
  const std::string_view animation_text = files.TextOf(files.animation());
  const std::string_view command_text = files.TextOf(files.command());
  if (indexes && animation_text.size() <= kLargestSharedIndex) {
    ctx.actions = &indexes->Actions(files.animation().path,
                                    files.SharedTextOf(files.animation()));
  } else {
    ctx.actions = &own_actions.emplace(ActionIndex::OfBorrowed(animation_text));
  }
  if (indexes && command_text.size() <= kLargestSharedIndex) {
    ctx.states = &indexes->States(files.command().path,
                                  files.SharedTextOf(files.command()));
  } else {
    ctx.states = &own_states.emplace(StateIndex::OfBorrowed(command_text));
  }
  ctx.patch = &patch.file;

  Status edited = ApplyCharacterEdits(patch, files, ctx);
  if (!edited.ok()) return edited;

  // The same variable numbers serve the command block later: the
  // character's files do not change in between.
  std::vector<int32_t> var_numbers;
  if (patch.settings.var_count > 0) {
    const UsedVars used = indexes
                              ? indexes->VarsUsedIn(files.SharedVarScanTexts())
                              : UsedVars(files.VarScanTexts());
    Result<std::vector<int32_t>> found =
        FindVarNumbers(used, patch.settings.var_count, def_path);
    if (!found.ok()) return found.status();
    var_numbers = std::move(found).value();
    NumberVarPlaceholders(var_numbers, {&ctx.system_text, &ctx.statedef2_block,
                                        &ctx.statedef3_block});
  }

  Status transformed = RunTransforms(patch.definition, ctx);
  if (!transformed.ok()) return transformed;
  // The lookups are over; a large file's tables go before its copy is made.
  ctx.actions = nullptr;
  ctx.states = nullptr;
  own_actions.reset();
  own_states.reset();

  ctx.command_block = patch.blocks.cmd_statedef;

  TagTexts texts;
  if (patch.definition.replace > 0) {
    const DefinedStates defined =
        indexes ? indexes->StatesDefinedIn(files.SharedStateScanTexts())
                : DefinedStates(files.StateScanTexts());
    if (patch.run_state_numbers.empty()) {
      Result<StateNumbering> numbering =
          AssignStateNumbers(defined, patch.settings.statescan,
                             patch.definition.replace, def_path, ctx);
      if (!numbering.ok()) return numbering.status();
      texts.mismatch_line = std::move(numbering->mismatch_line);
    } else {
      // The run chose the numbers from the files as they were before the
      // walk; a state written since must not be replaced by a tag state.
      for (int32_t n : patch.run_state_numbers) {
        if (defined.Defines(n)) {
          return Status::Malformed(
              def_path, "defines state " + std::to_string(n) +
                            ", one of the tag states of this run, since the "
                            "run began; patch it again");
        }
      }
      NumberStatePlaceholders(patch.run_state_numbers, ctx);
    }
  }

  texts.system_file = std::move(ctx.system_text);
  texts.system_file.append(kCrLf);
  texts.states_copy = InsertSpecialStates(
      files.TextOf(files.states()), ctx.statedef2_block, ctx.statedef3_block);

  NumberVarPlaceholders(var_numbers, {&ctx.command_block});
  // The compatibility estimate is worked out on the bytes already read.
  const bool compatible =
      patch.settings.ai_check &&
      (indexes ? indexes->SupportsPatching(files.SharedTextOf(files.command()))
               : SupportsPatching(command_text));
  texts.command_copy = MakeCommandCopy(
      command_text,
      ApplyAiChoice(ctx.command_block, patch.settings.ai_check, compatible));
  texts.missing_moves = std::move(ctx.missing_moves);
  return texts;
}

// Unsafe, naming the output, when an output would land on a file of the
// character's own: one it reads, or any place a value of its definition's
// [Files] leads to (`named_by_definition`), file there or not.
Status RefuseOutputsOverOwnFiles(
    const CharacterFiles& files, const std::string& def_path,
    const std::vector<std::string>& named_by_definition,
    const std::vector<const Output*>& outputs) {
  // The first output that one of `paths` may name. Characters are made on
  // Windows, where the tag folder and a folder of the character's own could
  // be the same folder written in different letter case.
  auto output_named =
      [&outputs](const std::vector<std::string>& paths) -> const Output* {
    for (const Output* output : outputs) {
      for (const std::string& path : paths) {
        if (MayNameSameFile(path, output->path)) return output;
      }
    }
    return nullptr;
  };
  // A character may keep files of its own in a folder that has the tag
  // folder's name; its own files are never written.
  std::vector<std::string> own = files.StateScanPaths();
  for (const CharacterFile* file :
       {&files.states(), &files.cns(), &files.command(), &files.animation()}) {
    if (file->exists) own.push_back(file->path);
  }
  own.push_back(def_path);
  if (const Output* output = output_named(own)) {
    return Status::Unsafe(output->path,
                          "is one of the character's own files; the tag "
                          "folder must not hold them");
  }
  // A value of the definition may name an output's place even where no
  // file is yet; un-patching would then keep what patching wrote there.
  if (const Output* output = output_named(named_by_definition)) {
    return Status::Unsafe(output->path,
                          "the character's definition names it as one of "
                          "its own files");
  }
  return Status::Ok();
}

}  // namespace

SharedIndexes::SharedIndexes() = default;
SharedIndexes::~SharedIndexes() = default;

const ActionIndex& SharedIndexes::Actions(
    const std::string& path, const std::shared_ptr<const std::string>& bytes) {
  return IndexOf<ActionIndex>(actions_, path, bytes);
}

const StateIndex& SharedIndexes::States(
    const std::string& path, const std::shared_ptr<const std::string>& bytes) {
  return IndexOf<StateIndex>(states_, path, bytes);
}

namespace {

// What `scan` finds in all of `texts` together, each text scanned once and
// remembered in `found`.
template <typename Found>
Found AllFound(std::map<std::shared_ptr<const std::string>, Found>& found,
               const std::vector<std::shared_ptr<const std::string>>& texts) {
  Found all;
  for (const std::shared_ptr<const std::string>& text : texts) {
    // A large file is not held beyond its definition's work.
    if (text->size() > kLargestSharedIndex) {
      all.Add(Found({std::string_view(*text)}));
      continue;
    }
    auto [entry, added] = found.try_emplace(text);
    if (added) entry->second = Found({std::string_view(*text)});
    all.Add(entry->second);
  }
  return all;
}

}  // namespace

UsedVars SharedIndexes::VarsUsedIn(
    const std::vector<std::shared_ptr<const std::string>>& texts) {
  return AllFound(vars_, texts);
}

DefinedStates SharedIndexes::StatesDefinedIn(
    const std::vector<std::shared_ptr<const std::string>>& texts) {
  return AllFound(states_defined_, texts);
}

bool SharedIndexes::SupportsPatching(
    const std::shared_ptr<const std::string>& bytes) {
  if (bytes->size() > kLargestSharedIndex) {
    return zendri::SupportsPatching(*bytes);
  }
  auto [entry, added] = supports_patching_.try_emplace(bytes, false);
  if (added) entry->second = zendri::SupportsPatching(*bytes);
  return entry->second;
}

Result<LoadedPatch> LoadPatch(FileSystem& fs, const std::string& path) {
  Result<std::string> bytes = fs.ReadFile(path);
  if (!bytes.ok()) return bytes.status();
  LoadedPatch patch;
  patch.file = IniFile(std::move(bytes).value());
  Result<PatchSettings> settings = ReadPatchSettings(patch.file, path);
  if (!settings.ok()) return settings.status();
  patch.settings = *settings;
  patch.definition = ReadPatchDefinition(patch.file, path);
  if (patch.definition.type == kPatchableType) {
    Result<PatchCodeBlocks> blocks = CutCodeBlocks(patch.file.bytes(), path);
    if (!blocks.ok()) return blocks.status();
    patch.blocks = std::move(blocks).value();
  }
  return patch;
}

namespace {

CharacterPatchResult PatchCharacterOrThrow(FileSystem& fs,
                                           const LoadedPatch& patch,
                                           const std::string& character_folder,
                                           const std::string& def_path,
                                           SharedIndexes* indexes);

}  // namespace

CharacterPatchResult PatchCharacter(FileSystem& fs, const LoadedPatch& patch,
                                    const std::string& character_folder,
                                    const std::string& def_path,
                                    SharedIndexes* indexes) {
  // Memory running out fails this character alone: what it took is given
  // back as the call unwinds, and the run goes on to the next one and to
  // its report. The tag definition is written last, so a call cut short
  // never leaves one naming files that are not there.
  try {
    return PatchCharacterOrThrow(fs, patch, character_folder, def_path,
                                 indexes);
  } catch (const std::bad_alloc&) {
    return Failed(
        def_path,
        Status::IOError(def_path, "not enough memory to patch this character"));
  }
}

namespace {

CharacterPatchResult PatchCharacterOrThrow(FileSystem& fs,
                                           const LoadedPatch& patch,
                                           const std::string& character_folder,
                                           const std::string& def_path,
                                           SharedIndexes* indexes) {
  // Every file of the character is read here, once; everything below works
  // on these bytes.
  Result<CharacterFiles> read =
      CharacterFiles::Read(fs, character_folder, def_path);
  if (!read.ok()) {
    if (read.status().IsNotFound()) {
      return Skipped(def_path, read.status().message());
    }
    return Failed(def_path, read.status());
  }
  const CharacterFiles& files = *read;

  // A character without the files it needs cannot be patched; nothing is
  // touched for it.
  if (std::string reason = NeededFilesProblem(fs, files); !reason.empty()) {
    return Skipped(def_path, std::move(reason));
  }
  // The tag system file takes a states key the character leaves free, so
  // none of its own state files is dropped.
  const std::optional<std::string> tag_system_key =
      TagSystemKey(files.definition());
  if (!tag_system_key.has_value()) {
    return Skipped(def_path,
                   def_path + ": " + std::string(kNoTagSystemKeyReason));
  }
  Result<CopyNames> copy_names = MakeCopyNames(files, def_path);
  if (!copy_names.ok()) return Failed(def_path, copy_names.status());
  Result<TagTexts> texts =
      MakeTagTexts(patch, files, character_folder, def_path, indexes);
  if (!texts.ok()) return Failed(def_path, texts.status());
  const TagFiles names = TagFileNames(character_folder, def_path);
  Result<std::string> tag_definition = MakeTagDefinition(
      def_path, files.definition().bytes(), names.tag_folder_name,
      copy_names->command, copy_names->states, files.cns_is_states_file(),
      *tag_system_key);
  if (!tag_definition.ok()) return Failed(def_path, tag_definition.status());

  // Moved in one by one: a list in braces would copy each text, and the
  // command copy may be as large as the character's command file.
  std::vector<Output> folder_files;
  folder_files.reserve(3);
  folder_files.push_back(
      {names.tag_system_file, std::move(texts->system_file)});
  folder_files.push_back({JoinPath(names.tag_folder, copy_names->states),
                          std::move(texts->states_copy)});
  folder_files.push_back({JoinPath(names.tag_folder, copy_names->command),
                          std::move(texts->command_copy.text)});
  const Output definition_file = {names.tag_definition,
                                  std::move(tag_definition).value()};
  // A value of the definition may name an output's place even where no
  // file is yet.
  const std::vector<std::string> named_by_definition =
      DefinitionFilePaths(fs, character_folder, files.definition());
  Status refused = RefuseOutputsOverOwnFiles(
      files, def_path, named_by_definition,
      {&folder_files[0], &folder_files[1], &folder_files[2], &definition_file});
  if (!refused.ok()) return Failed(def_path, refused);
  // What a killed run left goes before anything new is written.
  RemoveTagLeftovers(fs, names, named_by_definition);
  // An earlier run's command copy has the new copy's name and is replaced
  // by it. A cmd value with a folder part names a file below the tag
  // folder, or outside it, that patching never wrote; it is left alone.
  Status written = WriteOutputs(fs, names, folder_files, definition_file);
  if (!written.ok()) return Failed(def_path, written);

  CharacterPatchResult result;
  result.outcome = {def_path, OutcomeKind::kPatched, ""};
  if (!texts->command_copy.header_replaced) {
    result.outcome.reason =
        files.command().path +
        ": has no [Statedef -1] header, so the patched character has no tag "
        "commands";
  }
  result.tag_def_entry =
      TagDefEntry(names.folder_name, names.definition_base_name);
  result.mismatch_line = std::move(texts->mismatch_line);
  result.missing_moves = std::move(texts->missing_moves);
  // The missing-move report names the character as the list shows it.
  result.display_name = CleanDisplayName(files.definition());
  return result;
}

}  // namespace

}  // namespace zendri
