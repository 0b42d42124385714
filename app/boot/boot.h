#pragma once
// The boot: resumable tasks with the thread waker and the runners that drive
// them on the calling thread, the renderer start with its material images,
// and the world boot's stages behind the loading screen.
//
// Every await of the boot is an asset read (or a loader made of reads); on
// the desktop those complete within their poll, so a task finishes in its
// first poll. The park in the runner is the path for reads that complete
// later and wake the booting thread.
//
// [SECTION] Tasks and the thread waker
// [SECTION] Renderer start
// [SECTION] World boot
// [SECTION] Runners

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/asset.h"
#include "app/boot/booted_world.h"
#include "core/base/panic.h"
#include "core/base/result.h"
#include "core/base/sync.h"

namespace mirt::app::platform {
class Window;
}
namespace mirt::app::renderer {
struct Renderer;
}

namespace mirt::app::boot {

// ============================================================================
// [SECTION] Tasks and the thread waker
// ============================================================================

// Wakes the thread that polls a task: it unparks that thread (or makes its
// next park return at once). Copies share the thread; any thread may wake.
class Waker {
public:
    explicit Waker(sync::ThreadHandle thread) : thread_(std::move(thread)) {}
    void wake() const { thread_.unpark(); }

private:
    sync::ThreadHandle thread_;
};

// This thread's waker, made on first use and kept for the thread's life.
const Waker& thread_waker();

// The outcome of one poll: the result when ready, nothing while pending.
template <class T>
using Poll = std::optional<T>;

// The result of a task that only has an effect.
using Unit = std::monostate;

// A resumable task. Nothing runs until the first poll. A pending poll has
// kept a copy of the waker where the awaited operation can reach it, and
// the next poll resumes that operation. Once the result was returned, or a
// panic went through the task, polling again stops the program.
template <class T>
class Task {
public:
    // `body(waker)` is one poll: the result, or nothing while pending.
    template <class F>
        requires std::is_invocable_r_v<Poll<T>, F&, const Waker&>
    explicit Task(F body) : body_(std::make_unique<Body<F>>(std::move(body))) {}

    Task(Task&&) noexcept = default;
    Task& operator=(Task&&) noexcept = default;

    Poll<T> poll(const Waker& waker) {
        if (state_ == State::Finished) panic("`async fn` resumed after completion");
        if (state_ == State::Poisoned) panic("`async fn` resumed after panicking");
        Poll<T> out;
        try {
            out = body_->poll(waker);
        } catch (...) {
            state_ = State::Poisoned;
            body_.reset();
            throw;
        }
        if (out) {
            state_ = State::Finished;
            body_.reset();  // releases what the task held
        }
        return out;
    }

    bool finished() const { return state_ == State::Finished; }

private:
    struct BodyBase {
        virtual ~BodyBase() = default;
        virtual Poll<T> poll(const Waker& waker) = 0;
    };
    template <class F>
    struct Body final : BodyBase {
        explicit Body(F f) : fn(std::move(f)) {}
        Poll<T> poll(const Waker& waker) override { return fn(waker); }
        F fn;
    };
    enum class State : std::uint8_t { Running, Finished, Poisoned };

    std::unique_ptr<BodyBase> body_;
    State state_ = State::Running;
};

// A task that completes in its first poll with `body()`.
template <class F>
auto ready_task(F body) {
    using T = std::invoke_result_t<F&>;
    return Task<T>([fn = std::move(body)](const Waker&) mutable -> Poll<T> { return fn(); });
}

// ============================================================================
// [SECTION] Renderer start
// ============================================================================

using RendererResult = core::Result<std::unique_ptr<renderer::Renderer>>;

// An optional RGBA8 image by asset path: absent when missing or broken.
using ImageLoader = std::function<std::optional<RgbaImage>(std::string_view path)>;

// Reads and decodes an image; a read or decode error e is logged as warning
// "{path}: {e}" under "mirt_app::app::boot" and gives nothing.
std::optional<RgbaImage> load_boot_image(std::string_view path);
// The same for the rock and terrain material layers, logged under
// "mirt_app::renderer::rock_mat" and "mirt_app::renderer::terrain_mat".
std::optional<RgbaImage> load_rock_layer(std::string_view path);
std::optional<RgbaImage> load_terrain_layer(std::string_view path);
// The same for the rock kit's images of the cliff faces, logged under
// "mirt_app::cliff_scene".
std::optional<RgbaImage> load_rock_kit_texture(std::string_view path);

// Terrain material layers in index order; the rock material uses layers 5
// and 6.
inline constexpr std::array<std::string_view, 8> TERRAIN_LAYERS = {
    "t0-grasaarde", "t1-mos",        "t2-droge-aarde", "t3-grind",
    "t4-zand",      "t5-kalksteen", "t6-leisteen",    "t7-sneeuw",
};
inline constexpr std::array<std::string_view, 2> ROCK_LAYERS = {"t5-kalksteen", "t6-leisteen"};

// The rock material's images, albedo and normal per rock layer.
struct RockImages {
    std::vector<RgbaImage> albedo;
    std::vector<RgbaImage> normal;
};

// Albedo then normal map of each rock layer in order; the first absent image
// ends the reads. When any is absent, warns "rotsmateriaal ontbreekt —
// rotsen zonder reliëf" and gives nothing.
std::optional<RockImages> load_rock_material(const ImageLoader& load);

struct TerrainImages {
    std::vector<RgbaImage> albedo;  // per layer, TERRAIN_LAYERS order
    std::vector<RgbaImage> normal;
    RgbaImage noise;                // "textures/terrain/ruis.webp"
};

// Albedo then normal map of the eight layers, then the noise; the first
// absent image ends the reads. When any is absent, warns "terreinmaterialen
// ontbreken — terugval op effen kleuren" and gives nothing. Either way logs
// "terreinmaterialen in {:.0} ms" at info level.
std::optional<TerrainImages> load_terrain_materials(const ImageLoader& load);

// The renderer start task for `window` (null: a renderer without a surface,
// at the MIRT_CAPTURE_SIZE size). In order: bakes the cloud noise ("wolkenruis
// gebakken in {:.0} ms"), loads the stone and slate images, builds the
// renderer (its error ends the task unchanged, before any material read),
// reads the quality level, the rock material and, in terrain mode new, the
// terrain materials. The window must outlive the renderer.
Task<RendererResult> start_renderer(platform::Window* window);

// ============================================================================
// [SECTION] World boot
// ============================================================================

using BootResult = core::Result<BootedWorld>;

// One stage of the world boot as the loading screen shows it: its text and
// the progress set when it begins.
struct BootStage {
    std::string_view text;
    float progress;
};

inline constexpr std::array<BootStage, 8> WORLD_BOOT_STAGES = {{
    {"WAKING MIRT AND DEZO", 0.02f},
    {"LOADING NATURE", 0.08f},
    {"SHAPING THE PLANET", 0.48f},
    {"WAKING THE WILDLIFE", 0.54f},
    {"OPENING SAVE", 0.66f},
    {"BUILDING THE RODA", 0.70f},
    {"FINAL TOUCHES", 0.92f},
    {"PLACING THE WORLD", 1.0f},
}};

// What the stages drive on the loading screen. The boot's own screen is
// the LoadingScene over the boot's renderer.
class StageScreen {
public:
    virtual ~StageScreen() = default;
    virtual void set_stage(std::string_view text, float progress) = 0;
    // Reads the loading photograph and gives it to the screen.
    virtual void load_photograph() = 0;
};

// The stages in order, each beginning with its text and progress (the long
// stages also once per item); the first sets its text twice, around the
// photograph's load. Fills `world`; a missing or broken file is logged and
// leaves its member empty.
void run_world_stages(StageScreen& screen, BootedWorld& world);

// The models of the city kit by prototype name into `models`, one progress
// step per name ("BUILDING THE RODA", 0.72 + 0.18 i / n).
void load_kit_protos(StageScreen& screen, const std::vector<std::string>& names, ModelMap& models);

// The prototype names the city kit needs for a save and city.
std::vector<std::string> roda_kit_protos(const save::Save& save, const save::RodaConfig& city);

// The turret prototype from the model built into the program, filtered and
// scaled by 0.616 / 1.12.
core::Result<GltfModel> load_turret_model();

// The world boot task over a built renderer (moved in). `ui_scale` is
// present when there is a window: the loading screen is then drawn at that
// scale; absent, nothing is drawn.
Task<BootResult> boot_world(std::unique_ptr<renderer::Renderer> renderer,
                            std::optional<float> ui_scale);

// ============================================================================
// [SECTION] Runners
// ============================================================================

// Polls `task` on the calling thread with this thread's waker, parking the
// thread while it is pending, and returns its result.
template <class T>
T block_on(Task<T> task) {
    const Waker& waker = thread_waker();
    for (;;) {
        if (Poll<T> out = task.poll(waker)) return std::move(*out);
        sync::park();
    }
}

// Runs a renderer start task (start_renderer) to completion.
RendererResult block_on_renderer(Task<RendererResult> task);

// Runs start_renderer for `window`, then, with its renderer, boot_world with
// the window's scale factor as UI scale (none without a window). A renderer
// error is returned at once and no world boot is made.
BootResult block_on_boot(platform::Window* window);

// block_on_boot over a given renderer start and UI scale.
BootResult block_on_boot_with(Task<RendererResult> renderer_task, std::optional<float> ui_scale);

}  // namespace mirt::app::boot
