#include "foundation/forwarding_file_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/faulty_file_system.h"
#include "support/recording_file_system.h"

namespace zendri {
namespace {

using testing::EveryFileSystemCall;
using testing::ForwardedCall;
using testing::RecordingFileSystem;

// Every call made to `wrapper` reaches `recording` as the same call, once,
// and its answer comes back unchanged.
void ExpectEveryCallForwarded(FileSystem& wrapper,
                              RecordingFileSystem& recording) {
  for (const ForwardedCall& call : EveryFileSystemCall()) {
    SCOPED_TRACE(call.recorded);
    recording.Clear();
    EXPECT_EQ(call.call(wrapper), call.answer);
    EXPECT_EQ(recording.calls(), std::vector<std::string>{call.recorded});
  }
}

TEST(ForwardingFileSystemTest, EveryCallReachesTheWrappedSystemUnchanged) {
  RecordingFileSystem recording;
  ForwardingFileSystem forwarding(recording);
  ExpectEveryCallForwarded(forwarding, recording);
}

// The fault injector passes on every call it has no fault for.
TEST(ForwardingFileSystemTest, TheFaultInjectorPassesEveryCallOn) {
  RecordingFileSystem recording;
  testing::FaultyFileSystem faulty(recording);
  ExpectEveryCallForwarded(faulty, recording);
}

TEST(ForwardingFileSystemTest, ThreadSafetyIsTheWrappersOwnToClaim) {
  // The real disk is thread-safe; a wrapper over it is not, unless it says.
  ForwardingFileSystem forwarding(FileSystem::Default());
  EXPECT_TRUE(FileSystem::Default().ThreadSafe());
  EXPECT_FALSE(forwarding.ThreadSafe());
}

}  // namespace
}  // namespace zendri
