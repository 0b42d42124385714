#pragma once
// Double-precision 3-vector helpers (dot, cross, length, normalise, angle)
// for any record with double x, y, z: glm::dvec3 and the city generator's
// DVec3.
//
// The sums run x, then y, then z, so results match the hand-written forms
// bit for bit. Call them qualified (vec::dot): an unqualified call on a
// glm::dvec3 would also find glm's own functions.

#include <cmath>
#include <concepts>
#include <type_traits>
#include <utility>

#include "core/base/num.h"

namespace mirt::core::vec {

// A record with double members x, y, z that is built from {x, y, z}.
template <class V>
concept Vec3d = requires(const V& v) {
    requires std::same_as<std::remove_cvref_t<decltype(v.x)>, double>;
    requires std::same_as<std::remove_cvref_t<decltype(v.y)>, double>;
    requires std::same_as<std::remove_cvref_t<decltype(v.z)>, double>;
    V{v.x, v.y, v.z};
};

template <Vec3d V>
constexpr double dot(const V& a, const V& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

template <Vec3d V>
constexpr V cross(const V& a, const V& b) {
    return V{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <Vec3d V>
double length(const V& a) {
    return std::sqrt(dot(a, a));
}

// Each component divided by the length; a vector of length exactly 0 is
// divided by 1, so a zero vector stays zero. NaN passes through.
template <Vec3d V>
V normalise(const V& a) {
    double len = length(a);
    if (len == 0.0) len = 1.0;
    return V{a.x / len, a.y / len, a.z / len};
}

// The angle in radians between two unit directions: acos of their dot
// product clamped to -1..1.
template <Vec3d V>
double angle_between(const V& a, const V& b) {
    return std::acos(num::clamp(dot(a, b), -1.0, 1.0));
}

// The tangent frame (t1, t2) at n: t1 = normalise(h x n) and t2 = n x t1
// (not normalised again), where the reference h is (0, 1, 0) while
// |n.y| < 0.99 and (1, 0, 0) from 0.99 on. Right-handed for a unit n.
template <Vec3d V>
std::pair<V, V> dvec3_tangent_basis(const V& n) {
    const V h = std::fabs(n.y) < 0.99 ? V{0.0, 1.0, 0.0} : V{1.0, 0.0, 0.0};
    const V t1 = normalise(cross(h, n));
    return {t1, cross(n, t1)};
}

}  // namespace mirt::core::vec
