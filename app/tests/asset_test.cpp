// Tests of the asset reader: folder candidates, reads by asset path with the
// open-world override, image decoding to RGBA8 and the asset thread slot.
#include "app/asset.h"

#include <gtest/gtest.h>

#include <stb_image_write.h>
#include <webp/encode.h>
#include <webp/types.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

#include "app/storage.h"
#include "app/tests/support/fixtures.h"
#include "core/base/log.h"
#include "core/tests/support/child_process.h"
#include "desktop/data_dir.h"

namespace {

namespace fs = std::filesystem;
using mirt::app::RgbaImage;
using mirt::app::decode_image_rgba8;
using Bytes = std::vector<std::uint8_t>;

// [SECTION] Helpers

using mirt::test::EnvScope;
using mirt::test::TempDir;
using mirt::test::write_file;

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

fs::path exe_dir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// A temporary tree to read from, with the working folder at <root>/a/b so
// that both "public/..." and "../public/..." lie inside it. MIRT_ASSETS names
// <root>/env; no slot is open.
class AssetTree : public ::testing::Test {
protected:
    void SetUp() override {
        old_cwd_ = fs::current_path();
        fs::create_directories(tmp_.path() / "a/b");
        fs::current_path(tmp_.path() / "a/b");
        env_.emplace("MIRT_ASSETS", env_dir().c_str());
    }
    void TearDown() override {
        env_.reset();
        fs::current_path(old_cwd_);
    }

    fs::path env_dir() const { return tmp_.path() / "env"; }
    fs::path public_dir() const { return tmp_.path() / "a/b/public/mirt-roda/assets"; }
    fs::path up_public_dir() const { return tmp_.path() / "a/public/mirt-roda/assets"; }

    TempDir tmp_{"mirt-asset"};
    fs::path old_cwd_;
    std::optional<EnvScope> env_;
};

// [SECTION] Asset folder candidates

TEST(AssetCandidates, FolderOrderTable) {
    using mirt::app::detail::asset_root_candidates_for;
    struct Case {
        std::optional<std::string> mirt_assets;
        std::optional<fs::path> exe;
        std::vector<fs::path> expected;
    };
    const Case cases[] = {
        {std::nullopt, fs::path("/opt/game/mirt"),
         {"/opt/game/assets", "/opt/game/../Resources/assets", "public/mirt-roda/assets",
          "../public/mirt-roda/assets"}},
        // Taken as is, even empty, and never checked.
        {"", fs::path("/opt/game/mirt"),
         {"", "/opt/game/assets", "/opt/game/../Resources/assets", "public/mirt-roda/assets",
          "../public/mirt-roda/assets"}},
        {"/no/such/folder", std::nullopt,
         {"/no/such/folder", "public/mirt-roda/assets", "../public/mirt-roda/assets"}},
        // An executable without a parent folder drops its two candidates.
        {std::nullopt, fs::path("/"), {"public/mirt-roda/assets", "../public/mirt-roda/assets"}},
        {std::nullopt, fs::path("/mirt"),
         {"/assets", "/../Resources/assets", "public/mirt-roda/assets", "../public/mirt-roda/assets"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(asset_root_candidates_for(c.mirt_assets, c.exe), c.expected)
            << (c.mirt_assets ? *c.mirt_assets : "<unset>");
    }
}

TEST(AssetCandidates, FromTheEnvironmentAndThisExecutable) {
    const fs::path dir = exe_dir();
    struct Case {
        const char* value;  // nullptr: unset
        std::vector<fs::path> expected;
    };
    const std::vector<fs::path> rest = {dir / "assets", dir / "../Resources/assets",
                                        "public/mirt-roda/assets", "../public/mirt-roda/assets"};
    auto with = [&](fs::path first) {
        std::vector<fs::path> v{std::move(first)};
        v.insert(v.end(), rest.begin(), rest.end());
        return v;
    };
    const Case cases[] = {
        {nullptr, rest},
        {"/srv/mirt", with("/srv/mirt")},
        {"", with("")},
        // A value that is not valid UTF-8 counts as unset.
        {"/srv/\xff", rest},
    };
    for (const Case& c : cases) {
        EnvScope env("MIRT_ASSETS", c.value);
        EXPECT_EQ(mirt::app::asset_root_candidates(), c.expected) << (c.value ? c.value : "<unset>");
    }
}

TEST(AssetCandidates, ReadOrderPutsTheBundleFolderFirst) {
    using mirt::app::detail::read_candidates_for;
    const std::vector<fs::path> expected = {
        "/srv/mirt/x/y.json", "/opt/game/../Resources/assets/x/y.json", "/opt/game/assets/x/y.json",
        "public/mirt-roda/assets/x/y.json", "../public/mirt-roda/assets/x/y.json"};
    EXPECT_EQ(read_candidates_for("x/y.json", "/srv/mirt", fs::path("/opt/game/mirt")), expected);
    const std::vector<fs::path> bare = {"public/mirt-roda/assets/y.json",
                                        "../public/mirt-roda/assets/y.json"};
    EXPECT_EQ(read_candidates_for("y.json", std::nullopt, std::nullopt), bare);
}

TEST(AssetCandidates, FutureKitRedirect) {
    using mirt::app::detail::redirect_asset_path;
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"protos/proto.future-toren.glb", "stadskit-future-v1/protos/proto.future-toren.glb"},
        {"protos/proto.future-", "stadskit-future-v1/protos/proto.future-"},
        {"protos/proto.future", "protos/proto.future"},  // 19 bytes
        {"protos/proto.boom.glb", "protos/proto.boom.glb"},
        {"x/protos/proto.future-a.glb", "x/protos/proto.future-a.glb"},
    };
    for (const Case& c : cases) EXPECT_EQ(redirect_asset_path(c.in), c.out) << c.in;
}

// [SECTION] Reading

TEST_F(AssetTree, FirstReadableCandidateWins) {
    struct Case {
        bool in_env, in_public, in_up_public;
        const char* expected;  // content, or nullptr for "not found"
    };
    const Case cases[] = {
        {true, true, true, "env"},
        {false, true, true, "public"},
        {false, false, true, "up"},
        {true, false, true, "env"},
        {false, false, false, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "data/case-" + std::to_string(n++) + ".json";
        if (c.in_env) write_file(env_dir() / name, "env");
        if (c.in_public) write_file(public_dir() / name, "public");
        if (c.in_up_public) write_file(up_public_dir() / name, "up");
        auto r = mirt::app::asset::read(name);
        if (c.expected != nullptr) {
            ASSERT_TRUE(r.ok()) << name << ": " << r.error();
            EXPECT_EQ(text_of(*r), c.expected) << name;
        } else {
            EXPECT_FALSE(r.ok()) << name;
        }
    }
}

TEST_F(AssetTree, FolderInPlaceOfFileIsSkipped) {
    fs::create_directories(env_dir() / "thing.json");
    write_file(public_dir() / "thing.json", "file");
    auto r = mirt::app::asset::read("thing.json");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(text_of(*r), "file");
}

TEST_F(AssetTree, NotFoundListsEveryPlaceSearched) {
    const fs::path dir = exe_dir();
    const std::string expected = "asset niet gevonden: missing/x.json (gezocht: " +
                                 (env_dir() / "missing/x.json").string() + ", " +
                                 (dir / "../Resources/assets/missing/x.json").string() + ", " +
                                 (dir / "assets/missing/x.json").string() +
                                 ", public/mirt-roda/assets/missing/x.json"
                                 ", ../public/mirt-roda/assets/missing/x.json)";
    auto r = mirt::app::asset::read("missing/x.json");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), expected);
}

TEST_F(AssetTree, FutureKitModelsComeFromTheirOwnFolder) {
    write_file(env_dir() / "stadskit-future-v1/protos/proto.future-hal.glb", "kit");
    write_file(env_dir() / "protos/proto.future-hal.glb", "plain");
    auto r = mirt::app::asset::read("protos/proto.future-hal.glb");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(text_of(*r), "kit");

    // The error names the redirected path.
    auto missing = mirt::app::asset::read("protos/proto.future-nope.glb");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().starts_with(
        "asset niet gevonden: stadskit-future-v1/protos/proto.future-nope.glb (gezocht: " +
        (env_dir() / "stadskit-future-v1/protos/proto.future-nope.glb").string() + ", "))
        << missing.error();
}

// The open slot is the process's one slot, so this runs in a child: the
// assets folder doubles as the template world of the slot it opens.
TEST_F(AssetTree, OpenSlotWorldOverridesBareDataFiles) {
    write_file(env_dir() / "save.json", R"({"cfg":{},"runtime":{}})");
    for (const char* name : {"planet-terrain.bin", "placements.json", "roda.json", "wildlife.json"}) {
        write_file(env_dir() / name, "template");
    }
    const fs::path data = tmp_.path() / "data";
    const auto child = mirt::test::run_child({{"MIRT_DATA_DIR", data.c_str()}}, [&] {
        // Before a slot is open the assets' copy is read.
        write_file(env_dir() / "placements.json", "assets");
        auto closed = mirt::app::asset::read("placements.json");
        EXPECT_TRUE(closed.ok() && text_of(*closed) == "assets");

        const auto opened =
            mirt::app::storage::open_slot(mirt::desktop::data_dir(), "game-1", std::nullopt, true);
        EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error());
        const fs::path world = data / "saves/game-1/world";
        fs::create_directories(world / "folder.json");
        write_file(tmp_.path() / "elsewhere.json", "link target");
        fs::create_symlink(tmp_.path() / "elsewhere.json", world / "linked.json");

        struct Case {
            const char* path;
            bool in_world;
            const char* expected;
        };
        const Case cases[] = {
            {"placements.json", true, "world"},
            {"roda.json", false, "assets"},
            {"planet-terrain.bin", true, "assets"},
            {"cliff-faces.bin", true, "assets"},
            {"mirt.glb", true, "assets"},
            {"folder.json", false, "assets"},  // a folder is not a file
            {"linked.json", false, "assets"},  // nor is a symbolic link
        };
        for (const Case& c : cases) {
            if (c.in_world) {
                write_file(world / c.path, "world");
            } else if (fs::is_regular_file(fs::symlink_status(world / c.path))) {
                fs::remove(world / c.path);
            }
            write_file(env_dir() / c.path, "assets");
            auto r = mirt::app::asset::read(c.path);
            EXPECT_TRUE(r.ok()) << c.path << ": " << (r.ok() ? "" : r.error());
            if (r.ok()) {
                EXPECT_EQ(text_of(*r), c.expected) << c.path;
            }
        }

        // Paths with a folder part are never the world's.
        write_file(world / "x.glb", "world");
        write_file(env_dir() / "protos/x.glb", "assets");
        auto model = mirt::app::asset::read("protos/x.glb");
        EXPECT_TRUE(model.ok() && text_of(*model) == "assets");
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(child.status, 0) << child.err;
}

TEST_F(AssetTree, LogsTheSizeInKiBAndTheFolder) {
    // 1.5 MiB, read from the working folder's public assets.
    write_file(public_dir() / "big.bin", std::string(1536 * 1024, 'x'));
    {
        EnvScope log("MIRT_LOG", "mirt_app::asset=info");
        mirt::log::init();
    }
    ::testing::internal::CaptureStderr();
    auto r = mirt::app::asset::read("big.bin");
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->size(), 1536u * 1024u);
    EXPECT_NE(err.find(" INFO  mirt_app::asset] asset big.bin: 1536 kB uit "
                       "public/mirt-roda/assets/big.bin\n"),
              std::string::npos)
        << err;
}

// [SECTION] Thread slot

TEST(AssetThreadSlot, PerThreadAndCopied) {
    using mirt::app::asset::set_thread_text;
    using mirt::app::asset::thread_text;
    EXPECT_EQ(thread_text(), std::nullopt);

    set_thread_text("wereld");
    auto a = thread_text();
    auto b = thread_text();
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a, b);
    a->append("-veranderd");
    EXPECT_EQ(thread_text(), std::optional<std::string>("wereld"));

    struct Seen {
        std::optional<std::string> first, after_set;
    } seen;
    std::thread t([&] {
        seen.first = thread_text();
        set_thread_text("ander");
        seen.after_set = thread_text();
    });
    t.join();
    EXPECT_EQ(seen.first, std::nullopt);  // a fresh thread starts absent
    EXPECT_EQ(seen.after_set, std::optional<std::string>("ander"));
    EXPECT_EQ(thread_text(), std::optional<std::string>("wereld"));  // untouched by the other thread

    set_thread_text(std::nullopt);
    EXPECT_EQ(thread_text(), std::nullopt);
}

// [SECTION] Image fixtures

void append_to(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

Bytes stb_png(int w, int h, int comp, const Bytes& px) {
    Bytes out;
    EXPECT_NE(stbi_write_png_to_func(append_to, &out, w, h, comp, px.data(), w * comp), 0);
    return out;
}

Bytes stb_jpeg(int w, int h, int comp, const Bytes& px) {
    Bytes out;
    EXPECT_NE(stbi_write_jpg_to_func(append_to, &out, w, h, comp, px.data(), 100), 0);
    return out;
}

// A minimal PNG writer for what stb_image_write cannot make (palettes, 16-bit
// channels): unfiltered rows in one stored zlib block.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void put32(Bytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// `rows`: the raw scanlines, each already led by its filter byte (0).
Bytes hand_png(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t colour_type,
               const Bytes& rows, const Bytes& plte = {}, const Bytes& trns = {}) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    ihdr.insert(ihdr.end(), {depth, colour_type, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    if (!plte.empty()) chunk(out, "PLTE", plte);
    if (!trns.empty()) chunk(out, "tRNS", trns);
    Bytes z = {0x78, 0x01, 0x01};  // zlib header, final stored block
    const auto len = static_cast<std::uint16_t>(rows.size());
    z.insert(z.end(), {static_cast<std::uint8_t>(len), static_cast<std::uint8_t>(len >> 8),
                       static_cast<std::uint8_t>(~len), static_cast<std::uint8_t>(~len >> 8)});
    z.insert(z.end(), rows.begin(), rows.end());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : rows) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

void expect_image(const mirt::core::Result<RgbaImage>& r, std::uint32_t w, std::uint32_t h,
                  const Bytes& rgba, const std::string& what) {
    ASSERT_TRUE(r.ok()) << what << ": " << r.error();
    EXPECT_EQ(r->width, w) << what;
    EXPECT_EQ(r->height, h) << what;
    EXPECT_EQ(r->pixels, rgba) << what;
}

// [SECTION] Decoding

TEST(DecodeImage, EightBitPngOfEveryChannelCount) {
    // 3 × 2 pixels; sources per channel count and the RGBA they must give.
    struct Case {
        int comp;
        Bytes src;
        Bytes rgba;
    };
    const Case cases[] = {
        {1, {0, 50, 255, 7, 128, 200},
         {0, 0, 0, 255, 50, 50, 50, 255, 255, 255, 255, 255,
          7, 7, 7, 255, 128, 128, 128, 255, 200, 200, 200, 255}},
        {2, {10, 0, 20, 128, 30, 255, 40, 1, 50, 254, 60, 77},
         {10, 10, 10, 0, 20, 20, 20, 128, 30, 30, 30, 255,
          40, 40, 40, 1, 50, 50, 50, 254, 60, 60, 60, 77}},
        {3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 250, 251, 252, 9, 99, 199},
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
          1, 2, 3, 255, 250, 251, 252, 255, 9, 99, 199, 255}},
        {4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
    };
    for (const Case& c : cases) {
        expect_image(decode_image_rgba8(stb_png(3, 2, c.comp, c.src)), 3, 2, c.rgba,
                     "channels " + std::to_string(c.comp));
    }
}

TEST(DecodeImage, PalettePngWithTransparency) {
    const Bytes plte = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    const Bytes trns = {0, 128};  // entry 2 keeps 255
    const Bytes rows = {0, 0, 1, 2, 0, 2, 1, 0};
    const Bytes rgba = {255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255,
                        0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0};
    expect_image(decode_image_rgba8(hand_png(3, 2, 8, 3, rows, plte, trns)), 3, 2, rgba, "palette");
}

TEST(DecodeImage, SixteenBitChannelsRoundToNearest) {
    // Values where rounding differs from keeping the high byte or from
    // truncating v / 257.
    struct Level {
        std::uint16_t v;
        std::uint8_t expected;
    };
    const Level levels[] = {{0x0000, 0},   {0x0080, 0},   {0x0081, 1},   {0x00FF, 1},
                            {0x3FC0, 64},  {0x80FF, 128}, {0x8180, 129}, {0xFF00, 254},
                            {0xFFFF, 255}};
    auto be = [](Bytes& out, std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    };
    for (const Level& l : levels) {
        const std::uint8_t e = l.expected;
        struct Case {
            const char* name;
            std::uint8_t colour_type;
            int channels;
            Bytes rgba;  // one pixel
        };
        // Each channel carries the level except where noted.
        const Case cases[] = {
            {"grey16", 0, 1, {e, e, e, 255}},
            {"grey+alpha16", 4, 2, {e, e, e, e}},
            {"rgb16", 2, 3, {e, e, e, 255}},
            {"rgba16", 6, 4, {e, e, e, e}},
        };
        for (const Case& c : cases) {
            Bytes rows = {0};
            for (int k = 0; k < c.channels; ++k) be(rows, l.v);
            expect_image(decode_image_rgba8(hand_png(1, 1, 16, c.colour_type, rows)), 1, 1, c.rgba,
                         std::string(c.name) + " " + std::to_string(l.v));
        }
    }
    // Channels stay apart: a 2 × 1 RGBA16 image with distinct channels.
    Bytes rows = {0};
    for (std::uint16_t v : {0x00FF, 0xFF00, 0x3FC0, 0xFFFF, 0x0081, 0x0080, 0x8180, 0x0000}) be(rows, v);
    expect_image(decode_image_rgba8(hand_png(2, 1, 16, 6, rows)), 2, 1,
                 {1, 254, 64, 255, 1, 0, 129, 0}, "rgba16 mixed");
}

TEST(DecodeImage, JpegApproximately) {
    // Four flat 8 × 8 quadrants, so the blocks hold no edges.
    const int w = 16, h = 16;
    const std::uint8_t colours[4][3] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {128, 128, 128}};
    Bytes src;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto* c = colours[(y / 8) * 2 + x / 8];
            src.insert(src.end(), c, c + 3);
        }
    }
    auto r = decode_image_rgba8(stb_jpeg(w, h, 3, src));
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r->width, 16u);
    ASSERT_EQ(r->height, 16u);
    ASSERT_EQ(r->pixels.size(), 16u * 16u * 4u);
    for (int i = 0; i < w * h; ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(r->pixels[i * 4 + k], src[i * 3 + k], 12) << "pixel " << i << " channel " << k;
        }
        EXPECT_EQ(r->pixels[i * 4 + 3], 255) << "pixel " << i;
    }
}

Bytes lossless_webp(int w, int h, const Bytes& rgba) {
    std::uint8_t* out = nullptr;
    const std::size_t n = WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &out);
    EXPECT_GT(n, 0u);
    Bytes b(out, out + n);
    WebPFree(out);
    return b;
}

TEST(DecodeImage, LosslessWebPExactly) {
    const Bytes rgba = {255, 0, 0, 255,   0, 255, 0, 128,  0, 0, 255, 1,   17, 34, 51, 68,
                        250, 251, 252, 253, 9, 8, 7, 6,    1, 2, 3, 255,   90, 91, 92, 93,
                        0, 0, 0, 255,     255, 255, 255, 255, 128, 64, 32, 16, 5, 5, 5, 200};
    expect_image(decode_image_rgba8(lossless_webp(4, 3, rgba)), 4, 3, rgba, "webp");
}

TEST(DecodeImage, CorruptOrUnknownGivesAnErrorText) {
    const Bytes png = stb_png(3, 2, 3, Bytes(18, 77));
    const Bytes webp = lossless_webp(2, 2, Bytes(16, 99));
    auto cut = [](const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); };
    Bytes noise;
    std::uint32_t s = 12345;
    for (int i = 0; i < 256; ++i) {
        s = s * 1664525u + 1013904223u;
        noise.push_back(static_cast<std::uint8_t>(s >> 24));
    }
    Bytes png_sig_then_noise(png.begin(), png.begin() + 8);
    png_sig_then_noise.insert(png_sig_then_noise.end(), noise.begin(), noise.end());

    struct Case {
        const char* name;
        Bytes bytes;
        const char* prefix;  // the error text starts with it
    };
    const Case cases[] = {
        {"empty", {}, "unknown image format"},
        {"noise", noise, "unknown image format"},
        {"png signature only", cut(png, 8), "png: "},
        {"png cut in the header", cut(png, 20), "png: "},
        {"png cut in the pixel data", cut(png, png.size() - 20), "png: "},
        {"png signature then noise", png_sig_then_noise, "png: "},
        {"jpeg marker then nothing", {0xFF, 0xD8, 0xFF}, "jpeg: "},
        {"webp header only", cut(webp, 12), "webp: "},
        {"webp cut", cut(webp, webp.size() - 4), "webp: "},
    };
    for (const Case& c : cases) {
        auto r = decode_image_rgba8(c.bytes);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_TRUE(r.error().starts_with(c.prefix)) << c.name << ": " << r.error();
        // A decoder's error carries its reason after the format.
        if (std::string_view(c.prefix).ends_with(": ")) {
            EXPECT_GT(r.error().size(), std::string_view(c.prefix).size()) << c.name;
        }
    }
}

}  // namespace
