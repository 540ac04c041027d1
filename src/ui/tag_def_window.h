// The "Tag Def Files" window: the list of tag definitions a patch run wrote,
// one per line, all of it selected so that the user can copy it with
// ctrl + c into the game's character list, and a button that adds the lines
// to the game's select.def instead.
#ifndef ZENDRI_UI_TAG_DEF_WINDOW_H_
#define ZENDRI_UI_TAG_DEF_WINDOW_H_

#include <QString>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "characters/select_list.h"
#include "foundation/file_system.h"
#include "ui/dialogs.h"

class QPlainTextEdit;
class QPushButton;

namespace zendri {

// The title of the file picker and of the box that tells how adding the
// lines to select.def went.
inline constexpr char kAddToSelectTitle[] = "Add to select.def";
inline constexpr char kAddToSelectButtonText[] = "Add to select.def...";
inline constexpr char kPickSelectDefTitle[] = "Choose the game's select.def";
inline constexpr char kRemoveFromSelectTitle[] = "Take out of select.def";
inline constexpr char kMakeSelectDefTitle[] = "Make the game's select.def";
// What a select.def made for a game that had none holds before the lines
// go in: the sections the game reads, empty.
inline constexpr char kNewSelectDef[] =
    "; The game's list of characters and stages, made by Zendri.\r\n"
    "[Characters]\r\n\r\n[ExtraStages]\r\n\r\n[Options]\r\n";
inline constexpr char kSelectDefFilter[] =
    "select.def (select.def);;Definition files (*.def);;All files (*)";

class TagDefWindow : public QWidget {
  Q_OBJECT

 public:
  // A separate window over `owner`, hidden until shown. select.def is read
  // and written through `fs`; the file picker and every message go through
  // `dialogs`. Both must outlive the window.
  TagDefWindow(FileSystem& fs, Dialogs& dialogs, QWidget* owner);

  // Shows the Tag Def Files text of a run (its bytes as the run wrote them,
  // line ends CR LF, CR or LF) and selects all of it; the text can be
  // selected and copied but not changed. `character_directory` is the
  // folder the lines are relative to ("" when not known); the game's
  // select.def is looked for beside it. The button acts only while the text
  // has a line besides its heading.
  // `cautions` are the lines of characters the run reported as maybe not
  // tagging properly, each with the reason.
  struct Caution {
    std::string line;
    QString reason;
  };
  void SetTagDefFiles(std::string_view tag_def_files,
                      std::string character_directory,
                      std::vector<Caution> cautions = {});
  QString Text() const;
  // The selected part of the text.
  QString SelectedText() const;
  // Opens the window (or brings it forward) with the text area in focus, so
  // ctrl + c copies at once.
  void ShowWindow();

  // What the "Add to select.def..." button does. Lines whose tag definition
  // is no longer in the character directory are not added. When some lines
  // are of characters with a caution, asks whether they go in too (No adds
  // the others only). Then asks for the game's select.def through the file
  // picker, suggesting the last one chosen or else the data/select.def of
  // the folder above the character directory when there is one. When that
  // game has a data folder but no select.def, offers to make one there: the
  // save picker opens in the data folder and takes a new name, and a file
  // with the empty sections the game reads is made (an existing file chosen
  // is used as it is). Then adds the lines to its [Characters] section with
  // AddToSelectList, which keeps a backup and never lists a line twice. Shows
  // what was added, what was listed already, what was not added and why, and
  // where the backup is, or an "Error" box naming the file and the problem.
  // Cancelling the picker changes nothing.
  void AddToSelectDef();

  // After an un-patch run: when the select.def last used (or the one beside
  // `character_directory`) still lists, inside Zendri's block, any of
  // `unpatched_lines` (Tag Def Files lines of the characters un-patched),
  // asks whether to take them out, and on Yes takes out every block line
  // whose tag definition is gone (RemoveUnpatchedFromSelectList) and shows
  // what was taken out. Says nothing when there is nothing to take out.
  void OfferRemoval(const std::vector<std::string>& unpatched_lines,
                    const std::string& character_directory);
  // Moves the window beside its owner when it would lie over it, where the
  // screen has room; the owner's own pending growth is applied first.
  void PlaceBesideOwner();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The data folder of the game the character directory belongs to; ""
  // when there is none.
  std::string GameDataFolder();
  // The select.def to offer first; "" when none is known.
  std::string SuggestedSelectDef();
  // The lines whose tag definition is still there; the others go into
  // `gone` with the reason.
  std::vector<std::string> LinesStillThere(
      std::vector<SelectListChange::PassedOver>& gone);

  FileSystem& fs_;
  Dialogs& dialogs_;
  QPlainTextEdit* text_edit_;
  QPushButton* add_to_select_button_;
  // The text's lines without the heading, as the run wrote them.
  std::vector<std::string> lines_;
  std::vector<Caution> cautions_;
  std::string character_directory_;
  std::string last_select_def_;
};

}  // namespace zendri

#endif  // ZENDRI_UI_TAG_DEF_WINDOW_H_
