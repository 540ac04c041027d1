/*
 * Checks how the four code blocks are cut out of a patch file. Each block lies between a start and
 * an end marker, and the last of each in the text counts. CutCodeBlocks takes either a text with a
 * name for its messages or a file system with a path; it returns all four blocks or one error that
 * names what is wrong. CodeBlockProblems gives the same findings as a list. The tables vary only
 * the Cns part and append kOtherBlocks, so any difference comes from that part.
 */
#include "patches/code_blocks.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_file_system.h"
#include "support/test_support.h"

namespace zendri {
namespace {

// The three blocks besides Cns, each holding its own name.
constexpr char kOtherBlocks[] =
    "(/start cmd statedef)\r\nCMD\r\n(/end cmd statedef)\r\n"
    "(/start statedef 2)\r\nTWO\r\n(/end statedef 2)\r\n"
    "(/start statedef 3)\r\nTHREE\r\n(/end statedef 3)\r\n";

TEST(CutCodeBlocksTest, CutsEachBlockBetweenItsLastMarkers) {
  struct Case {
    const char* name;
    std::string cns_part;
    std::string expected_cns;
  };
  // Everything between the markers is kept, including the line ends next to them, so markers on
  // lines of their own give "\r\nabc\r\n". With two pairs only "second" is returned. For the same
  // reason, markers quoted in an info text do no harm as long as the real ones follow later.
  const Case cases[] = {
      {"lines of their own", "(/start cns)\r\nabc\r\n(/end cns)\r\n",
       "\r\nabc\r\n"},
      {"adjacent markers", "(/start cns)(/end cns)", ""},
      {"markers inside lines", "x(/start cns)abc(/end cns)y", "abc"},
      {"two pairs",
       "(/start cns)first(/end cns)\r\n(/start cns)second(/end cns)", "second"},
      {"markers quoted in an info text",
       "info = blocks go between (/start cns) and (/end cns)\r\n"
       "(/start cns)code(/end cns)",
       "code"},
      {"capitals are no markers",
       "(/start cns)a(/START CNS)b(/END CNS)c(/end cns)",
       "a(/START CNS)b(/END CNS)c"},
      {"bytes unchanged", "(/start cns)\xEF\xBB\xBF\r\x01\n\t(/end cns)",
       "\xEF\xBB\xBF\r\x01\n\t"},
  };
  for (const Case& c : cases) {
    Result<PatchCodeBlocks> blocks =
        CutCodeBlocks(c.cns_part + "\r\n" + kOtherBlocks, "p.ini");
    ASSERT_OK(blocks);
    EXPECT_EQ(blocks->cns, c.expected_cns) << c.name;
    // The other three must come out the same in every case, whatever stands in the Cns part.
    EXPECT_EQ(blocks->cmd_statedef, "\r\nCMD\r\n") << c.name;
    EXPECT_EQ(blocks->statedef2, "\r\nTWO\r\n") << c.name;
    EXPECT_EQ(blocks->statedef3, "\r\nTHREE\r\n") << c.name;
  }
}

TEST(CutCodeBlocksTest, RefusesMissingAndMisplacedMarkers) {
  struct Case {
    const char* name;
    std::string cns_part;
    const char* message;
  };
  // The name passed in begins the message, and several problems are joined with "; ".
  const Case cases[] = {
      {"no start", "abc(/end cns)", "p.ini: no start marker (/start cns)"},
      {"no end", "(/start cns)abc", "p.ini: no end marker (/end cns)"},
      {"only capitals", "(/START CNS)abc(/END CNS)",
       "p.ini: no start marker (/start cns); no end marker (/end cns)"},
      {"end before start", "(/end cns)abc(/start cns)",
       "p.ini: end marker (/end cns) stands before start marker (/start cns)"},
      // The markers are searched independently: the last start stands after
      // the last end even though a complete pair comes first.
      {"a stray start after a pair", "(/start cns)a(/end cns)b(/start cns)",
       "p.ini: end marker (/end cns) stands before start marker (/start cns)"},
  };
  for (const Case& c : cases) {
    const std::string text = c.cns_part + "\r\n" + kOtherBlocks;
    Result<PatchCodeBlocks> blocks = CutCodeBlocks(text, "p.ini");
    // Has to stop the test here, since the lines below read the error of a failed result.
    ASSERT_FALSE(blocks.ok()) << c.name;
    EXPECT_TRUE(blocks.status().IsMalformed());
    EXPECT_EQ(blocks.status().message(), c.message) << c.name;
  }
}

TEST(CutCodeBlocksTest, NamesEveryProblemOfEveryBlock) {
  // Problems come in the fixed order of the blocks, start marker before end marker. Three blocks
  // lack both markers, which makes six entries, and the last has both in the wrong order, which
  // makes one more.
  EXPECT_EQ(CodeBlockProblems("(/end statedef 3)(/start statedef 3)"),
            (std::vector<std::string>{
                "no start marker (/start cns)", "no end marker (/end cns)",
                "no start marker (/start cmd statedef)",
                "no end marker (/end cmd statedef)",
                "no start marker (/start statedef 2)",
                "no end marker (/end statedef 2)",
                "end marker (/end statedef 3) stands before start marker "
                "(/start statedef 3)"}));
  // The Cns markers have nothing between them, and an empty block is not a problem.
  EXPECT_TRUE(
      CodeBlockProblems(std::string("(/start cns)(/end cns)") + kOtherBlocks)
          .empty());
}

TEST(CutCodeBlocksTest, ReadsTheFileThroughTheFileLayer) {
  // Files are held in memory, so nothing on the disk is read.
  testing::MemoryFileSystem fs;
  fs.Add("/pf", "tag.ini",
         std::string("[patch info]\r\n(/start cns)\r\nx\r\n(/end cns)\r\n") +
             kOtherBlocks);
  Result<PatchCodeBlocks> blocks = CutCodeBlocks(fs, "/pf/tag.ini");
  ASSERT_OK(blocks);
  EXPECT_EQ(blocks->cns, "\r\nx\r\n");

  Result<PatchCodeBlocks> missing = CutCodeBlocks(fs, "/pf/gone.ini");
  ASSERT_FALSE(missing.ok());
  // The error from reading passes through as NotFound, distinct from the Malformed of a file that
  // was read but lacks its markers.
  EXPECT_TRUE(missing.status().IsNotFound());

  fs.Add("/pf", "empty.ini", "");
  // An empty file can be read, so it fails only for its missing markers.
  Result<PatchCodeBlocks> empty = CutCodeBlocks(fs, "/pf/empty.ini");
  ASSERT_FALSE(empty.ok());
  EXPECT_TRUE(empty.status().IsMalformed());
}

}  // namespace
}  // namespace zendri
