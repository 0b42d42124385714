// Writes the player model "mirt.glb" into the given folder.
//
//   mirt_mirtgen <out-dir>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/mirtgen/player_model.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "gebruik: mirt_mirtgen <map>\n");
        return 2;
    }
    const std::filesystem::path out = std::filesystem::path(argv[1]) / "mirt.glb";
    std::filesystem::create_directories(out.parent_path());
    const std::vector<std::uint8_t> bytes = mirt::tools::glb::write_glb(mirt::tools::mirtgen::player_model_document());
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "%s: schrijven mislukt\n", out.c_str());
        return 1;
    }
    return 0;
}
