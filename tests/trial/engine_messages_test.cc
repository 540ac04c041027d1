/*
 * Feeds sample engine output to ClassifyEngineLine a line at a time, and to SortEngineMessages as
 * one whole log. The first test settles which of four kinds a line gets, the second which lines
 * are kept as errors or warnings, and in what form and order.
 */
#include "trial/engine_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zendri {
namespace {

TEST(EngineMessagesTest, SortsEachKindOfLine) {
  using Kind = EngineLineKind;
  struct Case {
    const char* line;
    Kind kind;
  };
  // Some lines carry the signs of two kinds, and the table settles which wins: "WARNING: Failed to
  // compile" is an error, and the sound layer's "failed: Connection refused" is harmless. A file
  // and line number such as `kfm.cmd:12:` is an error even with no text after it.
  const Case cases[] = {
      {"2026/12/26 Using OpenGL 3.3", Kind::kOrdinary},
      {"New char loaded: kfm.def", Kind::kOrdinary},
      {"", Kind::kOrdinary},
      // A machine without a sound server or card.
      {"ALSA lib pcm.c:2666:(snd_pcm_open) Unknown PCM default",
       Kind::kHarmless},
      {"Cannot connect to server socket err = No such file or directory",
       Kind::kHarmless},
      {"Cannot connect to server request channel", Kind::kHarmless},
      {"jack server is not running or cannot be started", Kind::kHarmless},
      {"JackShmReadWritePtr::~JackShmReadWritePtr - Init not done for -1",
       Kind::kHarmless},
      {"pa_context_connect() failed: Connection refused", Kind::kHarmless},
      {"  WARNING: stand-in engine  ", Kind::kWarning},
      {"sprite not found: 9000,1", Kind::kWarning},
      // A file that does not compile, a crash.
      {"chars/x/x.cns:263: Nothing assigned", Kind::kError},
      {"chars/kfm/kfm_tag/kfm.cmd:12:", Kind::kError},
      {"panic: kfm.zss:2540: Invalid data: ;", Kind::kError},
      {"Error loading chars/x/x.def", Kind::kError},
      {"WARNING: Failed to compile new char states: kfm.def", Kind::kError},
      {"runtime error: index out of range [3] with length 3", Kind::kError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyEngineLine(c.line), c.kind) << c.line;
  }
}

TEST(EngineMessagesTest, QuotesErrorsAndWarningsTrimmedInOrder) {
  // Ordinary and harmless lines reach neither list, so these five give two errors and one warning.
  // The blanks around the warning and the `\r` of Windows line ends must not be quoted.
  const EngineMessages messages = SortEngineMessages(
      "2026/12/26 Using OpenGL 3.3\n"
      "ALSA lib pcm.c:2666:(snd_pcm_open) Unknown PCM default\n"
      "  WARNING: sprite 9000,1 not found  \n"
      "chars/x/x.cns:263: Nothing assigned\r\n"
      "panic: kfm.zss:2540: Invalid data: ;\r\n");
  EXPECT_EQ(messages.errors,
            (std::vector<std::string>{"chars/x/x.cns:263: Nothing assigned",
                                      "panic: kfm.zss:2540: Invalid data: ;"}));
  EXPECT_EQ(messages.warnings,
            (std::vector<std::string>{"WARNING: sprite 9000,1 not found"}));
}

}  // namespace
}  // namespace zendri
