// zendri-demo-art: draws the sprites, sounds and palettes of the demo
// characters and writes them beside each definition given, replacing the
// files of the same names.
//   zendri-demo-art examples/chars/ember/ember.def ...
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "tools/demo_art/demo_art.h"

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
    if (!files.ok()) {
      std::cerr << files.status().message() << '\n';
      status = 1;
      continue;
    }
    const size_t slash = def_path.find_last_of("/\\");
    const std::string folder =
        slash == std::string::npos ? "." : def_path.substr(0, slash);
    for (const auto& [name, bytes] : *files) {
      const std::string path = folder + "/" + name;
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      out.close();
      if (!out) {
        std::cerr << path << ": could not be written\n";
        status = 1;
        continue;
      }
      std::cout << path << " (" << bytes.size() << " bytes)\n";
    }
  }
  return status;
}
