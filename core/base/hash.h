#pragma once
// Hashes and small random generators, bit-exact with wrapping unsigned
// arithmetic, so that generated content is the same on every run.
//
// Sections: [SECTION] Mixers, [SECTION] FNV-1a, [SECTION] Generators,
// [SECTION] SipHash-1-3

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace mirt::core::hash {

// [SECTION] Mixers

constexpr std::uint64_t SPLITMIX64_GAMMA = 0x9E3779B97F4A7C15ull;

// The SplitMix64 output function (finaliser).
constexpr std::uint64_t splitmix64_mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// One SplitMix64 step: the state advances by the golden gamma and the new
// state is mixed.
constexpr std::uint64_t splitmix64_next(std::uint64_t& state) {
    state += SPLITMIX64_GAMMA;
    return splitmix64_mix(state);
}

// The MurmurHash3 64-bit finaliser.
constexpr std::uint64_t fmix64(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xFF51AFD7ED558CCDull;
    k ^= k >> 33;
    k *= 0xC4CEB9FE1A85EC53ull;
    k ^= k >> 33;
    return k;
}

// The PCG output hash of a u32.
constexpr std::uint32_t pcg_hash(std::uint32_t v) {
    const std::uint32_t state = v * 747796405u + 2891336453u;
    const std::uint32_t word = ((state >> ((state >> 28) + 4u)) ^ state) * 277803737u;
    return (word >> 22) ^ word;
}

// [SECTION] FNV-1a

// 32-bit FNV-1a (offset basis 2166136261, prime 16777619), fed in pieces.
struct Fnv1a32 {
    std::uint32_t state = 2166136261u;
    constexpr void write(std::string_view bytes) {
        for (char c : bytes) {
            state ^= static_cast<unsigned char>(c);
            state *= 16777619u;
        }
    }
    constexpr void write_u8(std::uint8_t b) {
        state ^= b;
        state *= 16777619u;
    }
};

constexpr std::uint32_t fnv1a32(std::string_view bytes) {
    Fnv1a32 h;
    h.write(bytes);
    return h.state;
}

// 64-bit FNV-1a (offset basis 0xcbf29ce484222325, prime 0x100000001b3).
struct Fnv1a64 {
    std::uint64_t state = 0xCBF29CE484222325ull;
    constexpr void write(std::string_view bytes) {
        for (char c : bytes) write_u8(static_cast<unsigned char>(c));
    }
    constexpr void write_u8(std::uint8_t b) {
        state ^= b;
        state *= 0x100000001B3ull;
    }
    // The eight little-endian bytes of v.
    constexpr void write_u64_le(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) write_u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

constexpr std::uint64_t fnv1a64(std::string_view bytes) {
    Fnv1a64 h;
    h.write(bytes);
    return h.state;
}

// [SECTION] Generators

// The 64-bit linear congruential generator with the MMIX constants.
constexpr std::uint64_t LCG64_MUL = 6364136223846793005ull;
constexpr std::uint64_t LCG64_INC = 1442695040888963407ull;
constexpr std::uint64_t lcg64_step(std::uint64_t state) { return state * LCG64_MUL + LCG64_INC; }

// The 32-bit linear congruential generator 1664525 / 1013904223.
constexpr std::uint32_t lcg32_step(std::uint32_t state) { return state * 1664525u + 1013904223u; }

// One xorshift32 step (shifts 13, 17, 5); a zero state is first taken as 1.
constexpr std::uint32_t xorshift32_step(std::uint32_t x) {
    if (x == 0) x = 1;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Mulberry32: a draw adds 0x6D2B79F5 to the state and mixes the new state.
struct Mulberry32 {
    std::uint32_t state = 0;

    constexpr std::uint32_t next_u32() {
        state += 0x6D2B79F5u;
        std::uint32_t t = state;
        t = (t ^ (t >> 15)) * (t | 1u);
        t ^= t + (t ^ (t >> 7)) * (t | 61u);
        return t ^ (t >> 14);
    }
    // The next draw / 2^32, in [0, 1).
    constexpr double next_f64() { return static_cast<double>(next_u32()) / 4294967296.0; }
};

// [SECTION] SipHash-1-3

// SipHash-1-3 with a zero key over a byte stream fed in pieces; content keys
// and change stamps.
class SipHasher13 {
public:
    void write(std::span<const std::uint8_t> bytes);
    void write(std::string_view bytes);
    void write_u8(std::uint8_t v);
    // Integers as little-endian bytes at their width.
    void write_u32(std::uint32_t v);
    void write_u64(std::uint64_t v);
    void write_usize(std::size_t v) { write_u64(static_cast<std::uint64_t>(v)); }
    void write_i32(std::int32_t v) { write_u32(static_cast<std::uint32_t>(v)); }
    void write_i64(std::int64_t v) { write_u64(static_cast<std::uint64_t>(v)); }
    // A string: its UTF-8 bytes followed by 0xFF.
    void write_str(std::string_view s);

    // The hash of everything written so far (the hasher stays usable).
    std::uint64_t finish() const;

private:
    std::uint64_t v0_ = 0x736F6D6570736575ull;
    std::uint64_t v1_ = 0x646F72616E646F6Dull;
    std::uint64_t v2_ = 0x6C7967656E657261ull;
    std::uint64_t v3_ = 0x7465646279746573ull;
    std::uint64_t tail_ = 0;     // bytes not yet compressed, little-endian
    std::size_t tail_len_ = 0;   // 0 to 7
    std::uint64_t length_ = 0;   // total bytes written
};

// SipHash-1-3 with a zero key of one byte sequence.
std::uint64_t siphash13(std::span<const std::uint8_t> bytes);

}  // namespace mirt::core::hash
