// `scan`: the folder scan of a character directory, one line per character.
#include <memory>
#include <ostream>
#include <string>

#include "characters/character_scan.h"
#include "cli/batch_output.h"
#include "cli/command.h"
#include "cli/exit_codes.h"

namespace zendri {

namespace {

// Scans a character directory and prints name and path pairs to standard output, with whatever
// could not be read going to standard error. Run first settles how names are shown, then lets
// ScanCharacterDirectory do the reading, and last sorts its result onto the two streams. The
// Config.ini path serves twice: as the source of the stored name option and as an argument of the
// scan, which also reports whether the directory was remembered.
class ScanCommand : public Command {
 public:
  std::string_view name() const override { return "scan"; }
  std::string_view description() const override {
    return "List the characters of a character directory";
  }
  std::string_view example() const override {
    return "zendri-cli scan ~/mugen/chars";
  }
  std::string_view notes() const override {
    return "Prints one line per character definition found: the shown name, "
           "a TAB and the\ndefinition's path. Names are display names, or "
           "folder names with --by-folder or\nwhen Config.ini says do=fn. A "
           "directory that holds characters becomes the most\nrecent "
           "directory in Config.ini. A folder or definition that cannot be "
           "read "
           "is named on\nthe error stream with the reason.\n"
           "Exit status: 0 characters listed; 1 none found, or something "
           "could not be read;\n2 the directory "
           "is missing or\ncannot be listed.";
  }

  // True although the command only lists: a scan that finds characters also updates the recent
  // directories in Config.ini.
  bool ChangesFolders() const override { return true; }

  void Setup(CommandOptions& command) override {
    command.AddFlag("--by-folder", by_folder_,
                    "Show folder names instead of display names (this call "
                    "only)");
    command
        .Add("CHARDIR", directory_,
             "The character directory: the folder that holds one "
             "folder per character")
        .Required();
  }

  int Run(CommandContext& context) override {
    const std::string config = context.ConfigPath();
    // The flag wins over the stored option, which is then not even looked up; nothing here writes
    // the choice back.
    const NameDisplayOption option =
        by_folder_ ? NameDisplayOption::kByFolderName
                   : StoredNameDisplayOption(context.fs, config);
    // The directory is made absolute because it may be remembered, and a relative path would mean
    // something else from another working folder.
    Result<CharacterScan> scan = ScanCharacterDirectory(
        context.fs, AbsoluteDirectory(directory_), option, config);
    if (!scan.ok()) {
      PrintFailure(context.err, scan.status());
      return kExitRefused;
    }
    // With no entries the unreadable definitions are named first, as they may be why nothing was
    // found. This returns before the check of recent_directories.
    if (scan->entries.empty()) {
      for (const UnreadableDefinition& file : scan->unreadable) {
        context.err << "unreadable: " << file.reason << '\n';
      }
      context.err << kNoCharactersFoundTitle << '\n';
      return kExitProblem;
    }
    // Names and paths are the bytes the files and the folders hold. What
    // could not be read is named on the error stream, not listed.
    int unreadable = 0;
    for (const CharacterEntry& entry : scan->entries) {
      // An entry with a problem stays off standard output but is counted: of three entries with
      // one such, two are listed and the status is kExitProblem.
      if (!entry.problem.empty()) {
        context.err << "cannot read: " << entry.problem << '\n';
        ++unreadable;
        continue;
      }
      context.out << entry.shown_name << '\t' << entry.def_path << '\n';
    }
    // A definition that cannot be read is named on stderr with the reason;
    // the list on stdout holds the characters only.
    for (const UnreadableDefinition& file : scan->unreadable) {
      context.err << "unreadable: " << file.reason << '\n';
    }
    // Failing to remember the directory is only a warning; the list is already printed and the
    // exit status does not change.
    if (!scan->recent_directories.ok()) {
      context.err << "warning: the directory was not remembered: "
                  << scan->recent_directories.message() << '\n';
    }
    return unreadable == 0 ? kExitOk : kExitProblem;
  }

 private:
  bool by_folder_ = false;
  std::string directory_;
};

}  // namespace

std::unique_ptr<Command> MakeScanCommand() {
  return std::make_unique<ScanCommand>();
}

}  // namespace zendri
