// palomire-bench-files DIR: writes the animations the throughput benchmark
// needs beside the project's samples: large.flc (320x400, noise in every
// frame), scene.flc (320x200, 122 frames, for the GIF), vga640.flc and
// largest.flc (640x480 and 2048x2048, for --any-size), and stand-ins demo.fli
// and tall.flc for when samples/ is empty.
#include <cstdio>
#include <string>

#include "bench_scenes.h"
#include "flic_chunks.h"

int main(int argc, char** argv) {
  using namespace palomire::bench;
  if (argc != 2) {
    std::fprintf(stderr, "usage: palomire-bench-files DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const struct {
    const char* name;
    std::vector<uint8_t> (*make)();
  } files[] = {{"large.flc", &LargeNoisyFlc}, {"scene.flc", &SceneFlc},
               {"demo.fli", &DemoLikeFli},    {"tall.flc", &TallLikeFlc},
               {"vga640.flc", &Vga640Flc},    {"largest.flc", &LargestFlc}};
  for (const auto& f : files) {
    const std::string path = dir + "/" + f.name;
    if (!WriteWholeFile(path, f.make())) {
      std::fprintf(stderr, "palomire-bench-files: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
