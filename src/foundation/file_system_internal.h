// What file_system.cc asks of the system about the writers of temporary
// files: one implementation per platform, beside the file system itself.
#ifndef ZENDRI_FOUNDATION_FILE_SYSTEM_INTERNAL_H_
#define ZENDRI_FOUNDATION_FILE_SYSTEM_INTERNAL_H_

#include <cstdint>
#include <string>

namespace zendri::internal {

// Marks the temporary file `path` as being written by this process, from
// before it is made until it is renamed into place or removed, so that a
// clean-up in this process (another thread) never takes it for a leftover.
class TemporaryFileInUse {
 public:
  explicit TemporaryFileInUse(const std::string& path);
  ~TemporaryFileInUse();
  TemporaryFileInUse(const TemporaryFileInUse&) = delete;
  TemporaryFileInUse& operator=(const TemporaryFileInUse&) = delete;

 private:
  std::string name_;
};

// True when this process is writing the temporary file named `name`.
bool TemporaryFileIsInUse(const std::string& name);

// True when the process `pid` (another than this one) may still be writing
// the temporary file at `path`: it runs and, where the system tells when a
// process started, it started before the file was last changed (a process
// id is handed out again once its process has ended). When in doubt, true.
bool OtherProcessMayWrite(uint64_t pid, const std::string& path);

}  // namespace zendri::internal

#endif  // ZENDRI_FOUNDATION_FILE_SYSTEM_INTERNAL_H_
