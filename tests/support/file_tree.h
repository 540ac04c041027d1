// Every name below a folder with what it is, read without following links
// and without opening anything but regular files (a FIFO or a device is
// recorded, never opened), for tests that compare a whole tree before and
// after a run over hostile characters.
#ifndef ZENDRI_TESTS_SUPPORT_FILE_TREE_H_
#define ZENDRI_TESTS_SUPPORT_FILE_TREE_H_

#include <map>
#include <string>
#include <string_view>

namespace zendri::testing {

struct TreeNode {
  // 'f' regular file, 'd' folder, 'l' symbolic link, 'p' FIFO, '?' other.
  char kind = '?';
  std::string bytes;  // a file's bytes, a link's target
  bool operator==(const TreeNode&) const = default;
};

// Path below the root ('/'-separated) -> node.
using FileTree = std::map<std::string, TreeNode>;

FileTree SnapshotFileTree(const std::string& root);

// The paths added, removed or changed from `before` to `after`, each with
// a mark (+, -, ~), on one line; "" when the trees are equal.
std::string TreeChanges(const FileTree& before, const FileTree& after);

}  // namespace zendri::testing

#endif  // ZENDRI_TESTS_SUPPORT_FILE_TREE_H_
