// SipHash-1-3 with a zero key.
#include "core/base/hash.h"

#include <bit>

namespace mirt::core::hash {

namespace {

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    // One compression round per 8-byte word (the "1" of 1-3).
    void compress(std::uint64_t m) {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

}  // namespace

void SipHasher13::write(std::span<const std::uint8_t> bytes) {
    SipState s{v0_, v1_, v2_, v3_};
    for (std::uint8_t b : bytes) {
        tail_ |= static_cast<std::uint64_t>(b) << (8 * tail_len_);
        if (++tail_len_ == 8) {
            s.compress(tail_);
            tail_ = 0;
            tail_len_ = 0;
        }
    }
    length_ += bytes.size();
    v0_ = s.v0;
    v1_ = s.v1;
    v2_ = s.v2;
    v3_ = s.v3;
}

void SipHasher13::write(std::string_view bytes) {
    write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void SipHasher13::write_u8(std::uint8_t v) { write(std::span(&v, 1)); }

void SipHasher13::write_u32(std::uint32_t v) {
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    write(b);
}

void SipHasher13::write_u64(std::uint64_t v) {
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    write(b);
}

void SipHasher13::write_str(std::string_view s) {
    write(s);
    write_u8(0xFF);
}

std::uint64_t SipHasher13::finish() const {
    SipState s{v0_, v1_, v2_, v3_};
    // The last word: the remaining bytes and the low byte of the length.
    s.compress(tail_ | (length_ << 56));
    s.v2 ^= 0xFF;
    for (int i = 0; i < 3; ++i) s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t siphash13(std::span<const std::uint8_t> bytes) {
    SipHasher13 h;
    h.write(bytes);
    return h.finish();
}

}  // namespace mirt::core::hash
