// zendri-cli for the tests of runs that meet: the same program over a file
// layer that, when ZENDRI_HOLD_DIR names a folder, stops before its
// ZENDRI_HOLD_AT-th change of the disk (a write, a delete, a new or removed
// folder; 1 when unset), makes the file "held" in that folder and waits
// until the file "release" appears there. A test can so hold a run in the
// middle, start another one, or send it a signal, and then let it go on.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "cli/app.h"
#include "foundation/file_system.h"
#include "foundation/paths.h"
#include "support/killing_file_system.h"

namespace zendri {
namespace {

class HoldingFileSystem : public testing::ChangeWatchingFileSystem {
 public:
  HoldingFileSystem(std::string hold_dir, int hold_at)
      : hold_dir_(std::move(hold_dir)), hold_at_(hold_at) {}

 protected:
  void BeforeChange(const std::string& /*path*/,
                    const std::string_view* /*data*/) override {
    if (hold_dir_.empty() || ++changes_ != hold_at_) return;
    FileSystem& disk = FileSystem::Default();
    (void)disk.WriteFileAtomic(JoinPath(hold_dir_, "held"), "held");
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (disk.Stat(JoinPath(hold_dir_, "release")).kind ==
               FileKind::kMissing &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  std::string hold_dir_;
  int hold_at_;
  int changes_ = 0;
};

}  // namespace
}  // namespace zendri

int main(int argc, char** argv) {
  const char* dir = std::getenv("ZENDRI_HOLD_DIR");
  const char* at = std::getenv("ZENDRI_HOLD_AT");
  zendri::HoldingFileSystem fs(dir != nullptr ? dir : "",
                               at != nullptr ? std::atoi(at) : 1);
  zendri::Terminals terminals;
  return zendri::RunCli(argc, argv, std::cout, std::cerr, std::cin, fs,
                        terminals);
}
