// Opening and listing a slot whose "save.json" is a generated 100 MB world
// file: the time of each, and the peak memory of one in a child process
// beside the file's size.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "desktop/save_slot.h"
#include "desktop/slots.h"
#include "desktop/store.h"
#include "save/json.h"
#include "save/save_doc.h"

namespace {

namespace fs = std::filesystem;
namespace json = mirt::save::json;

constexpr const char* TAG = "bench-build";
constexpr std::size_t TARGET_BYTES = 100u << 20;

void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A data folder with one slot "big" of about TARGET_BYTES: a document whose
// kept members hold placed objects as a big world would (numbers, names,
// nested arrays), wrapped by this build.
struct BigSlot {
    fs::path root;
    fs::path data;
    std::uintmax_t file_bytes = 0;

    BigSlot() {
        std::string pattern = (fs::temp_directory_path() / "mirt-big-save-XXXXXX").native();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root = pattern;
        data = root / "data";
        const fs::path slot = data / mirt::desktop::SAVES_FOLDER / "big";
        for (std::string_view f : mirt::desktop::WORLD_FILES) write_file(slot / "world" / f, "x");

        mirt::save::Save doc;
        doc.name = "Big world";
        json::Array objects;
        std::size_t estimate = 0;
        for (std::uint64_t i = 0; estimate < TARGET_BYTES; ++i) {
            json::Object o;
            o["id"] = json::Value("obj-" + std::to_string(i));
            o["kind"] = json::Value(i % 3 == 0 ? "tree" : i % 3 == 1 ? "rock" : "house");
            o["pos"] = json::Value(json::Array{json::Value(1234.5 + static_cast<double>(i % 997)),
                                               json::Value(-87.25),
                                               json::Value(static_cast<double>(i) * 0.125)});
            o["yaw"] = json::Value(0.785398);
            o["hp"] = json::Value(std::uint64_t{100 + i % 50});
            objects.emplace_back(std::move(o));
            estimate += 205;  // bytes of one object in the pretty file
        }
        doc.extras["objects"] = json::Value(std::move(objects));
        auto top = mirt::desktop::make_world_file({}, doc, TAG, 1);
        if (!top) std::abort();
        const std::string text = json::to_string_pretty(json::Value(std::move(top).value()));
        write_file(slot / mirt::desktop::SAVE_FILE, text);
        file_bytes = text.size();
    }
    ~BigSlot() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

BigSlot& big_slot() {
    static BigSlot slot;
    return slot;
}

void open_big() {
    auto slot = mirt::desktop::SaveSlot::open(big_slot().data, "big", big_slot().root, {},
                                              std::nullopt, TAG, false);
    if (!slot) std::abort();
    benchmark::DoNotOptimize(slot->document);
}

void list_big() {
    auto slots = mirt::desktop::list_slots(big_slot().data);
    if (slots.size() != 1) std::abort();
    benchmark::DoNotOptimize(slots);
}

// The peak resident memory of this process so far, in bytes ("VmHWM").
double peak_resident_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) return std::strtod(line.c_str() + 6, nullptr) * 1024.0;
    }
    return 0.0;
}

// How far `op`, run once in a child process, raises the resident memory
// above what the child holds at its start, in bytes. The child resets its
// inherited peak first.
double child_peak_bytes(void (*op)()) {
    int fds[2];
    if (::pipe(fds) != 0) return 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Freed memory the parent kept must not serve the operation unseen.
        ::malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = peak_resident_bytes();
        op();
        const double grown = peak_resident_bytes() - before;
        (void)::write(fds[1], &grown, sizeof grown);
        ::_exit(0);
    }
    ::close(fds[1]);
    double grown = 0.0;
    const bool got = ::read(fds[0], &grown, sizeof grown) == sizeof grown;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return got ? grown : 0.0;
}

void report(benchmark::State& state, void (*op)()) {
    const double file = static_cast<double>(big_slot().file_bytes);
    const double peak = child_peak_bytes(op);
    state.counters["file_MB"] = file / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_file"] = peak / file;
}

void BM_OpenBigSave(benchmark::State& state) {
    big_slot();
    for (auto _ : state) open_big();
    report(state, open_big);
}
BENCHMARK(BM_OpenBigSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListBigSave(benchmark::State& state) {
    big_slot();
    for (auto _ : state) list_big();
    report(state, list_big);
}
BENCHMARK(BM_ListBigSave)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
