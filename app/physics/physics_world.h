#pragma once
// The play world's rigid-body physics: the terrain as one static triangle
// mesh, dynamic bodies that scenes add, and fixed-step stepping with gravity
// toward the planet's centre.

#include <array>
#include <cstddef>
#include <memory>

namespace mirt::core {
struct MeshData;
}

namespace mirt::app::physics {

inline constexpr float TIME_STEP = 1.0f / 60.0f;  // s
inline constexpr int MAX_STEPS_PER_FRAME = 4;
inline constexpr float GRAVITY = 9.81f;           // m/s², toward the centre

class PhysicsWorld {
public:
    // A world around the terrain (positions and triangles of `terrain` in
    // planet coordinates). A mesh the engine cannot take leaves the world
    // without a terrain collider and logs why.
    explicit PhysicsWorld(const core::MeshData& terrain);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Advances by `dt` seconds in steps of TIME_STEP, at most four per call;
    // the rest of a longer frame is dropped.
    void step(double dt);

    // A dynamic ball (radius m, mass kg) at `position`; returns its index.
    std::size_t add_ball(const std::array<float, 3>& position, float radius, float mass);
    std::array<float, 3> body_position(std::size_t body) const;

    bool has_terrain() const;
    std::size_t terrain_triangles() const;
    float accumulator() const;
    // Engine steps taken since the world was made.
    std::size_t steps_taken() const;

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

}  // namespace mirt::app::physics
