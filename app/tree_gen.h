#pragma once
// Generated trees as models: the bark-wood tubes and the leaf cards of a
// species and seed packed with their bark and foliage images into the record
// that loaded glTF models use.

#include <cstdint>

namespace mirt::app {
struct GltfModel;
}

namespace mirt::app::tree_gen {

// Species index 0..6 and seed → a model of exactly two textured parts: the
// wood (alpha cutoff BARK_CUTOFF, the species' baked bark, single-sided) and
// the leaf cards (cutoff 0.45, the painted foliage, double-sided); nothing
// else is set. An undecodable bark image stops the program with "validated
// baked bark texture", a species outside 0..6 with the species table's stop.
GltfModel generate_tree(std::uint32_t species, std::uint32_t seed);

}  // namespace mirt::app::tree_gen
