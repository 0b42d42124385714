// mirt_worldgen: writes the template world into a folder.
//
//   mirt_worldgen <folder> [--seed N]
//
// Files: "save.json", "planet-terrain.bin", "placements.json", "roda.json",
// "wildlife.json". The same seed always gives the same bytes.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include "tools/worldgen/worldgen.h"

namespace {

namespace fs = std::filesystem;
namespace wg = mirt::tools::worldgen;

bool write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (!f) {
        std::fprintf(stderr, "mirt_worldgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: mirt_worldgen <folder> [--seed N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) return usage();
    const fs::path dir = argv[1];
    std::uint64_t seed = wg::DEFAULT_SEED;
    if (argc == 4) {
        if (std::string_view(argv[2]) != "--seed") return usage();
        const std::string_view text = argv[3];
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, seed);
        if (ec != std::errc() || ptr != end) return usage();
    }

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "mirt_worldgen: cannot create %s: %s\n", dir.c_str(),
                     ec.message().c_str());
        return 1;
    }

    const mirt::core::Planet planet = wg::make_planet(seed);
    const std::vector<std::uint8_t> terrain = wg::terrain_file(planet);
    const bool ok =
        write_file(dir / "save.json", wg::save_json()) &&
        write_file(dir / "planet-terrain.bin",
                   std::string_view(reinterpret_cast<const char*>(terrain.data()), terrain.size())) &&
        write_file(dir / "placements.json", wg::placements_json(planet, seed)) &&
        write_file(dir / "roda.json", wg::roda_json()) &&
        write_file(dir / "wildlife.json", wg::wildlife_json(planet));
    return ok ? 0 : 1;
}
