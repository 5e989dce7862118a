// palomire-render-icon: the application icon as RGBA PNGs in an icon theme's
// layout, DIR/NxN/apps/palomire.png for every size N given.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/icon_art.h"
#include "png/png_io.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "Usage: palomire-render-icon DIR SIZE [SIZE ...]\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "palomire-render-icon: %s: not a size from 16 to 1024\n", argv[i]);
      return 2;
    }
    const std::string side = std::to_string(size);
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / (side + "x" + side) / "apps";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    std::string why;
    if (error || !palomire::WriteRgbaPng((dir / "palomire.png").string(), size, size,
                                         palomire::RenderIcon(size).data(), &why)) {
      std::fprintf(stderr, "palomire-render-icon: %s\n",
                   error ? (dir.string() + ": " + error.message()).c_str() : why.c_str());
      return 1;
    }
  }
  return 0;
}
