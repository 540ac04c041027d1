// zendri-cli: the command line over the same core as the window.
#include <iostream>

#include "cli/app.h"
#include "cli/standard_streams.h"
#include "foundation/file_system.h"

#ifdef _WIN32
#include <io.h>
#define ZENDRI_ISATTY _isatty
#else
#include <unistd.h>
#define ZENDRI_ISATTY isatty
#endif

// The terminal tests come after PrepareStandardStreams, so they see the descriptors as the run
// will use them. RunCli's status is not returned directly: FinishStandardStreams turns 0 into a
// failure when output was lost.
int main(int argc, char** argv) {
  zendri::PrepareStandardStreams();
  zendri::Terminals terminals;
  terminals.stdin_is_terminal = ZENDRI_ISATTY(0) != 0;
  terminals.stderr_is_terminal = ZENDRI_ISATTY(2) != 0;
  const int status = zendri::RunCli(argc, argv, std::cout, std::cerr, std::cin,
                                    zendri::FileSystem::Default(), terminals);
  return zendri::FinishStandardStreams(status, std::cout, std::cerr);
}
