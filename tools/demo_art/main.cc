// zendri-demo-art: draws the sprites, sounds and palettes of the demo
// characters and writes them beside each definition given, replacing the
// files of the same names.
//   zendri-demo-art examples/chars/ember/ember.def ...
#include <iostream>
#include <map>
#include <string>

#include "foundation/file_system.h"
#include "foundation/paths.h"
#include "tools/demo_art/demo_art.h"

// Returns 2 when no definition is given, 1 if anything failed and 0 otherwise. A failure does not
// stop the run: the remaining definitions are still handled.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: zendri-demo-art DEFFILE...\n"
                 "Writes the sprite, sound and palette files that each "
                 "character definition names\n(sprite, sound, pal1..pal12 in "
                 "[Files]) beside it, drawn from its animation\nand states "
                 "files.\n";
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string def_path = argv[i];
    zendri::Result<std::map<std::string, std::string>> files =
        zendri::demo_art::MakeCharacterArt(def_path);
    // The art is complete in memory before the first write, so a definition that fails here leaves
    // its character's files untouched.
    if (!files.ok()) {
      std::cerr << files.status().message() << '\n';
      status = 1;
      continue;
    }
    const std::string folder = zendri::FolderOfPath(def_path);
    for (const auto& [name, bytes] : *files) {
      // Joined the same way as the input names, so outputs land relative to the definition's
      // folder.
      const std::string path = zendri::JoinCharacterPath(folder, name);
      const zendri::Status wrote =
          zendri::FileSystem::Default().WriteFileAtomic(path, bytes);
      if (!wrote.ok()) {
        std::cerr << wrote.message() << '\n';
        status = 1;
        // Only this file is given up; the character's other files are still written.
        continue;
      }
      std::cout << path << " (" << bytes.size() << " bytes)\n";
    }
  }
  return status;
}
