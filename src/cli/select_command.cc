// `select add|remove`: puts the Tag Def Files lines of patched characters
// into the game's select.def, and takes those of un-patched characters out
// again.
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "characters/select_list.h"
#include "cli/command.h"
#include "cli/exit_codes.h"
#include "foundation/file_system.h"
#include "foundation/paths.h"

namespace zendri {

namespace {

// Edits the game's select.def through two subcommands that share their arguments' storage. Setup
// declares both, and Run picks RunRemove or RunAdd by asking whether remove was given. RunAdd
// first builds the list of lines, from a folder search or from TAGDEF, and then makes one
// AddToSelectList call; RunRemove leaves the choice of lines to RemoveUnpatchedFromSelectList.
// Either way a SelectListChange comes back, which is printed item by item and decides the exit
// status.
class SelectCommand : public Command {
 public:
  std::string_view name() const override { return "select"; }
  std::string_view description() const override {
    return "Add patched characters to the game's select.def, or take "
           "un-patched ones out";
  }
  std::string_view example() const override {
    return "zendri-cli select add ~/mugen/data/select.def --chars "
           "~/mugen/chars";
  }
  std::string_view notes() const override {
    return "select add SELECTDEF [--chars CHARDIR] [TAGDEF ...]\n"
           "  Adds TAGDEF lines (as the Tag Def Files window shows them, "
           "e.g.\n  kfm/kfm_tag.def), or with --chars and no TAGDEF every "
           "*_tag.def in CHARDIR's\n  folders, to the [Characters] section, "
           "inside one block marked as Zendri's.\n  A line the list "
           "already holds is not added again.\n"
           "select remove SELECTDEF --chars CHARDIR\n"
           "  Takes out of that block the lines whose tag definition is no "
           "longer in\n  CHARDIR (the character was un-patched); the block "
           "goes when it is empty.\n"
           "Nothing outside the block changes. Before Zendri first changes "
           "it, the file is\nkept as SELECTDEF.zendri-backup; later changes "
           "leave that copy as it is.\n"
           "To take un-patched characters out again:\n"
           "  zendri-cli select remove ~/mugen/data/select.def --chars "
           "~/mugen/chars\n"
           "Exit status: 0 done (also when there was nothing to do); 1 some "
           "line was left\nout or kept; 2 SELECTDEF is missing, unreadable "
           "or has no [Characters]\nsection, or CHARDIR is missing.";
  }

  bool ChangesFolders() const override { return true; }

  void Setup(CommandOptions& command) override {
    // Run depends on this: it takes "not remove" to mean add, which holds only when some
    // subcommand was given.
    command.RequireSubcommand();
    add_ = command.AddSubcommand(
        "add", "Add Tag Def Files lines to select.def's [Characters]");
    add_.Add("SELECTDEF", select_def_, "The game's select.def").Required();
    add_.Add("TAGDEF", tag_defs_,
             "Lines to add, relative to the game's chars folder "
             "(kfm/kfm_tag.def)");
    add_.Add("--chars", chars_dir_,
             "The character directory: without TAGDEF, add every "
             "*_tag.def found in its folders; with TAGDEF, add only "
             "those found there")
        .TypeName("CHARDIR");

    remove_ = command.AddSubcommand(
        "remove",
        "Take the lines of un-patched characters out of Zendri's block");
    // Both subcommands write to the same select_def_ and chars_dir_, so RunAdd and RunRemove read
    // the same members whichever was given. Here --chars is required; for add, RunAdd checks what
    // is needed.
    remove_.Add("SELECTDEF", select_def_, "The game's select.def").Required();
    remove_
        .Add("--chars", chars_dir_,
             "The character directory the lines are relative to")
        .TypeName("CHARDIR")
        .Required();
  }

  int Run(CommandContext& context) override {
    if (remove_.Given()) return RunRemove(context);
    return RunAdd(context);
  }

 private:
  int RunAdd(CommandContext& context) {
    FileSystem& fs = context.fs;
    bool left_out = false;
    std::vector<std::string> lines;
    // Three ways to fill lines: no TAGDEF searches CHARDIR, TAGDEF alone is taken as typed, and
    // TAGDEF with CHARDIR keeps the lines whose files exist there. The early returns below all
    // come before select.def is touched.
    if (tag_defs_.empty()) {
      if (chars_dir_.empty()) {
        context.err << "zendri-cli select add: give the TAGDEF lines to add, "
                       "or --chars CHARDIR to add every patched character "
                       "found there\n";
        return kExitRefused;
      }
      Result<std::vector<std::string>> found =
          FindTagDefinitionLines(fs, chars_dir_);
      if (!found.ok()) {
        PrintFailure(context.err, found.status());
        return kExitRefused;
      }
      // The folder could be searched but held nothing to add, so this is kExitProblem, not the
      // kExitRefused of a failed search.
      if (found->empty()) {
        context.err << chars_dir_
                    << ": no patched character (*_tag.def) found in its "
                       "folders\n";
        return kExitProblem;
      }
      lines = std::move(found).value();
    } else if (chars_dir_.empty()) {
      lines = tag_defs_;
    } else {
      // Checked once up front; otherwise a mistyped folder would show up as one "no such file"
      // line per TAGDEF.
      if (!DirectoryExists(fs, chars_dir_)) {
        context.err << chars_dir_ << ": no such folder\n";
        return kExitRefused;
      }
      for (const std::string& tag_def : tag_defs_) {
        const std::string line = RelativeToChars(tag_def);
        // The resolved path serves this test alone; the line added keeps the letter case it was
        // typed in. One missing file does not stop the others: of three TAGDEF with one missing,
        // two go on and the status ends as kExitProblem.
        if (FileExists(fs, ResolveCaseInsensitive(fs, chars_dir_, line))) {
          lines.push_back(line);
        } else {
          context.out << "not added: " << tag_def << ": no such file in "
                      << chars_dir_ << '\n';
          left_out = true;
        }
      }
    }

    Result<SelectListChange> change = AddToSelectList(fs, select_def_, lines);
    if (!change.ok()) {
      PrintFailure(context.err, change.status());
      return kExitRefused;
    }
    for (const std::string& line : change->added) {
      context.out << "added: " << line << '\n';
    }
    // Lines already listed do not set left_out, so repeating a successful add ends in kExitOk.
    for (const std::string& line : change->already_listed) {
      context.out << "already listed: " << line << '\n';
    }
    for (const auto& item : change->passed_over) {
      context.out << "not added: " << item.line << ": " << item.reason << '\n';
      left_out = true;
    }
    if (change->changed()) {
      PrintChanged(context.out, change->added.size(), "added to", *change);
    } else {
      context.out << "Nothing added: " << select_def_ << " is unchanged\n";
    }
    return left_out ? kExitProblem : kExitOk;
  }

  // "2 lines added to select.def (the file as it was ...)".
  void PrintChanged(std::ostream& out, size_t count, std::string_view verb,
                    const SelectListChange& change) const {
    out << count << " line" << (count == 1 ? "" : "s") << " " << verb << " "
        << select_def_
        << " (the file as it was before Zendri first changed it is kept as "
        << change.backup_path << ")\n";
  }

  int RunRemove(CommandContext& context) {
    Result<SelectListChange> change =
        RemoveUnpatchedFromSelectList(context.fs, select_def_, chars_dir_);
    if (!change.ok()) {
      PrintFailure(context.err, change.status());
      return kExitRefused;
    }
    for (const std::string& line : change->removed) {
      context.out << "removed: " << line << '\n';
    }
    // Lines that were kept make the status kExitProblem, even when others were removed.
    for (const auto& item : change->passed_over) {
      context.out << "kept: " << item.line << ": " << item.reason << '\n';
    }
    if (change->changed()) {
      PrintChanged(context.out, change->removed.size(), "removed from",
                   *change);
    } else {
      context.out << "Nothing removed: " << select_def_ << " is unchanged\n";
    }
    return change->passed_over.empty() ? kExitOk : kExitProblem;
  }

  // A TAGDEF given as a path into CHARDIR (as a shell completes it) becomes
  // the line the game reads, relative to CHARDIR; `\` becomes `/` as the
  // Tag Def Files lines write it.
  std::string RelativeToChars(const std::string& tag_def) const {
    std::string line = tag_def;
    std::string prefix = chars_dir_;
    // Trailing separators go, so "chars/" and "chars" give the same prefix; stopping at one
    // character keeps a bare "/" from becoming empty.
    while (prefix.size() > 1 && IsPathSeparator(prefix.back())) {
      prefix.pop_back();
    }
    // With prefix "chars", "chars/kfm/kfm_tag.def" loses its first 6 characters and becomes
    // "kfm/kfm_tag.def". The separator test keeps "chars2/kfm_tag.def" whole, and the size test
    // makes sure something is left after the cut. A line that does not match is kept, as it may
    // already be relative.
    if (line.size() > prefix.size() + 1 && line.starts_with(prefix) &&
        IsPathSeparator(line[prefix.size()])) {
      line.erase(0, prefix.size() + 1);
    }
    for (char& c : line) {
      if (c == '\\') c = '/';
    }
    return line;
  }

  // Set by Setup; remove_ is asked again in Run, so it has to outlive the parsing.
  CommandOptions add_;
  CommandOptions remove_;
  std::string select_def_;
  std::string chars_dir_;
  std::vector<std::string> tag_defs_;
};

}  // namespace

std::unique_ptr<Command> MakeSelectCommand() {
  return std::make_unique<SelectCommand>();
}

}  // namespace zendri
