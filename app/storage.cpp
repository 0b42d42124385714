// The game's side of the save slots.
//
// Sections:
//   [SECTION] Build tag and demo worlds
//   [SECTION] Start-up slot
//   [SECTION] Open slot
//   [SECTION] Slot switch and saves folder
//   [SECTION] Screenshot targets
//   [SECTION] Fatal save error
//   [SECTION] Settings and listing

#include "app/storage.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include "app/asset.h"
#include "core/base/env.h"
#include "core/base/log.h"
#include "core/base/sync.h"
#include "core/base/text.h"
#include "desktop/atomic_write.h"
#include "desktop/data_dir.h"
#include "desktop/file_read.h"
#include "desktop/save_slot.h"
#include "desktop/slots.h"
#include "save/save_doc.h"

extern char** environ;

namespace mirt::app::storage {

namespace fs = std::filesystem;

namespace {

// The target the slot messages have always been logged under.
constexpr std::string_view LOG_TARGET = "mirt_app::desktop";

constexpr std::string_view NO_TEMPLATE_TEXT = "No assets/save.json found next to the game.";
constexpr std::string_view NO_SLOT_TEXT = "no local save open";
constexpr std::string_view POISONED_TEXT = "poisoned lock: another task failed inside";
constexpr std::string_view ALREADY_OPEN_TEXT = "save is already open";
constexpr std::string_view FATAL_FOOTER =
    "Your existing save was not changed. Open the launcher to restore a backup.";

bool is_regular_entry(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Build tag and demo worlds
//-----------------------------------------------------------------------------

bool env_switch_on(std::string_view name) { return core::env_world_switch(name); }

//-----------------------------------------------------------------------------
// [SECTION] Start-up slot
//-----------------------------------------------------------------------------

std::optional<SlotRequest> startup_slot_request() {
    if (core::env_flag("MIRT_DEMO")) return std::nullopt;
    for (const DemoWorld& demo : DEMO_WORLDS) {
        if (env_switch_on(demo.env)) {
            return SlotRequest{std::string(demo.id), std::string(demo.name), true};
        }
    }
    // An empty MIRT_SLOT is kept, and refused by the id rule; so is one that
    // is not UTF-8, rather than opening "default" in its place.
    return SlotRequest{core::env_bytes("MIRT_SLOT").value_or("default"),
                       core::env_var("MIRT_SAVE_NAME"), false};
}

std::vector<fs::path> template_folder_candidates() { return asset_root_candidates(); }

std::vector<fs::path> template_document_candidates() {
    std::vector<fs::path> out;
    if (auto assets = core::env_var("MIRT_ASSETS")) out.push_back(fs::path(*assets) / "save.json");
    out.emplace_back("public/mirt-roda/assets/save.json");
    out.emplace_back("../public/mirt-roda/assets/save.json");
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Open slot
//-----------------------------------------------------------------------------

namespace {

using SlotCell = sync::PoisonableMutex<std::optional<desktop::SaveSlot>>;

// The run's one open slot. The cell is made once and never deleted, so a
// reader's pointer stays valid; the slot inside it (and its lock) goes when
// the run gives it back (close_slot).
std::mutex g_fill;
std::atomic<SlotCell*> g_open_slot{nullptr};

SlotCell* open_cell() { return g_open_slot.load(std::memory_order_acquire); }

}  // namespace

core::Result<void> open_slot(const DataDir& data_dir, std::string_view id,
                             const std::optional<std::string>& display_name, bool fresh) {
    std::optional<fs::path> template_folder;
    for (const fs::path& candidate : template_folder_candidates()) {
        if (is_regular_entry(candidate / "save.json")) {
            template_folder = candidate;
            break;
        }
    }
    if (!template_folder) return core::Err{std::string(NO_TEMPLATE_TEXT)};
    const std::vector<fs::path> documents = template_document_candidates();

    if (!data_dir) return core::Err{data_dir.error()};
    auto slot = desktop::SaveSlot::open(*data_dir, id, *template_folder, documents, display_name,
                                        BUILD_TAG, fresh);
    if (!slot) return core::Err{slot.error()};
    MIRT_INFO(LOG_TARGET, "Lokaal potje: {}", slot->folder.string());

    std::lock_guard fill(g_fill);
    SlotCell* cell = open_cell();
    if (cell == nullptr) {
        g_open_slot.store(new SlotCell(std::move(slot).value()), std::memory_order_release);
        return {};
    }
    auto guard = cell->lock();
    // A second slot is dropped here, which releases its lock again.
    if (guard->has_value()) return core::Err{std::string(ALREADY_OPEN_TEXT)};
    guard->emplace(std::move(slot).value());
    return {};
}

core::Result<void> open_startup_slot(const DataDir& data_dir) {
    const std::optional<SlotRequest> request = startup_slot_request();
    if (!request) return {};
    return open_slot(data_dir, request->id, request->display_name, request->fresh);
}

void close_slot() {
    std::lock_guard fill(g_fill);
    SlotCell* cell = open_cell();
    if (cell == nullptr) return;
    auto guard = cell->lock();
    if (guard->has_value()) MIRT_INFO(LOG_TARGET, "potje gesloten: {}", (*guard)->folder.string());
    guard->reset();
}

core::Result<save::Save> current_save() {
    SlotCell* cell = open_cell();
    if (cell == nullptr) return core::Err{std::string(NO_SLOT_TEXT)};
    auto guard = cell->lock();
    if (guard.poisoned()) return core::Err{std::string(POISONED_TEXT)};
    if (!guard->has_value()) return core::Err{std::string(NO_SLOT_TEXT)};
    return (*guard)->document;
}

core::Result<std::string> store_save(std::string_view text) {
    auto doc = save::Save::read(text);
    if (!doc) return core::Err{doc.error()};
    SlotCell* cell = open_cell();
    if (cell == nullptr) return core::Err{std::string(NO_SLOT_TEXT)};
    auto guard = cell->lock();
    if (guard.poisoned()) return core::Err{std::string(POISONED_TEXT)};
    if (!guard->has_value()) return core::Err{std::string(NO_SLOT_TEXT)};
    desktop::SaveSlot& slot = **guard;
    if (auto r = slot.store_world(std::move(doc).value()); !r) return core::Err{r.error()};
    return (slot.folder / desktop::SAVE_FILE).string();
}

namespace {

// Models and the two large binary world files always come from the asset
// folders; only bare data-file names can be the world's own.
bool may_come_from_world(std::string_view path) {
    if (path.find('/') != std::string_view::npos) return false;
    if (path.ends_with(".glb")) return false;
    return path != "cliff-faces.bin" && path != "planet-terrain.bin";
}

// The open slot's folder; none without a slot or with a poisoned lock.
std::optional<fs::path> open_slot_folder() {
    SlotCell* cell = open_cell();
    if (cell == nullptr) return std::nullopt;
    auto guard = cell->lock();
    if (guard.poisoned() || !guard->has_value()) return std::nullopt;
    return (*guard)->folder;
}

}  // namespace

namespace detail {

std::optional<fs::path> world_override_in(const std::optional<fs::path>& slot_folder,
                                          std::string_view path) {
    if (!may_come_from_world(path) || !slot_folder) return std::nullopt;
    fs::path candidate = *slot_folder / desktop::WORLD_FOLDER / fs::path(path);
    if (!is_regular_entry(candidate)) return std::nullopt;
    return candidate;
}

}  // namespace detail

std::optional<fs::path> world_override_path(std::string_view path) {
    // An excluded name never takes the slot's lock; the file query runs after
    // the lock is released.
    if (!may_come_from_world(path)) return std::nullopt;
    return detail::world_override_in(open_slot_folder(), path);
}

std::optional<std::string> open_slot_id() {
    const std::optional<fs::path> folder = open_slot_folder();
    if (!folder) return std::nullopt;
    return folder->filename().string();
}

//-----------------------------------------------------------------------------
// [SECTION] Slot switch and saves folder
//-----------------------------------------------------------------------------

namespace detail {

RestartCommand restart_command(const fs::path& exe, std::span<const std::string> args,
                               std::span<const std::string> env,
                               const std::optional<std::string>& id) {
    RestartCommand out;
    out.argv.push_back(exe.string());
    out.argv.insert(out.argv.end(), args.begin(), args.end());
    for (const std::string& entry : env) {
        const std::string_view name = std::string_view(entry).substr(0, entry.find('='));
        bool removed = false;
        for (std::string_view r : RESTART_REMOVED) removed = removed || name == r;
        if (!removed) out.env.push_back(entry);
    }
    if (id) out.env.push_back("MIRT_OPEN_SLOT=" + *id);
    return out;
}

}  // namespace detail

namespace {

// This process's arguments after the program name, from /proc/self/cmdline.
std::vector<std::string> own_arguments() {
    const desktop::FileText file =
        desktop::read_text_file("/proc/self/cmdline", desktop::FileKind::any);
    std::vector<std::string> out;
    if (file.error_number != 0) return out;
    std::string_view rest = file.text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        out.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    if (!out.empty()) out.erase(out.begin());
    return out;
}

std::vector<std::string> own_environment() {
    std::vector<std::string> out;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) out.emplace_back(*e);
    return out;
}

std::vector<char*> c_strings(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

core::Result<void> pending_slot_switch(const std::optional<std::string>& id) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return core::Err{desktop::os_error_text(ec.value())};

    detail::RestartCommand command =
        detail::restart_command(exe, own_arguments(), own_environment(), id);
    std::vector<char*> argv = c_strings(command.argv);
    std::vector<char*> envp = c_strings(command.env);
    // Standard streams are inherited; the slot's lock file is close-on-exec,
    // so the new game can take the lock once this one has exited. The child
    // is not waited for: this process ends right after.
    pid_t pid = 0;
    const int e = ::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data());
    if (e != 0) return core::Err{"Couldn't restart the game: " + desktop::os_error_text(e)};
    return {};
}

bool count_down(QueuedSlotSwitch& queued, float frame_seconds) {
    queued.countdown -= std::fmin(frame_seconds, MAX_SWITCH_STEP);
    return queued.countdown <= 0.0f;
}

core::Result<void> open_saves_folder(const DataDir& data_dir) {
    if (!data_dir) return core::Err{data_dir.error()};
    std::vector<std::string> args = {"xdg-open", (*data_dir / desktop::SAVES_FOLDER).string()};
    std::vector<char*> argv = c_strings(args);
    pid_t pid = 0;
    const int e = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
    if (e != 0) return core::Err{desktop::os_error_text(e)};
    // Not waited for here; its exit status is of no interest, but the child
    // is reaped so that it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

//-----------------------------------------------------------------------------
// [SECTION] Screenshot targets
//-----------------------------------------------------------------------------

core::Result<void> check_shot_target(const DataDir& data_dir, const fs::path& path) {
    if (!data_dir) return {};
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return {};
    std::error_code ec;
    const fs::path saves =
        fs::weakly_canonical(fs::absolute(*data_dir / desktop::SAVES_FOLDER, ec), ec);
    if (ec) return {};
    const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return {};
    const auto [in_saves, in_target] =
        std::mismatch(saves.begin(), saves.end(), target.begin(), target.end());
    if (in_saves != saves.end()) return {};
    return core::Err{"screenshot would replace a file in the saves folder: " +
                     core::text::debug(path.native())};
}

//-----------------------------------------------------------------------------
// [SECTION] Fatal save error
//-----------------------------------------------------------------------------

namespace detail {

std::string fatal_box_text(std::string_view message) {
    return std::string(message) + "\n\n" + std::string(FATAL_FOOTER);
}

bool message_box_skipped() {
    const auto shown = [](std::string_view name) {
        const auto v = core::env_var(name);
        return v && !v->empty();
    };
    // A modal box with nobody to close it would block forever.
    return core::env_flag("MIRT_HEADLESS") || (!shown("DISPLAY") && !shown("WAYLAND_DISPLAY")) ||
           core::env_present("CI");
}

}  // namespace detail

void fatal_save_error(std::string_view message) {
    MIRT_ERROR(LOG_TARGET, message);
    if (detail::message_box_skipped()) return;
    const std::string text = detail::fatal_box_text(message);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "K3STRO", text.c_str(), nullptr);
}

//-----------------------------------------------------------------------------
// [SECTION] Settings and listing
//-----------------------------------------------------------------------------

bool fullscreen_preference(const DataDir& data_dir) {
    // Demo runs always start in a window.
    if (core::env_flag("MIRT_DEMO")) return false;
    if (!data_dir) return true;
    return desktop::load_fullscreen(*data_dir);
}

core::Result<void> set_fullscreen_preference(const DataDir& data_dir, bool on) {
    if (!data_dir) return core::Err{data_dir.error()};
    return desktop::save_fullscreen(*data_dir, on);
}

std::vector<desktop::SlotInfo> list_local_slots(const DataDir& data_dir) {
    if (!data_dir) return {};
    return desktop::list_slots(*data_dir);
}

}  // namespace mirt::app::storage
