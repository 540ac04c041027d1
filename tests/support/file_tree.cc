/*
 * Records a folder tree as a map from relative path to kind and content, and lists the differences
 * between two such maps. A test takes one snapshot before the code under test runs and one after,
 * then expects TreeChanges to return the text for the changes it allows.
 */
#include "support/file_tree.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace zendri::testing {

namespace fs = std::filesystem;

FileTree SnapshotFileTree(const std::string& root) {
  FileTree tree;
  std::error_code error;
  // The iterator does not follow links to folders unless asked to.
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const fs::path& path = it->path();
    // Lexically: fs::relative would resolve links and file a link under
    // the name of what it leads to.
    const std::string relative = path.lexically_relative(root).generic_string();
    TreeNode node;
    // symlink_status describes the link itself, so a link to a folder is recorded as 'l' and not
    // as 'd'.
    const fs::file_status status = fs::symlink_status(path, error);
    if (fs::is_symlink(status)) {
      node.kind = 'l';
      node.bytes = fs::read_symlink(path, error).string();
    } else if (fs::is_directory(status)) {
      node.kind = 'd';
    } else if (fs::is_regular_file(status)) {
      node.kind = 'f';
      std::ifstream in(path, std::ios::binary);
      node.bytes.resize(static_cast<size_t>(fs::file_size(path, error)));
      in.read(node.bytes.data(),
              static_cast<std::streamsize>(node.bytes.size()));
      // Cut to what was really read, so a short read leaves no zero bytes at the end that the file
      // does not hold.
      node.bytes.resize(static_cast<size_t>(in.gcount()));
    } else if (fs::is_fifo(status)) {
      node.kind = 'p';
    }
    // A node that matched no branch, such as a socket, keeps the kind '?' and no bytes.
    tree[relative] = std::move(node);
  }
  return tree;
}

std::string TreeChanges(const FileTree& before, const FileTree& after) {
  std::string text;
  for (const auto& [path, node] : after) {
    auto it = before.find(path);
    if (it == before.end()) {
      text += " +" + path;
    } else if (!(it->second == node)) {
      // Kind and bytes both count, so a file replaced by a link of the same name is a change.
      text += " ~" + path;
    }
  }
  // Removals come after all additions and changes: from {a, b} to {a changed, c} the text is " ~a
  // +c -b".
  for (const auto& [path, node] : before) {
    if (after.count(path) == 0) text += " -" + path;
  }
  return text;
}

}  // namespace zendri::testing
