// Hashes and generators against reference values.
#include "core/base/hash.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace mirt::core;

TEST(Hash, SplitMix64ReferenceOutputs) {
    const struct {
        std::uint64_t seed;
        std::array<std::uint64_t, 5> outputs;
    } cases[] = {
        {0, {0xE220A8397B1DCDAFull, 0x6E789E6AA1B965F4ull, 0x06C45D188009454Full,
             0xF88BB8A8724C81ECull, 0x1B39896A51A8749Bull}},
        {1234567, {6457827717110365317ull, 3203168211198807973ull, 9817491932198370423ull,
                   4593380528125082431ull, 16408922859458223821ull}},
    };
    for (const auto& c : cases) {
        std::uint64_t state = c.seed;
        for (std::uint64_t want : c.outputs) EXPECT_EQ(hash::splitmix64_next(state), want) << c.seed;
    }
    // The output function alone: a state stepped once from 0 is the gamma.
    EXPECT_EQ(hash::splitmix64_mix(hash::SPLITMIX64_GAMMA), 0xE220A8397B1DCDAFull);
}

TEST(Hash, Fmix64) {
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {
        {0, 0},
        {1, 0xB456BCFC34C2CB2Cull},
        {0xDEADBEEF, 0xD24BD59F862A1DACull},
        {0xFFFFFFFFFFFFFFFFull, 0x64B5720B4B825F21ull},
    };
    for (auto [in, out] : cases) EXPECT_EQ(hash::fmix64(in), out) << in;
}

TEST(Hash, Fnv1a) {
    const struct {
        const char* text;
        std::uint32_t h32;
        std::uint64_t h64;
    } cases[] = {
        {"", 0x811C9DC5u, 0xCBF29CE484222325ull},
        {"a", 0xE40C292Cu, 0xAF63DC4C8601EC8Cull},
        {"foobar", 0xBF9CF968u, 0x85944171F73967E8ull},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hash::fnv1a32(c.text), c.h32) << c.text;
        EXPECT_EQ(hash::fnv1a64(c.text), c.h64) << c.text;
    }
    // Fed in pieces it is the same hash; a u64 goes in as eight LE bytes.
    hash::Fnv1a64 h;
    h.write("foo");
    h.write("bar");
    EXPECT_EQ(h.state, 0x85944171F73967E8ull);
    hash::Fnv1a64 key;
    key.write("loading");
    key.write_u64_le(0x4849);
    EXPECT_EQ(key.state, hash::fnv1a64(std::string("loading") + std::string("\x49\x48\0\0\0\0\0\0", 8)));
}

TEST(Hash, SmallGenerators) {
    // xorshift32: Marsaglia's example value; a zero state acts as 1.
    EXPECT_EQ(hash::xorshift32_step(2463534242u), 723471715u);
    EXPECT_EQ(hash::xorshift32_step(1u), 0x42021u);
    EXPECT_EQ(hash::xorshift32_step(0u), 0x42021u);

    EXPECT_EQ(hash::lcg32_step(0u), 1013904223u);
    EXPECT_EQ(hash::lcg32_step(1u), 0x3C88596Cu);
    EXPECT_EQ(hash::lcg32_step(0xFFFFFFFFu), 0x3C558D52u);
    EXPECT_EQ(hash::lcg64_step(0), 1442695040888963407ull);
    EXPECT_EQ(hash::lcg64_step(1), 0x6C576FAC43FD007Cull);
    EXPECT_EQ(hash::lcg64_step(hash::lcg64_step(1)), 0x826886B3864A1B1Bull);

    const std::pair<std::uint32_t, std::uint32_t> pcg[] = {
        {0, 0x07BB2FE2u}, {1, 0xA8BEEA3Cu}, {42, 0x48F432FFu}, {0xFFFFFFFFu, 0xE62A4902u}};
    for (auto [in, out] : pcg) EXPECT_EQ(hash::pcg_hash(in), out) << in;
}

TEST(Hash, Mulberry32) {
    hash::Mulberry32 ocean{90210};
    for (std::uint32_t want : {0x481F7424u, 0xBC762D44u, 0xEBE96BD6u, 0x2BF66151u}) {
        EXPECT_EQ(ocean.next_u32(), want);
    }
    hash::Mulberry32 zero{0};
    EXPECT_DOUBLE_EQ(zero.next_f64(), 0.26642920868471265);
    EXPECT_DOUBLE_EQ(zero.next_f64(), 0.0003297457005828619);
    EXPECT_EQ(zero.state, 2u * 0x6D2B79F5u);
}

std::uint64_t sip(std::string_view s) {
    return hash::siphash13(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

TEST(Hash, SipHash13ZeroKey) {
    // Reference values of an independent SipHash-1-3 with a zero key.
    std::string bytes64;
    for (int i = 0; i < 64; ++i) bytes64 += static_cast<char>(i);
    const struct {
        std::string in;
        std::uint64_t want;
    } cases[] = {
        {"a", 0x407448D2B89B1813ull},
        {"abc", 0xC03BC3A0042630F2ull},
        {"abcdefg", 0x6DB12AAE9070F506ull},   // one byte short of a word
        {"abcdefgh", 0x3F7B849C0B8E35EAull},  // exactly one word
        {"hello world", 0xB1B1F2E707E4AC8Aull},
        {bytes64, 0x75E05FD5BBC870C6ull},
    };
    for (const auto& c : cases) EXPECT_EQ(sip(c.in), c.want) << c.in;
}

TEST(Hash, SipHasherStreamsAndTypedWrites) {
    // Splitting the stream anywhere gives the same hash.
    const std::string text = "hello world, a longer stream of bytes";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        hash::SipHasher13 h;
        h.write(std::string_view(text).substr(0, cut));
        h.write(std::string_view(text).substr(cut));
        EXPECT_EQ(h.finish(), sip(text)) << cut;
    }

    // Texture key: LE32 width, LE32 height, LE64 byte count, then the bytes.
    hash::SipHasher13 tex;
    tex.write_u32(5);
    tex.write_u32(7);
    tex.write_usize(3);
    const std::uint8_t px[] = {1, 2, 3};
    tex.write(px);
    EXPECT_EQ(tex.finish(), 0x2A85EC69A2688D70ull);

    // A string is its bytes followed by 0xFF.
    hash::SipHasher13 s;
    s.write_str("grijs");
    EXPECT_EQ(s.finish(), 0xAA785DEE2FF847F5ull);
    EXPECT_EQ(s.finish(), sip("grijs\xFF"));
}

}  // namespace
