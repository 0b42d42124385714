// Captures without a GPU: the headless capture size, read-back rows and
// PNG files.

#include "app/renderer/capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/asset.h"
#include "app/tests/support/fixtures.h"

namespace fs = std::filesystem;
using namespace mirt::app;
using namespace mirt::app::renderer;

TEST(CaptureSize, ParsesWidthTimesHeight) {
    struct Case {
        std::optional<std::string_view> value;
        CaptureSize size;
    };
    const Case cases[] = {
        {std::nullopt, {960, 600}},
        {"1920", {960, 600}},  // no "x"
        {"-5x100", {960, 600}},
        {" 1280 x 720 ", {1280, 720}},
        {"+800x600", {800, 600}},
        {"320x200", {320, 200}},
        {"10x10", {64, 64}},
        {"100000x20", {8192, 64}},
        {"12x34x56", {960, 600}},  // "34x56" is no number
        {"x600", {960, 600}},
        {"800x", {960, 600}},
        {"800X600", {960, 600}},  // only a lower-case x separates
        {"4294967296x100", {960, 600}},  // beyond 32 bits
        {"1e3x100", {960, 600}},
        {"++8x100", {960, 600}},
        {"0x0", {64, 64}},
        {"\t640\u00a0x\u2003480\n", {640, 480}},  // Unicode white space is trimmed
        {"", {960, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? std::string(*c.value) : "(unset)");
        EXPECT_EQ(parse_capture_size(c.value), c.size);
    }
}

TEST(CaptureSize, ReadsTheEnvironment) {
    ::setenv("MIRT_CAPTURE_SIZE", "320x200", 1);
    EXPECT_EQ(capture_size_from_env(), (CaptureSize{320, 200}));
    ::setenv("MIRT_CAPTURE_SIZE", "\xff\xfe", 1);  // not UTF-8: unset
    EXPECT_EQ(capture_size_from_env(), (CaptureSize{960, 600}));
    ::unsetenv("MIRT_CAPTURE_SIZE");
    EXPECT_EQ(capture_size_from_env(), (CaptureSize{960, 600}));
}

TEST(CaptureRows, PitchAndUnpacking) {
    EXPECT_EQ(shot_row_pitch(1000), 4096u);
    EXPECT_EQ(shot_row_pitch(960), 3840u);  // already a multiple of 256
    EXPECT_EQ(shot_row_pitch(1), 256u);

    // Two rows of two pixels in a 256-byte pitch; padding bytes are 0xEE.
    std::vector<std::uint8_t> mapped(512, 0xEE);
    const std::uint8_t row0[] = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::uint8_t row1[] = {9, 10, 11, 0, 13, 14, 15, 128};
    std::copy(std::begin(row0), std::end(row0), mapped.begin());
    std::copy(std::begin(row1), std::end(row1), mapped.begin() + 256);

    const std::vector<std::uint8_t> rgba =
        unpack_shot_rows(mapped, 2, 2, 256, WGPUTextureFormat_RGBA8UnormSrgb);
    const std::vector<std::uint8_t> want_rgba = {1, 2, 3, 255, 5, 6, 7, 255,
                                                 9, 10, 11, 255, 13, 14, 15, 255};
    EXPECT_EQ(rgba, want_rgba);

    // BGRA targets come back in the same RGBA order.
    for (WGPUTextureFormat f : {WGPUTextureFormat_BGRA8Unorm, WGPUTextureFormat_BGRA8UnormSrgb}) {
        const std::vector<std::uint8_t> swapped = unpack_shot_rows(mapped, 2, 2, 256, f);
        const std::vector<std::uint8_t> want = {3, 2, 1, 255, 7, 6, 5, 255,
                                                11, 10, 9, 255, 15, 14, 13, 255};
        EXPECT_EQ(swapped, want);
    }
}

TEST(CapturePng, RoundTripsThroughTheDecoder) {
    const mirt::test::TempDir dir("mirt-capture-png");
    const fs::path path = dir.path() / "shot.png";
    constexpr std::uint32_t W = 5, H = 3;
    std::vector<std::uint8_t> pixels(W * H * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    // An existing longer file is replaced.
    { std::ofstream(path, std::ios::binary) << std::string(100000, 'x'); }
    const fs::perms new_file = fs::status(path).permissions();
    const auto written = write_rgba_png(path, W, H, pixels);
    ASSERT_TRUE(written.ok()) << written.error();
    // Readable as any new file is, not private like a temporary one.
    EXPECT_EQ(fs::status(path).permissions(), new_file);

    const std::vector<std::uint8_t> bytes = mirt::test::read_bytes(path);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_LT(bytes.size(), 100000u);
    EXPECT_EQ(bytes[0], 0x89);
    EXPECT_EQ(bytes[1], 'P');
    EXPECT_EQ(bytes[25], 6);  // colour type RGBA
    EXPECT_EQ(bytes[24], 8);  // bit depth
    const auto image = decode_image_rgba8(bytes);
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image->width, W);
    EXPECT_EQ(image->height, H);
    EXPECT_EQ(image->pixels, pixels);
}

TEST(CapturePng, FailuresReportTheReasonAndWriteNothing) {
    const mirt::test::TempDir tmp("mirt-capture-fail");
    const fs::path& dir = tmp.path();
    const std::vector<std::uint8_t> pixels(4 * 4 * 4, 7);

    const fs::path missing = dir / "nodir" / "s.png";
    const auto no_folder = write_rgba_png(missing, 4, 4, pixels);
    ASSERT_FALSE(no_folder.ok());
    EXPECT_EQ(no_folder.error(), "No such file or directory (os error 2) at path \"" +
                                     (dir / "nodir").native() + "\"");
    EXPECT_FALSE(fs::exists(missing));

    // What is not a regular file is never replaced: a folder, a device.
    fs::create_directory(dir / "folder.png");
    for (const fs::path target : {dir / "folder.png", fs::path("/dev/null")}) {
        const auto refused = write_rgba_png(target, 4, 4, pixels);
        ASSERT_FALSE(refused.ok()) << target;
        EXPECT_EQ(refused.error(), "not a regular file at path \"" + target.native() + "\"");
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder.png"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    const auto short_pixels = write_rgba_png(dir / "short.png", 4, 5, pixels);
    EXPECT_FALSE(short_pixels.ok());
    EXPECT_FALSE(fs::exists(dir / "short.png"));
}
