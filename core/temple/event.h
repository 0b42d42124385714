#pragma once
// The cues and lines a temple run queues for the temple mode.

#include <cstdint>

#include "core/temple/levels/level.h"

namespace mirt::core::temple {

// The cue and message codes the temple mode plays or shows; the numbers are fixed.
enum class EventKind : std::uint8_t {
    Message = 0,
    ZoneEntered = 1,
    StickTaken = 2,
    SwordTaken = 3,
    HitSpark = 5,
    Guarded = 6,
    Hurt = 7,
    PotBroken = 8,
    Healed = 9,
    StickLit = 10,
    StickOut = 11,
    TorchLit = 12,
    DoorOpening = 13,
    BarricadeReleased = 14,
    DoorUnlocked = 15,
    EnemyWoken = 16,
    EnemyFell = 17,
    EnemyAttack = 18,
    EnemyDefeated = 19,
    RoomEntered = 20,
    Fell = 21,
    Respawned = 22,
    Jumped = 23,
    Landed = 24,
    ExitOpened = 26,
    ExitReached = 27,
    LeaveTemple = 28,
    HandholdGrabbed = 29,
    LedgeGrabbed = 30,
    ClimbUpStarted = 31,
    HookFired = 32,
    HookMissed = 33,
    HookReached = 34,  // point: the hook point
    HookArrived = 35,
    HookReleased = 36,
    ChestOpened = 37,
    ItemReceived = 38,
    ShardTaken = 39,
    BreakablesCount = 40,
    BossEmerge = 41,
    BossSpit = 42,
    BossRear = 43,
    BossSlam = 44,
    Shockwave = 45,
    BossPulledDown = 46,
    BossHit = 47,
    BossSinks = 48,
    BossDefeated = 49,
    BossStarted = 50,
    AmbushTriggered = 51,
    IcicleShake = 52,
    IcicleFall = 53,
    FloorCrack = 54,
    Shatter = 55,
    IceBlockSlide = 56,
    BlockStop = 57,
    IceBlockSink = 58,
    PlatePressed = 59,
    LeverPulled = 60,
    MirrorTurned = 61,
    LightTargetHit = 62,
    Frozen = 63,
    BreathStarted = 64,
    ShieldCatch = 65,
    BossRoar = 66,
    BossImpact = 67,
    BossDeath = 68,
    Cue = 69,
    ArenaStarted = 70,
    WaveStarted = 71,
    ArenaCleared = 72,
    EnemySpawned = 73,
    EnemyWindup = 74,
    EnemyStrike = 75,
    ProjectileThrown = 76,
    ProjectileImpact = 77,
    ArenaMemberHit = 78,
    ArenaMemberDown = 79,
};

// One cue or line of a frame. Which payload fields a kind carries: a text
// (Message, ZoneEntered: the zone's name), a point, one or two indices, one or
// two bytes, a value, a direction; the others stay zero.
struct TempleEvent {
    EventKind kind = EventKind::Message;
    Text text;
    Vec3 point{0.0};
    std::uint64_t index = 0;
    std::uint64_t index2 = 0;
    std::uint8_t byte = 0;
    std::uint8_t byte2 = 0;
    double value = 0.0;
    Vec3 dir{0.0};
    bool operator==(const TempleEvent&) const = default;
};

}  // namespace mirt::core::temple
