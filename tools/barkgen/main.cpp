// mirt_barkgen: writes the six baked bark PNGs into a folder.
//
//   mirt_barkgen <folder>
//
// Files "bark-0.png" … "bark-5.png"; the same bytes on every run.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <stb_image_write.h>

#include "tools/barkgen/bark.h"

namespace bg = mirt::tools::barkgen;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirt_barkgen <folder>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "mirt_barkgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    for (std::uint32_t i = 0; i < bg::BARK_COUNT; ++i) {
        const std::vector<std::uint8_t> pixels = bg::paint_bark(i);
        const std::filesystem::path file = dir / ("bark-" + std::to_string(i) + ".png");
        const int size = static_cast<int>(bg::BARK_SIZE);
        if (stbi_write_png(file.c_str(), size, size, 4, pixels.data(), size * 4) == 0) {
            std::fprintf(stderr, "mirt_barkgen: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
