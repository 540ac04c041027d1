/*
 * Runs the two text edits that put a patch's state blocks into a character's files, and the switch
 * for AI lines, on small inputs with the whole result spelled out. The inserting edit keeps the
 * headers and adds blocks below them, while the command edit swaps the header for its block line
 * by line. Expected texts are compared byte for byte, so line ends, blanks and the byte order mark
 * count as much as the words.
 */
#include "engine/special_states.h"

#include <gtest/gtest.h>

#include <string>

namespace zendri {
namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

struct InsertCase {
  const char* name;
  std::string states;
  std::string copy;
};

// The last header in any letter case decides: if a semicolon stands directly before it, or there
// is none, a fresh header goes to the end of the text. Otherwise its exact spelling picks which
// copies get the block. An empty file shows the joints: CR LF, header, CR LF and block for -2, the
// same for -3, then one closing CR LF.
TEST(InsertSpecialStatesTest, PutsTheBlocksUnderTheCharactersHeaders) {
  const InsertCase cases[] = {
      {"no headers: both appended", "[Statedef 0]\r\ntype = S",
       "[Statedef 0]\r\ntype = S\r\n[Statedef -2]\r\ncode2\r\n[Statedef -3]\r\n"
       "code3\r\n"},
      {"empty file", "",
       "\r\n[Statedef -2]\r\ncode2\r\n[Statedef -3]\r\ncode3\r\n"},
      {"both headers", "[Statedef -2]\r\nx\r\n[Statedef -3]\r\ny\r\n",
       "[Statedef -2]\r\n\r\ncode2\r\nx\r\n[Statedef "
       "-3]\r\n\r\ncode3\r\ny\r\n\r\n"},
      {"header at the first byte, letter case kept", "[StateDef -3]\r\nz",
       "[StateDef -3]\r\n\r\ncode3\r\nz\r\n[Statedef -2]\r\ncode2\r\n"},
      {"last header commented out: a fresh one is appended",
       "[Statedef -2]\r\nx\r\n;[Statedef -2]\r\n[Statedef -3]\r\ny",
       "[Statedef -2]\r\nx\r\n;[Statedef -2]\r\n[Statedef -3]\r\n\r\ncode3\r\ny"
       "\r\n[Statedef -2]\r\ncode2\r\n"},
      {"a blank after the semicolon keeps the header live",
       "; [Statedef -2]\r\n[Statedef -3]",
       "; [Statedef -2]\r\n\r\ncode2\r\n[Statedef -3]\r\n\r\ncode3\r\n"},
      {"every exact copy of the header gets the block",
       ";[Statedef -2] old\r\n[Statedef -2]\r\n[Statedef -3]",
       ";[Statedef -2]\r\n\r\ncode2 old\r\n[Statedef -2]\r\n\r\ncode2\r\n"
       "[Statedef -3]\r\n\r\ncode3\r\n"},
      {"copies in another letter case do not",
       "[STATEDEF -2]\r\n[Statedef -2]\r\n[Statedef -3]",
       "[STATEDEF -2]\r\n[Statedef -2]\r\n\r\ncode2\r\n[Statedef "
       "-3]\r\n\r\ncode3"
       "\r\n"},
      {"LF line ends are kept, new breaks are CR LF",
       "[Statedef -2]\nx\n[Statedef -3]\ny\n",
       "[Statedef -2]\r\n\r\ncode2\nx\n[Statedef -3]\r\n\r\ncode3\ny\n\r\n"},
      {"byte order mark kept", std::string(kBom) + "[Statedef -2]\r\n",
       std::string(kBom) +
           "[Statedef -2]\r\n\r\ncode2\r\n\r\n[Statedef -3]\r\ncode3\r\n"},
  };
  for (const InsertCase& c : cases) {
    // The blocks carry no line end of their own, so each new break in the result comes from the
    // function.
    EXPECT_EQ(InsertSpecialStates(c.states, "code2", "code3"), c.copy)
        << c.name;
  }
}

struct CopyCase {
  const char* name;
  std::string command;
  std::string copy;
  // False also when a header is present but the last one on its line is commented out.
  bool replaced;
};

// The command text is rebuilt line by line and each line is closed with CR LF, so a last line
// without a line end gains one, while an empty file has no lines and stays empty.
TEST(MakeCommandCopyTest, PutsTheBlockInPlaceOfTheHeader) {
  const CopyCase cases[] = {
      {"remark after the header stays",
       "[Command]\r\nname = \"x\"\r\n[Statedef -1] ;ai\r\n[State -1]\r\n",
       "[Command]\r\nname = \"x\"\r\nBLOCK ;ai\r\n[State -1]\r\n", true},
      {"commented header copied unchanged", ";[Statedef -1]\r\n[State -1]\r\n",
       ";[Statedef -1]\r\n[State -1]\r\n", false},
      {"no header at all", "[Command]\r\nname = \"x\"",
       "[Command]\r\nname = \"x\"\r\n", false},
      {"text before and after on the line", "abc[statedef -1]def\r\n",
       "abcBLOCKdef\r\n", true},
      {"letter case of the file", "[STATEDEF -1]\r\n", "BLOCK\r\n", true},
      {"two headers on one line", "[Statedef -1][Statedef -1]\r\n",
       "BLOCKBLOCK\r\n", true},
      {"the last header on the line decides", "[Statedef -1];[Statedef -1]\r\n",
       "[Statedef -1];[Statedef -1]\r\n", false},
      {"LF and lone CR line ends become CR LF", "a\nb\r[Statedef -1]\nc",
       "a\r\nb\r\nBLOCK\r\nc\r\n", true},
      {"empty lines are kept", "a\r\n\r\n\n[Statedef -1]\r\n",
       "a\r\n\r\n\r\nBLOCK\r\n", true},
      {"byte order mark kept", std::string(kBom) + "[Statedef -1]\r\nx",
       std::string(kBom) + "BLOCK\r\nx\r\n", true},
      {"empty file", "", "", false},
  };
  for (const CopyCase& c : cases) {
    CommandCopy copy = MakeCommandCopy(c.command, "BLOCK");
    EXPECT_EQ(copy.text, c.copy) << c.name;
    EXPECT_EQ(copy.header_replaced, c.replaced) << c.name;
  }
}

// A block may hold the header it replaces. Searching the result again would expand it a second
// time. The final two breaks are the block's own and the one that closes the replaced line.
TEST(MakeCommandCopyTest, BlockIsNotSearchedAgain) {
  CommandCopy copy =
      MakeCommandCopy("[Statedef -1]\r\n", "[Statedef -1]\r\nx\r\n");
  EXPECT_EQ(copy.text, "[Statedef -1]\r\nx\r\n\r\n");
}

// Switching on removes the marker in front of a line and leaves an ordinary remark such as ;x
// alone. Both flags must be true; with either one false the block comes back unchanged.
TEST(ApplyAiChoiceTest, SwitchesAiLinesOnOnlyForCompatibleCharacters) {
  const std::string block =
      ";-REPLACEAI-[State -1, AI]\r\n;-REPLACEAI-type = ChangeState\r\n;x";
  const std::string on = "[State -1, AI]\r\ntype = ChangeState\r\n;x";
  EXPECT_EQ(ApplyAiChoice(block, /*ai_check=*/true, /*compatible=*/true), on);
  EXPECT_EQ(ApplyAiChoice(block, true, false), block);
  EXPECT_EQ(ApplyAiChoice(block, false, true), block);
  EXPECT_EQ(ApplyAiChoice(block, false, false), block);
}

}  // namespace
}  // namespace zendri
