// The asset reader: folder candidates, reads by relative asset path, image
// decoding to RGBA8 and the per-thread asset slot.
//
// Sections: [SECTION] Candidates, [SECTION] Reading, [SECTION] Image decoding,
// [SECTION] Thread slot.
#include "app/asset.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stb_image.h>
#include <webp/decode.h>

#include "app/storage.h"
#include "core/base/env.h"
#include "core/base/log.h"
#include "core/base/panic.h"
#include "desktop/atomic_write.h"

namespace mirt::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::asset";

constexpr std::string_view FUTURE_PREFIX = "protos/proto.future-";
constexpr std::string_view FUTURE_FOLDER = "stadskit-future-v1/";

// The running executable's path; nothing when the link cannot be read.
std::optional<fs::path> executable_path() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    return exe;
}

// The executable's folder, when it has one ("/" itself has none).
std::optional<fs::path> executable_dir(const std::optional<fs::path>& exe) {
    if (!exe || !exe->has_parent_path() || *exe == exe->root_path()) return std::nullopt;
    return exe->parent_path();
}

}  // namespace

// [SECTION] Candidates

namespace detail {

std::vector<fs::path> asset_root_candidates_for(const std::optional<std::string>& mirt_assets,
                                                const std::optional<fs::path>& exe) {
    std::vector<fs::path> out;
    if (mirt_assets) out.emplace_back(*mirt_assets);
    if (const auto dir = executable_dir(exe)) {
        out.push_back(*dir / "assets");
        out.push_back(*dir / "../Resources/assets");
    }
    out.emplace_back("public/mirt-roda/assets");
    out.emplace_back("../public/mirt-roda/assets");
    return out;
}

// The reader's own order puts the bundle layout before "assets".
std::vector<fs::path> read_candidates_for(std::string_view path,
                                          const std::optional<std::string>& mirt_assets,
                                          const std::optional<fs::path>& exe) {
    const fs::path rel(path);
    std::vector<fs::path> out;
    if (mirt_assets) out.push_back(fs::path(*mirt_assets) / rel);
    if (const auto dir = executable_dir(exe)) {
        out.push_back(*dir / "../Resources/assets" / rel);
        out.push_back(*dir / "assets" / rel);
    }
    out.push_back(fs::path("public/mirt-roda/assets") / rel);
    out.push_back(fs::path("../public/mirt-roda/assets") / rel);
    return out;
}

std::string redirect_asset_path(std::string_view path) {
    if (path.starts_with(FUTURE_PREFIX)) return std::string(FUTURE_FOLDER) + std::string(path);
    return std::string(path);
}

}  // namespace detail

std::vector<fs::path> asset_root_candidates() {
    return detail::asset_root_candidates_for(core::env_var("MIRT_ASSETS"), executable_path());
}

namespace asset {

// [SECTION] Reading

namespace {

// The whole file, or the OS error number.
struct FileBytes {
    std::vector<std::uint8_t> bytes;
    int error = 0;
};

FileBytes read_whole_file(const fs::path& path) {
    FileBytes out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        out.error = errno;
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.error = errno;
            out.bytes.clear();
            break;
        }
        if (n == 0) break;
        out.bytes.insert(out.bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return out;
}

}  // namespace

core::Result<std::vector<std::uint8_t>> read(std::string_view path_in) {
    const std::string path = detail::redirect_asset_path(path_in);

    if (const auto own = storage::world_override_path(path)) {
        FileBytes file = read_whole_file(*own);
        if (file.error != 0) {
            return core::Err(own->string() + ": " + mirt::desktop::os_error_text(file.error));
        }
        return std::move(file.bytes);
    }

    const std::vector<fs::path> candidates =
        detail::read_candidates_for(path, core::env_var("MIRT_ASSETS"), executable_path());
    for (const fs::path& candidate : candidates) {
        FileBytes file = read_whole_file(candidate);
        if (file.error != 0) continue;
        MIRT_INFO(LOG_TARGET, "asset {}: {} kB uit {}", path, file.bytes.size() / 1024,
                  candidate.string());
        return std::move(file.bytes);
    }

    std::string searched;
    for (const fs::path& candidate : candidates) {
        if (!searched.empty()) searched += ", ";
        searched += candidate.string();
    }
    return core::Err("asset niet gevonden: " + path + " (gezocht: " + searched + ")");
}

}  // namespace asset

// [SECTION] Image decoding

namespace {

enum class ImageFormat { unknown, png, jpeg, webp };

ImageFormat sniff(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t PNG_SIG[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() >= 8 && std::memcmp(b.data(), PNG_SIG, 8) == 0) return ImageFormat::png;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return ImageFormat::jpeg;
    if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
        std::memcmp(b.data() + 8, "WEBP", 4) == 0) {
        return ImageFormat::webp;
    }
    return ImageFormat::unknown;
}

std::string stb_reason(const char* format) {
    const char* reason = stbi_failure_reason();
    return std::string(format) + ": " + (reason != nullptr ? reason : "decoding failed");
}

// PNG and JPEG through stb_image; 16-bit PNGs take the 16-bit path so that
// channels round (v/257) instead of keeping the high byte.
core::Result<RgbaImage> decode_stb(std::span<const std::uint8_t> bytes, const char* format) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return core::Err(std::string(format) + ": image too large");
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    // Rows top to bottom, whatever another caller asked of stb.
    stbi_set_flip_vertically_on_load_thread(0);
    int w = 0, h = 0, channels = 0;
    RgbaImage out;
    if (stbi_is_16_bit_from_memory(data, len)) {
        stbi_us* px = stbi_load_16_from_memory(data, len, &w, &h, &channels, 4);
        if (px == nullptr) return core::Err(stb_reason(format));
        const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        out.pixels.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Nearest 8-bit value; 257 is odd, so there are no ties.
            out.pixels[i] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(px[i]) + 128) / 257);
        }
        stbi_image_free(px);
    } else {
        stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
        if (px == nullptr) return core::Err(stb_reason(format));
        const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        out.pixels.assign(px, px + n);
        stbi_image_free(px);
    }
    out.width = static_cast<std::uint32_t>(w);
    out.height = static_cast<std::uint32_t>(h);
    return out;
}

const char* webp_status_text(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OK: return "ok";
        case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
        case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
        case VP8_STATUS_BITSTREAM_ERROR: return "bitstream error";
        case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
        case VP8_STATUS_SUSPENDED: return "suspended";
        case VP8_STATUS_USER_ABORT: return "user abort";
        case VP8_STATUS_NOT_ENOUGH_DATA: return "not enough data";
    }
    return "decoding failed";
}

core::Result<RgbaImage> decode_webp(std::span<const std::uint8_t> bytes) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return core::Err("webp: library version mismatch");
    VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &config.input);
    if (status != VP8_STATUS_OK) return core::Err(std::string("webp: ") + webp_status_text(status));

    RgbaImage out;
    out.width = static_cast<std::uint32_t>(config.input.width);
    out.height = static_cast<std::uint32_t>(config.input.height);
    const std::size_t stride = static_cast<std::size_t>(out.width) * 4;
    out.pixels.resize(stride * out.height);
    // Decode straight into our buffer.
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out.pixels.data();
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = out.pixels.size();
    status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return core::Err(std::string("webp: ") + webp_status_text(status));
    return out;
}

}  // namespace

core::Result<RgbaImage> decode_image_rgba8(std::span<const std::uint8_t> bytes) {
    switch (sniff(bytes)) {
        case ImageFormat::png: return decode_stb(bytes, "png");
        case ImageFormat::jpeg: return decode_stb(bytes, "jpeg");
        case ImageFormat::webp: return decode_webp(bytes);
        case ImageFormat::unknown: break;
    }
    return core::Err("unknown image format");
}

// [SECTION] Thread slot

namespace asset {

namespace {

// Trivially destructible, so it stays readable while the slot below is torn
// down at thread exit.
thread_local bool t_slot_gone = false;

struct ThreadSlot {
    std::optional<std::string> text;
    ~ThreadSlot() { t_slot_gone = true; }
};

ThreadSlot& thread_slot() {
    if (t_slot_gone) mirt::panic("asset thread slot used after its thread's storage was torn down");
    thread_local ThreadSlot slot;
    return slot;
}

}  // namespace

std::optional<std::string> thread_text() { return thread_slot().text; }

void set_thread_text(std::optional<std::string> text) { thread_slot().text = std::move(text); }

}  // namespace asset

}  // namespace mirt::app
