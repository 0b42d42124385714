// Builder of The Construct level.
#include "core/temple/levels/construct.h"

#include <vector>

namespace mirt::core::temple {

namespace {

constexpr double HALF_SIZE = 45.0;  // m, the floor and its one room and zone
constexpr double ROOF = 12.0;

struct EnemyRow {
    double x, z;
    std::uint8_t kind;
};

struct AmbushRow {
    double x0, x1, z0, z1;
    double wake_interval;
    std::vector<EnemyRow> enemies;
};

// Ahead robots, left the knight, right sentinels, behind the Flood (player facing +z).
const std::vector<AmbushRow>& ambush_rows() {
    static const std::vector<AmbushRow> ROWS = {
        {-10.0, 10.0, 5.0, 27.0, 0.8, {{-4.0, 17.0, 0}, {4.0, 19.0, 0}, {0.0, 23.0, 0}}},
        {-32.0, -12.0, -10.0, 10.0, 1.5, {{-24.0, 0.0, 3}, {-27.0, 5.0, 0}}},
        {12.0, 32.0, -10.0, 10.0, 0.3,
         {{17.0, -4.0, 2}, {22.0, 3.0, 2}, {28.0, -2.0, 2}, {25.0, 7.0, 1}}},
        {-32.0, -12.0, -34.0, -14.0, 1.0, {{-20.0, -26.0, 9}, {-25.0, -22.0, 9}, {-23.0, -29.0, 10}}},
        {12.0, 32.0, -34.0, -14.0, 0.6,
         {{22.0, -27.0, 11}, {17.0, -22.0, 12}, {27.0, -21.0, 12}, {24.0, -31.0, 13}}},
    };
    return ROWS;
}

}  // namespace

TempleLevel construct_level() {
    TempleLevel level;
    level.name = "The Construct";
    level.intro_line =
        "Training construct online. Robots ahead, a knight left, sentinels right \xe2\x80\x94 and "
        "behind you, the Flood. Beat them and they come back.";
    level.shard_name = "Shard";
    level.kind = LEVEL_CONSTRUCT;
    level.torch_burn_time = 14.0;
    level.kill_floor_y = -20.0;
    level.start = Vec3{0.0, 0.0, 0.0};
    level.start_tide = 0;
    level.exit_condition = TempleCondition{CONDITION_NEVER, 0, 0, {}};
    level.exit_box = Box{Vec3{-1.5, 0.0, -9.0}, Vec3{1.5, 3.0, -6.0}};
    level.exit_point = Vec3{0.0, 0.0, -7.5};

    const Box whole{Vec3{-HALF_SIZE, -1.0, -HALF_SIZE}, Vec3{HALF_SIZE, ROOF, HALF_SIZE}};
    level.zones.push_back(Zone{"The Construct", whole, std::nullopt, std::nullopt});
    level.add_slab(-HALF_SIZE, HALF_SIZE, -1.0, 0.0, -HALF_SIZE, HALF_SIZE, std::nullopt,
                   MATERIAL_FLOOR);
    level.rooms.push_back(Room{whole, Vec3{0.0, 0.0, 0.0}, Vec3{0.0, 0.0, 1.0}});
    level.zudadi.push_back(
        SolidBox{Box{Vec3{-1.5, 0.0, -9.0}, Vec3{1.5, 0.02, -6.0}}, MATERIAL_ACCENT, 0});

    for (const AmbushRow& row : ambush_rows()) {
        std::vector<AmbushSpawn> spawns;
        for (const EnemyRow& e : row.enemies) spawns.push_back(AmbushSpawn{Vec3{e.x, 0.0, e.z}, e.kind});
        level.add_ambush(row.x0, row.x1, row.z0, row.z1, std::move(spawns), row.wake_interval);
    }
    return level;
}

}  // namespace mirt::core::temple
