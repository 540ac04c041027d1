#include "engine/patch_character.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/lookup/action_lookup.h"
#include "foundation/file_system.h"
#include "foundation/ini.h"
#include "foundation/text.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

namespace stdfs = std::filesystem;

// A small patch whose every output can be worked out by hand: two state
// numbers, one variable, one animation entry, one character edit and an AI
// line.
constexpr char kTinyPatch[] =
    "[patch info]\r\n"
    "title = Tiny\r\n"
    "type = 4\r\n"
    "replace = 2\r\n"
    "statescan = 4500\r\n"
    "var = 1\r\n"
    "aicheck = 1\r\n"
    "\r\n"
    "[animation]\r\n"
    "t = 1\r\n"
    "1 = walk\r\n"
    "\r\n"
    "[Kai:Kai:Tomo::Kai:Kai:Tomo::]\r\n"
    "t = 1\r\n"
    "1 = EDITME|edited\r\n"
    "\r\n"
    "(/start cns)\r\n"
    "[Statedef !StateNum1!]\r\n"
    "anim = !walk!\r\n"
    "var(!var1!) = 1\r\n"
    "EDITME\r\n"
    "(/end cns)\r\n"
    "(/start cmd statedef)\r\n"
    "[Statedef -1]\r\n"
    ";-REPLACEAI-var(!var1!) = 1\r\n"
    "(/end cmd statedef)\r\n"
    "(/start statedef 2)\r\n"
    "var(!var1!) = 0 ; !walk!\r\n"
    "(/end statedef 2)\r\n"
    "(/start statedef 3)\r\n"
    "value = !StateNum2!\r\n"
    "(/end statedef 3)\r\n";

// cns and st name the same file, so in the tag definition both are pointed at one copy. The blank
// in the definition's file name, "Kai EX.def", turns into `_` in the tag folder's name but stays
// in the tag definition's.
constexpr char kKaiDef[] =
    "[Info]\r\n"
    "name = \"Kai\"\r\n"
    "displayname = \"Kai\"\r\n"
    "author = Tomo\r\n"
    "\r\n"
    "[Files]\r\n"
    "cmd = kai.cmd\r\n"
    "cns = kai.cns\r\n"
    "st = kai.cns\r\n"
    "anim = kai.air\r\n";
// 4500 is where the patch's statescan starts, so these two states are in the way of its numbers.
// There is a [Statedef -2] but no [Statedef -3], so one section of the patch goes under a header
// of the character and the other needs a new one.
constexpr char kKaiStates[] =
    "[Statedef 4500]\r\ntype = S\r\n\r\n"
    "[Statedef 4501]\r\ntype = S\r\n\r\n"
    "[Statedef -2]\r\nvar(10) = 1\r\n";
// [Statedef -1] is where the patch's command section goes; a test below replaces this file with
// one that has the header in a remark.
constexpr char kKaiCommands[] =
    "[Command]\r\nname = \"x\"\r\ncommand = x\r\n\r\n"
    "[Statedef -1]\r\n\r\n"
    "[State -1, x]\r\ntype = ChangeState\r\n";
// The patch's "walk" entry is matched against the remark above the header, letter case aside, and
// takes the number of the action below it.
constexpr char kKaiAnimations[] =
    "; Walk\r\n[Begin Action 20]\r\n20,0, 0,0, 8\r\n";

// Keeps the patch and the characters in separate temporary folders, so a snapshot or count on the
// character's side holds nothing of the patch. Tests that need another definition or patch
// overwrite the file before calling Patch(), which loads the patch anew each time.
class PatchCharacterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_.Write("tiny.ini", kTinyPatch);
    WriteKai(kKaiDef);
  }

  void WriteKai(std::string_view def) {
    chars_.Write("kai2/Kai EX.def", def);
    chars_.Write("kai2/kai.cns", kKaiStates);
    chars_.Write("kai2/kai.cmd", kKaiCommands);
    chars_.Write("kai2/kai.air", kKaiAnimations);
  }

  // The failure is non-fatal because googletest's fatal assertions need a function that returns
  // void; an empty patch is returned so the caller can go on.
  LoadedPatch Load(FileSystem& fs = FileSystem::Default()) {
    Result<LoadedPatch> patch = LoadPatch(fs, home_.Path("tiny.ini"));
    EXPECT_OK(patch);
    return patch.ok() ? std::move(patch).value() : LoadedPatch{};
  }

  CharacterPatchResult Patch(FileSystem& fs = FileSystem::Default()) {
    // The patch is loaded with the default file system even when `fs` is another, so the faults
    // and recorded calls of `fs` belong to PatchCharacter alone: failing write 1 fails its first
    // write.
    LoadedPatch patch = Load();
    return PatchCharacter(fs, patch, Folder(), Def());
  }

  std::string Folder() const { return chars_.Path("kai2"); }
  std::string Def() const { return chars_.Path("kai2/Kai EX.def"); }
  std::string Snapshot() const { return testing::SnapshotTree(Folder()); }

  testing::TempDir home_, chars_;
};

TEST_F(PatchCharacterTest, WritesTheFilesWorkedOutByHand) {
  CharacterPatchResult result = Patch();
  ASSERT_EQ(result.outcome.kind, OutcomeKind::kPatched)
      << result.outcome.reason;
  EXPECT_EQ(result.outcome.reason, "");
  // The entry is relative to the folder that holds the character's folder and uses `/`.
  EXPECT_EQ(result.tag_def_entry, "kai2/Kai EX_tag.def");
  // 4500 and 4501 are the character's own, so the numbers move up past
  // them and the character is listed with the last one.
  EXPECT_EQ(result.mismatch_line,
            std::string("(") + Def() + ") Highest State #(4503)");
  EXPECT_TRUE(result.missing_moves.empty());
  EXPECT_EQ(result.display_name, "Kai");

  // var(10) is the character's, so !var1! is 11; "walk" finds action 20.
  EXPECT_EQ(chars_.Read("kai2/Kai_EX_tag/tag_system.cns"),
            "\r\n[Statedef 4502]\r\nanim = 20\r\nvar(11) = 1\r\nedited\r\n"
            "\r\n");
  // The patch's "statedef 2" text goes right below the [Statedef -2] header, ahead of the
  // character's own var(10) line. With no [Statedef -3] to go under, "statedef 3" is added at the
  // end with a header of its own. Placeholders are filled in behind a `;` as well: "; !walk!"
  // becomes "; 20".
  EXPECT_EQ(chars_.Read("kai2/Kai_EX_tag/kai.cns"),
            "[Statedef 4500]\r\ntype = S\r\n\r\n"
            "[Statedef 4501]\r\ntype = S\r\n\r\n"
            "[Statedef -2]\r\n\r\n\r\nvar(11) = 0 ; 20\r\n\r\nvar(10) = 1\r\n"
            "\r\n[Statedef -3]\r\n\r\nvalue = 4503\r\n"
            "\r\n");
  // One command name leaves room for the patch's, so the AI line is on.
  EXPECT_EQ(chars_.Read("kai2/Kai_EX_tag/kai.cmd"),
            "[Command]\r\nname = \"x\"\r\ncommand = x\r\n\r\n"
            "\r\n[Statedef -1]\r\nvar(11) = 1\r\n\r\n"
            "\r\n[State -1, x]\r\ntype = ChangeState\r\n");
  // Values that now name a copy are rewritten and lose the blanks around `=`; the animation file
  // is not copied, so its line stays as written. st9 adds the patch's system file as one more
  // states file.
  EXPECT_EQ(chars_.Read("kai2/Kai EX_tag.def"),
            "[Info]\r\n"
            "name = \"Kai\"\r\n"
            "displayname = \"Kai\"\r\n"
            "author = Tomo\r\n"
            "\r\n"
            "[Files]\r\n"
            "cmd=Kai_EX_tag/kai.cmd\r\n"
            "cns=Kai_EX_tag/kai.cns\r\n"
            "st=Kai_EX_tag/kai.cns\r\n"
            "anim = kai.air\r\n"
            "st9=Kai_EX_tag/tag_system.cns\r\n"
            "\r\n");
  // Nothing else was written.
  auto count = [](const std::string& folder) {
    int files = 0;
    // directory_iterator does not go into subfolders, so the tag folder counts as one entry of the
    // character folder.
    for (const auto& entry : stdfs::directory_iterator(folder)) {
      (void)entry;
      ++files;
    }
    return files;
  };
  EXPECT_EQ(count(chars_.Path("kai2/Kai_EX_tag")), 3);
  EXPECT_EQ(count(Folder()), 6);  // four own files, the tag definition and
                                  // the tag folder
}

TEST_F(PatchCharacterTest, NeverWritesTheCharactersOwnFiles) {
  const std::string own =
      chars_.Read("kai2/kai.cns") + chars_.Read("kai2/kai.cmd") +
      chars_.Read("kai2/kai.air") + chars_.Read("kai2/Kai EX.def");
  testing::FaultyFileSystem fs;
  ASSERT_EQ(Patch(fs).outcome.kind, OutcomeKind::kPatched);
  for (const std::string& path : fs.written_paths()) {
    // Allows the tag definition itself and files directly in the tag folder; a file in a subfolder
    // of it would fail too, as parent_path() must match exactly.
    EXPECT_TRUE(path == chars_.Path("kai2/Kai EX_tag.def") ||
                stdfs::path(path).parent_path() ==
                    stdfs::path(chars_.Path("kai2/Kai_EX_tag")))
        << path;
  }
  EXPECT_EQ(chars_.Read("kai2/kai.cns") + chars_.Read("kai2/kai.cmd") +
                chars_.Read("kai2/kai.air") + chars_.Read("kai2/Kai EX.def"),
            own);
}

TEST_F(PatchCharacterTest, ReadsEachFileOnce) {
  LoadedPatch patch = Load();
  testing::FaultyFileSystem fs;
  ASSERT_EQ(PatchCharacter(fs, patch, Folder(), Def()).outcome.kind,
            OutcomeKind::kPatched);
  for (const char* file :
       {"kai2/Kai EX.def", "kai2/kai.cns", "kai2/kai.cmd", "kai2/kai.air"}) {
    EXPECT_EQ(fs.ReadsOf(chars_.Path(file)), 1) << file;
  }
  // The total covers what the loop does not ask about: a read of a fifth file would raise it.
  EXPECT_EQ(fs.calls().read_file, 4);
}

// The indexes a folder's definitions share give what indexing afresh gives,
// and are made once for a file while its bytes stay the same.
TEST_F(PatchCharacterTest, SharedIndexesGiveWhatFreshOnesGive) {
  ASSERT_EQ(Patch().outcome.kind, OutcomeKind::kPatched);
  const std::string fresh = Snapshot();
  LoadedPatch patch = Load();
  SharedIndexes indexes;
  for (int again = 0; again < 2; ++again) {
    ASSERT_EQ(
        PatchCharacter(FileSystem::Default(), patch, Folder(), Def(), &indexes)
            .outcome.kind,
        OutcomeKind::kPatched);
    EXPECT_EQ(Snapshot(), fresh);
  }
  // Bytes read apart but alike count as the same bytes.
  auto bytes = [](const char* text) {
    return std::make_shared<const std::string>(text);
  };
  const ActionIndex* first =
      &indexes.Actions("a.air", bytes("[Begin Action 1]"));
  EXPECT_EQ(&indexes.Actions("a.air", bytes("[Begin Action 1]")), first);
  // The same path with other bytes is indexed anew.
  EXPECT_TRUE(
      ActionExists(indexes.Actions("a.air", bytes("[Begin Action 2]")), 2));
  EXPECT_FALSE(
      ActionExists(indexes.Actions("a.air", bytes("[Begin Action 2]")), 1));
}

// The second run finds the first run's output beside the character. Reading the patched copies in
// place of the character's own files would show here: var(11) would count as used, and the patch's
// sections would go in a second time.
TEST_F(PatchCharacterTest, PatchingTwiceGivesWhatPatchingOnceGives) {
  ASSERT_EQ(Patch().outcome.kind, OutcomeKind::kPatched);
  const std::string once = Snapshot();
  ASSERT_EQ(Patch().outcome.kind, OutcomeKind::kPatched);
  EXPECT_EQ(Snapshot(), once);
}

TEST_F(PatchCharacterTest, SkipsACharacterWithoutItsFilesAndTouchesNothing) {
  struct Case {
    const char* name;
    const char* files;        // the [Files] section
    const char* empty_file;   // written with zero bytes, or null
    const char* reason_part;  // the reason names this
  };
  const Case cases[] = {
      {"no states value", "cmd = kai.cmd\r\nanim = kai.air\r\n", nullptr,
       "names no states file (st in [Files])"},
      {"missing states file",
       "st = gone.cns\r\ncmd = kai.cmd\r\nanim = kai.air\r\n", nullptr,
       "gone.cns: the states file is missing or empty"},
      {"missing command file",
       "st = kai.cns\r\ncmd = gone.cmd\r\nanim = kai.air\r\n", nullptr,
       "gone.cmd: the command file is missing or empty"},
      {"empty animation file",
       "st = kai.cns\r\ncmd = kai.cmd\r\nanim = empty.air\r\n", "empty.air",
       "empty.air: the animation file is missing or empty"},
      // Short names that would put the copy on the tag folder or above it.
      {"states value ..", "st = ..\r\ncmd = kai.cmd\r\nanim = kai.air\r\n",
       nullptr, "the states file is a folder, not a file"},
      {"states value .", "st = .\r\ncmd = kai.cmd\r\nanim = kai.air\r\n",
       nullptr, "the states file is a folder, not a file"},
      // A value that ends in a separator names a folder, though a file of
      // that name is there.
      {"animation value ending in /",
       "st = kai.cns\r\ncmd = kai.cmd\r\nanim = kai.air/\r\n", nullptr,
       "kai2/kai.air/: the animation file is missing or empty"},
      {"command value ending in \\",
       "st = kai.cns\r\ncmd = KAI.CMD\\\r\nanim = kai.air\r\n", nullptr,
       "kai2/KAI.CMD/: the command file is missing or empty"},
      // The tag code is CNS; an engine refuses it in a script file.
      {"states in script",
       "st = kai.zss\r\ncmd = kai.cmd\r\nanim = kai.air\r\n", nullptr,
       "kai.zss: the states file is written in ZSS"},
      {"states in script, other letter case",
       "st = \"Kai.ZSS\" ;states\r\ncmd = kai.cmd\r\nanim = kai.air\r\n",
       nullptr, "kai.zss: the states file is written in ZSS"},
      // The tag system file needs a states key of its own.
      {"every states key taken",
       "st = kai.cns\r\ncmd = kai.cmd\r\nanim = kai.air\r\nst0 = a.st\r\n"
       "st1 = a.st\r\nst2 = a.st\r\nst3 = a.st\r\nst4 = a.st\r\n"
       "st5 = a.st\r\nst6 = a.st\r\nst7 = a.st\r\nst8 = a.st\r\n"
       "st9 = ai.st\r\n",
       nullptr, "Kai EX.def: every states key st0 to st9 is taken"},
  };
  chars_.Write("kai2/kai.zss", "[StateDef 0;]\r\ntype: S;\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chars_.Write("kai2/Kai EX.def", std::string("[Info]\r\nname = Kai\r\n"
                                                "[Files]\r\n") +
                                        c.files);
    if (c.empty_file) chars_.Write(std::string("kai2/") + c.empty_file, "");
    const std::string before = Snapshot();
    CharacterPatchResult result = Patch();
    EXPECT_EQ(result.outcome.kind, OutcomeKind::kSkipped);
    const std::string reason = testing::Slashed(result.outcome.reason);
#ifdef _WIN32
    // Windows matches the names itself, so the path keeps the definition's
    // spelling: it names the same file.
    EXPECT_TRUE(ContainsIgnoreCase(reason, c.reason_part)) << reason;
#else
    EXPECT_NE(reason.find(c.reason_part), std::string::npos) << reason;
#endif
    EXPECT_EQ(result.tag_def_entry, "");
    EXPECT_EQ(Snapshot(), before);
  }
}

// A character's last states file often holds its AI; the tag system file
// goes under a free key, and the patched character is still recognised as
// Zendri's when patched again or un-patched.
TEST_F(PatchCharacterTest, KeepsTheCharactersOwnLastStatesFile) {
  WriteKai(std::string(kKaiDef) + "st9 = ai.cns ; AI\r\nst8 = \r\n");
  chars_.Write("kai2/ai.cns", "[Statedef 4600]\r\ntype = S\r\n");
  ASSERT_EQ(Patch().outcome.kind, OutcomeKind::kPatched);
  IniFile tag(chars_.Read("kai2/Kai EX_tag.def"));
  EXPECT_EQ(tag.Value("files", "st9"), "ai.cns ; AI");
  EXPECT_EQ(tag.Value("files", "st8"), "Kai_EX_tag/tag_system.cns");
  const std::string once = Snapshot();
  CharacterPatchResult again = Patch();
  EXPECT_EQ(again.outcome.kind, OutcomeKind::kPatched) << again.outcome.reason;
  EXPECT_EQ(Snapshot(), once);
}

TEST_F(PatchCharacterTest, AnAbsoluteValueIsTakenAsItStands) {
  const std::string states = home_.Path("abs/System.cns");
  WriteKai("[Info]\r\nname = Kai\r\n[Files]\r\ncmd = kai.cmd\r\nst = " +
           states + "\r\nanim = kai.air\r\n");
  CharacterPatchResult result = Patch();
  EXPECT_EQ(result.outcome.kind, OutcomeKind::kSkipped);
  EXPECT_EQ(result.outcome.reason,
            states + ": the states file is missing or empty");

  // With the file in place and the definition unchanged, the same character is patched, and the
  // copy goes into the tag folder under the last part of the file's path.
  home_.Write("abs/System.cns", kKaiStates);
  result = Patch();
  ASSERT_EQ(result.outcome.kind, OutcomeKind::kPatched)
      << result.outcome.reason;
  EXPECT_NE(chars_.Read("kai2/Kai_EX_tag/System.cns").find("[Statedef 4501]"),
            std::string::npos);
}

// cns is not needed for patching, in contrast to st, whose absence skips the character.
TEST_F(PatchCharacterTest, MissingCnsFileDoesNotStopPatching) {
  WriteKai(
      "[Info]\r\nname = Kai\r\n[Files]\r\ncmd = kai.cmd\r\ncns = gone.cns\r\n"
      "st = kai.cns\r\nanim = kai.air\r\n");
  EXPECT_EQ(Patch().outcome.kind, OutcomeKind::kPatched);
  // cns differs from st, so the tag definition keeps the character's own.
  EXPECT_NE(chars_.Read("kai2/Kai EX_tag.def").find("cns = gone.cns"),
            std::string::npos);
}

TEST_F(PatchCharacterTest, RefusesCharactersItCannotPatchSafely) {
  struct Case {
    const char* name;
    const char* files;
    const char* reason_part;
  };
  // Both files are there so that the cases naming them cannot be taken for a missing states file.
  chars_.Write("kai2/tag_system.cns", "[Statedef -2]\r\n");
  chars_.Write("kai2/Kai_EX_tag/kai.st", "[Statedef -2]\r\n");
  // Copies drop their folders, so names can clash: kai.cmd as both states and commands would need
  // two copies called Kai_EX_tag/kai.cmd, and a states file called tag_system.cns takes the name
  // of the patch's own output.
  const Case cases[] = {
      {"one file as states and commands",
       "st = kai.cmd\r\ncmd = kai.cmd\r\nanim = kai.air\r\n",
       "give two files of the tag folder the same name"},
      {"states named like the tag system file",
       "st = tag_system.cns\r\ncmd = kai.cmd\r\nanim = kai.air\r\n",
       "give two files of the tag folder the same name"},
      // The character keeps its own states in a folder of the tag folder's
      // name: the copy would overwrite them.
      {"own file in the tag folder",
       "st = Kai_EX_tag/kai.st\r\ncmd = kai.cmd\r\nanim = kai.air\r\n",
       "is one of the character's own files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chars_.Write("kai2/Kai EX.def", std::string("[Info]\r\nname = Kai\r\n"
                                                "[Files]\r\n") +
                                        c.files);
    const std::string before = Snapshot();
    CharacterPatchResult result = Patch();
    EXPECT_EQ(result.outcome.kind, OutcomeKind::kFailed);
    EXPECT_NE(result.outcome.reason.find(c.reason_part), std::string::npos)
        << result.outcome.reason;
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(PatchCharacterTest, RefusesATagFolderThatIsALink) {
  testing::TempDir elsewhere;
  if (!testing::MakeSymlink(elsewhere.path(), chars_.Path("kai2/Kai_EX_tag"),
                            /*to_folder=*/true)) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  const std::string before = Snapshot();
  CharacterPatchResult result = Patch();
  EXPECT_EQ(result.outcome.kind, OutcomeKind::kFailed);
  EXPECT_NE(result.outcome.reason.find("symbolic link"), std::string::npos)
      << result.outcome.reason;
  EXPECT_EQ(Snapshot(), before);
  // Writing through the link would leave files in `elsewhere`, so that folder is checked as well;
  // an empty folder has the empty snapshot.
  EXPECT_EQ(testing::SnapshotTree(elsewhere.path()), "");
}

TEST_F(PatchCharacterTest, NeverReplacesATagDefinitionOfTheUsersOwn) {
  // A definition of the user's own that only shares the name, one that
  // loads another tag folder's system file, and one written by an older
  // patch with `\` and other letter case: only the last is replaced.
  struct Case {
    const char* name;
    const char* text;
    bool replaced;
  };
  // The st9 value decides: it must name tag_system.cns in this character's tag folder.
  // "kai_ex_TAG\Tag_System.cns" counts as Kai_EX_tag/tag_system.cns once quotes, separator, letter
  // case and the trailing `;` are put aside, and the section and key names may differ in case too.
  const Case cases[] = {
      {"hand-made", "[Info]\r\nname = my own tag team\r\n", false},
      {"another tag folder", "[Files]\r\nst9 = Other_tag/tag_system.cns\r\n",
       false},
      {"older patch", "[files]\r\nST9 = \"kai_ex_TAG\\Tag_System.cns\" ;\r\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chars_.Write("kai2/Kai EX_tag.def", c.text);
    const std::string before = Snapshot();
    CharacterPatchResult result = Patch();
    if (c.replaced) {
      EXPECT_EQ(result.outcome.kind, OutcomeKind::kPatched)
          << result.outcome.reason;
      EXPECT_NE(chars_.Read("kai2/Kai EX_tag.def"), c.text);
      continue;
    }
    EXPECT_EQ(result.outcome.kind, OutcomeKind::kFailed);
    EXPECT_NE(result.outcome.reason.find(chars_.Path("kai2/Kai EX_tag.def") +
                                         ": is not a tag definition"),
              std::string::npos)
        << result.outcome.reason;
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(PatchCharacterTest, NeverReplacesALinkWhereTheTagDefinitionGoes) {
  // Even a link to a real tag definition: replacing it would cut the link
  // the user made, writing through it would change a file elsewhere.
  ASSERT_EQ(Patch().outcome.kind, OutcomeKind::kPatched);
  testing::TempDir elsewhere;
  // The definition from a real run is moved out of the folder and linked back, so its content
  // would pass as a tag definition and the link is what leads to the refusal.
  elsewhere.Write("kept.def", chars_.Read("kai2/Kai EX_tag.def"));
  stdfs::remove(chars_.Path("kai2/Kai EX_tag.def"));
  if (!testing::MakeSymlink(elsewhere.Path("kept.def"),
                            chars_.Path("kai2/Kai EX_tag.def"))) {
    GTEST_SKIP() << "this system makes no symbolic links";
  }
  const std::string before = Snapshot();
  const std::string target = elsewhere.Read("kept.def");
  CharacterPatchResult result = Patch();
  EXPECT_EQ(result.outcome.kind, OutcomeKind::kFailed);
  EXPECT_NE(result.outcome.reason.find(chars_.Path("kai2/Kai EX_tag.def") +
                                       ": is a link"),
            std::string::npos)
      << result.outcome.reason;
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(elsewhere.Read("kept.def"), target);
}

TEST_F(PatchCharacterTest,
       CommandFileOutsideTheFolderIsReadButNothingIsWrittenThere) {
  // The stale-output rule would have deleted <tag folder>/../x.cmd, which
  // is the character's own x.cmd.
  chars_.Write("x.cmd", kKaiCommands);
  // A second x.cmd inside the character folder, with other content, shows that the file one level
  // up is the one meant and that this one is left alone.
  chars_.Write("kai2/x.cmd", "own file");
  chars_.Write("kai2/Kai EX.def",
               "[Info]\r\nname = Kai\r\n[Files]\r\ncmd = ../x.cmd\r\n"
               "st = kai.cns\r\nanim = kai.air\r\n");
  const std::string outside = chars_.Read("x.cmd");
  CharacterPatchResult result = Patch();
  ASSERT_EQ(result.outcome.kind, OutcomeKind::kPatched)
      << result.outcome.reason;
  EXPECT_EQ(chars_.Read("x.cmd"), outside);
  EXPECT_EQ(chars_.Read("kai2/x.cmd"), "own file");
  EXPECT_TRUE(chars_.Exists("kai2/Kai_EX_tag/x.cmd"));
  EXPECT_NE(chars_.Read("kai2/Kai EX_tag.def").find("cmd=Kai_EX_tag/x.cmd"),
            std::string::npos);
  // Counts one level above the character folder, where a copy or tag folder put beside the
  // character would show.
  int in_chars = 0;
  for (const auto& entry : stdfs::directory_iterator(chars_.path())) {
    (void)entry;
    ++in_chars;
  }
  EXPECT_EQ(in_chars, 2);  // kai2 and x.cmd
}

TEST_F(PatchCharacterTest, SubfoldersAndLetterCaseOfNamedFiles) {
  // Made on Windows: the definition's names need not match the case on
  // disk, and the states may live in a subfolder.
  chars_.Write("kai2/States/Kai.st", kKaiStates);
  chars_.Write("kai2/Kai EX.def",
               "[Info]\r\nname = Kai\r\n[Files]\r\ncmd = data/KAI.CMD\r\n"
               "st = states\\kai.st\r\nanim = Kai.Air\r\n");
  chars_.Write("kai2/data/kai.cmd", kKaiCommands);
  ASSERT_EQ(Patch().outcome.kind, OutcomeKind::kPatched);
  // The copies take the last part of the name as the definition spells it: data/KAI.CMD gives
  // KAI.CMD though the disk has kai.cmd, and states\kai.st gives kai.st though the disk has
  // Kai.st.
  EXPECT_TRUE(chars_.Exists("kai2/Kai_EX_tag/KAI.CMD"));
  EXPECT_TRUE(chars_.Exists("kai2/Kai_EX_tag/kai.st"));
  const std::string def = chars_.Read("kai2/Kai EX_tag.def");
  EXPECT_NE(def.find("cmd=Kai_EX_tag/KAI.CMD"), std::string::npos) << def;
  EXPECT_NE(def.find("st=Kai_EX_tag/kai.st"), std::string::npos) << def;
}

TEST_F(PatchCharacterTest, WarnsWhenTheCommandFileHasNoStatedefMinusOne) {
  chars_.Write("kai2/kai.cmd",
               "[Command]\r\nname = \"x\"\r\n;[Statedef -1]\r\n");
  CharacterPatchResult result = Patch();
  ASSERT_EQ(result.outcome.kind, OutcomeKind::kPatched);
  // A header behind a `;` does not count as one. The outcome is still kPatched, so a reason can
  // come with success and is then a warning.
  EXPECT_EQ(result.outcome.reason,
            chars_.Path("kai2/kai.cmd") +
                ": has no [Statedef -1] header, so the patched character has "
                "no tag commands");
}

TEST_F(PatchCharacterTest, AnEntryLackingAValueFailsTheCharacterOnly) {
  // "run" is in no animation of the character, and its default is missing.
  std::string patch = kTinyPatch;
  // The entry and the placeholder in the states section are renamed together. The counts are the
  // lengths of the texts replaced: 8 for "1 = walk" and 13 for "anim = !walk!".
  patch.replace(patch.find("1 = walk"), 8, "1 = run");
  patch.replace(patch.find("anim = !walk!"), 13, "anim = !run!");
  home_.Write("tiny.ini", patch);
  const std::string before = Snapshot();
  CharacterPatchResult result = Patch();
  EXPECT_EQ(result.outcome.kind, OutcomeKind::kFailed);
  EXPECT_NE(result.outcome.reason.find("[animation]"), std::string::npos)
      << result.outcome.reason;
  EXPECT_NE(result.outcome.reason.find("1default"), std::string::npos)
      << result.outcome.reason;
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(PatchCharacterTest, ABrokenCharacterSectionFailsTheCharacter) {
  std::string patch = kTinyPatch;
  // An edit is written as the text to find, a `|` and its replacement; without the bar the entry
  // cannot be split. 17 is the length of "1 = EDITME|edited".
  patch.replace(patch.find("1 = EDITME|edited"), 17, "1 = no bar here");
  home_.Write("tiny.ini", patch);
  CharacterPatchResult result = Patch();
  EXPECT_EQ(result.outcome.kind, OutcomeKind::kFailed);
  EXPECT_NE(result.outcome.reason.find("Kai:Kai:Tomo::Kai:Kai:Tomo::"),
            std::string::npos)
      << result.outcome.reason;
  EXPECT_FALSE(chars_.Exists("kai2/Kai_EX_tag"));
}

TEST_F(PatchCharacterTest, NoFreeVariableLeftFailsTheCharacter) {
  std::string states = kKaiStates;
  // var(0) to var(99) all stand in the character's states, and the patch asks for one variable, so
  // none is left to give.
  for (int n = 0; n < 100; ++n) states += "var(" + std::to_string(n) + ")\r\n";
  chars_.Write("kai2/kai.cns", states);
  CharacterPatchResult result = Patch();
  EXPECT_EQ(result.outcome.kind, OutcomeKind::kFailed);
  EXPECT_NE(result.outcome.reason.find(Def()), std::string::npos);
  EXPECT_FALSE(chars_.Exists("kai2/Kai_EX_tag"));
}

// Each of the four writes failing in turn: the character is reported
// failed, no tag definition points at missing files, and the folder is as
// it was.
TEST_F(PatchCharacterTest, AFailedWriteLeavesTheFolderAsItWas) {
  const std::string before = Snapshot();
  // The four writes are the three files of the tag folder and the tag definition. A new
  // FaultyFileSystem in each round starts the count again.
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE("write " + std::to_string(n));
    testing::FaultyFileSystem fs;
    fs.FailNthWrite(n);
    CharacterPatchResult result = Patch(fs);
    EXPECT_EQ(result.outcome.kind, OutcomeKind::kFailed);
    EXPECT_NE(result.outcome.reason.find("injected failure"), std::string::npos)
        << result.outcome.reason;
    EXPECT_EQ(result.tag_def_entry, "");
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(PatchCharacterTest, AFailedRepatchLeavesNoTagDefinitionWithoutItsFiles) {
  ASSERT_EQ(Patch().outcome.kind, OutcomeKind::kPatched);
  const std::string own = chars_.Read("kai2/kai.cns") +
                          chars_.Read("kai2/kai.cmd") +
                          chars_.Read("kai2/Kai EX.def");
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE("write " + std::to_string(n));
    // Patched in full again each round, since the failed run before may have taken files or the
    // tag definition away.
    ASSERT_EQ(Patch().outcome.kind, OutcomeKind::kPatched);
    testing::FaultyFileSystem fs;
    fs.FailNthWrite(n);
    EXPECT_EQ(Patch(fs).outcome.kind, OutcomeKind::kFailed);
    // The tag definition may be gone after a failed run; what must not happen is one that names
    // files no longer there. Here the folder need not be as it was before the run, in contrast to
    // a failed first patch.
    if (chars_.Exists("kai2/Kai EX_tag.def")) {
      for (const char* file : {"tag_system.cns", "kai.cns", "kai.cmd"}) {
        EXPECT_TRUE(chars_.Exists(std::string("kai2/Kai_EX_tag/") + file))
            << file;
      }
    }
    EXPECT_EQ(chars_.Read("kai2/kai.cns") + chars_.Read("kai2/kai.cmd") +
                  chars_.Read("kai2/Kai EX.def"),
              own);
  }
}

TEST_F(PatchCharacterTest, ExampleCharactersWithCrLfAndLfLineEnds) {
  testing::TempDir dir;
  // Works on a copy, since patching writes next to the definitions and the examples belong to the
  // source tree.
  stdfs::copy(testing::SourceDir() + "/examples/chars", dir.path(),
              stdfs::copy_options::recursive);
  Result<LoadedPatch> patch =
      LoadPatch(FileSystem::Default(),
                testing::SourceDir() + "/examples/patches/zendri_tag.ini");
  ASSERT_OK(patch);
  struct Case {
    const char* def;
    const char* tag_def_entry;
    std::vector<std::string> missing;
  };
  const Case cases[] = {
      {"ember/ember.def", "ember/ember_tag.def", {}},
      {"Rook/Rook.def", "Rook/Rook_tag.def", {}},
      {"moss/moss.def", "moss/moss_tag.def", {"Assist", "Hyper"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.def);
    const std::string def = dir.Path(c.def);
    CharacterPatchResult result =
        PatchCharacter(FileSystem::Default(), *patch,
                       stdfs::path(def).parent_path().string(), def);
    ASSERT_EQ(result.outcome.kind, OutcomeKind::kPatched)
        << result.outcome.reason;
    EXPECT_EQ(result.tag_def_entry, c.tag_def_entry);
    // Missing moves do not stop the patching: moss lists two and is still kPatched.
    EXPECT_EQ(result.missing_moves, c.missing);
  }
  // Rook keeps his states in a subfolder with LF line ends; the copy keeps
  // his bytes and adds the tag code after his header.
  EXPECT_NE(dir.Read("Rook/Rook_tag/Rook.st").find("[Statedef -2]\r\n\r\n"),
            std::string::npos);
  // Every placeholder of the patch got its number.
  for (const char* file :
       {"Rook/Rook_tag/tag_system.cns", "Rook/Rook_tag/Rook.st",
        "Rook/Rook_tag/rook.cmd", "moss/moss_tag/tag_system.cns"}) {
    const std::string text = dir.Read(file);
    // "!StateNum" and "!var" are given without their number and closing `!`, so they catch the
    // numbered placeholders of each kind.
    for (const char* placeholder :
         {"!StateNum", "!var", "!assist!", "!stand!", "!walk!", "!jump!",
          "!back!", "!lightpunch!", "!hype1!"}) {
      EXPECT_EQ(text.find(placeholder), std::string::npos)
          << file << " " << placeholder;
    }
  }
}

}  // namespace
}  // namespace zendri
