// The physics world on the rigid-body engine: the terrain collider, dynamic
// balls, and the fixed-step loop that applies radial gravity before each step.
#include "app/physics/physics_world.h"

#include <cmath>
#include <string_view>
#include <vector>

// The engine's headers mix float and double freely.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wfloat-conversion"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include "core/base/log.h"
#include "core/mesh_data.h"

namespace mirt::app::physics {

namespace {

constexpr std::string_view LOG_TARGET = "mirt_app::physics";

constexpr float TERRAIN_FRICTION = 0.8f;
constexpr float TERRAIN_RESTITUTION = 0.0f;

}  // namespace

struct PhysicsWorld::Engine {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // The terrain's points and triangles, which the mesh shape refers to.
    std::vector<btScalar> points;
    std::vector<int> triangles;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> terrain_shape;
    std::unique_ptr<btDefaultMotionState> terrain_motion;
    std::unique_ptr<btRigidBody> terrain;

    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    float accumulator = 0.0f;
    std::size_t steps = 0;

    ~Engine() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        if (terrain) world.removeRigidBody(terrain.get());
    }
};

PhysicsWorld::PhysicsWorld(const core::MeshData& terrain) : engine_(std::make_unique<Engine>()) {
    Engine& e = *engine_;
    e.world.setGravity(btVector3(0, 0, 0));

    // The fixed body at the planet's centre; the vertices are in world
    // coordinates already.
    e.terrain_motion = std::make_unique<btDefaultMotionState>();
    const std::size_t tris = terrain.indices.size() / 3;
    if (tris == 0 || terrain.vertices.empty()) {
        MIRT_ERROR(LOG_TARGET, "physics: terrein-trimesh mislukt: {}", "geen driehoeken");
        return;
    }
    e.points.reserve(terrain.vertices.size() * 3);
    for (const core::MeshVertex& v : terrain.vertices) {
        e.points.insert(e.points.end(), {v.pos[0], v.pos[1], v.pos[2]});
    }
    e.triangles.assign(terrain.indices.begin(), terrain.indices.begin() + static_cast<std::ptrdiff_t>(tris * 3));
    for (const int i : e.triangles) {
        if (i < 0 || static_cast<std::size_t>(i) >= terrain.vertices.size()) {
            MIRT_ERROR(LOG_TARGET, "physics: terrein-trimesh mislukt: {}", "index buiten de punten");
            return;
        }
    }
    e.mesh = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(tris), e.triangles.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(terrain.vertices.size()), e.points.data(), 3 * static_cast<int>(sizeof(btScalar)));
    e.terrain_shape = std::make_unique<btBvhTriangleMeshShape>(e.mesh.get(), true);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, e.terrain_motion.get(), e.terrain_shape.get());
    info.m_friction = TERRAIN_FRICTION;
    info.m_restitution = TERRAIN_RESTITUTION;
    e.terrain = std::make_unique<btRigidBody>(info);
    e.world.addRigidBody(e.terrain.get());
}

PhysicsWorld::~PhysicsWorld() = default;

std::size_t PhysicsWorld::add_ball(const std::array<float, 3>& position, float radius, float mass) {
    Engine& e = *engine_;
    auto shape = std::make_unique<btSphereShape>(radius);
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(mass, inertia);
    btTransform at;
    at.setIdentity();
    at.setOrigin(btVector3(position[0], position[1], position[2]));
    auto motion = std::make_unique<btDefaultMotionState>(at);
    btRigidBody::btRigidBodyConstructionInfo info(mass, motion.get(), shape.get(), inertia);
    auto body = std::make_unique<btRigidBody>(info);
    e.world.addRigidBody(body.get());
    body->setGravity(btVector3(0, 0, 0));
    e.shapes.push_back(std::move(shape));
    e.motions.push_back(std::move(motion));
    e.bodies.push_back(std::move(body));
    return e.bodies.size() - 1;
}

std::array<float, 3> PhysicsWorld::body_position(std::size_t body) const {
    const btVector3 p = engine_->bodies.at(body)->getWorldTransform().getOrigin();
    return {p.x(), p.y(), p.z()};
}

bool PhysicsWorld::has_terrain() const { return engine_->terrain != nullptr; }

std::size_t PhysicsWorld::terrain_triangles() const { return engine_->triangles.size() / 3; }

float PhysicsWorld::accumulator() const { return engine_->accumulator; }

std::size_t PhysicsWorld::steps_taken() const { return engine_->steps; }

void PhysicsWorld::step(double dt) {
    Engine& e = *engine_;
    e.accumulator += static_cast<float>(dt);
    if (e.accumulator < TIME_STEP) return;
    int taken = 0;
    do {
        e.accumulator -= TIME_STEP;
        for (const auto& body : e.bodies) {
            if (body->isStaticOrKinematicObject()) continue;
            body->clearForces();
            const btVector3 p = body->getWorldTransform().getOrigin();
            const btScalar len = p.length();
            if (!(len > 0.0f) || !std::isfinite(len)) continue;
            const btScalar inv_mass = body->getInvMass();
            const btScalar mass = inv_mass != 0.0f ? 1.0f / inv_mass : 0.0f;
            const btVector3 force = -p / len * (GRAVITY * mass);
            if (!force.isZero()) {
                body->applyCentralForce(force);
                body->activate();
            }
        }
        // One fixed step of exactly TIME_STEP.
        e.world.stepSimulation(TIME_STEP, 0, TIME_STEP);
        e.steps += 1;
        taken += 1;
    } while (e.accumulator >= TIME_STEP && taken < MAX_STEPS_PER_FRAME);
    if (taken == MAX_STEPS_PER_FRAME) e.accumulator = 0.0f;
}

}  // namespace mirt::app::physics
