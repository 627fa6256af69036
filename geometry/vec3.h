// Points and directions in three dimensions, and the few operations on them that the antenna's
// figures, its meshes and their drawings need. Lengths in the design's unit; each user says in
// which frame its coordinates are.
#pragma once

#include <cmath>

// In a namespace of their own, found by argument-dependent lookup wherever a Vec3 is handed to
// them, so that `unit`, `dot` and `cross` do not stand in the way of locals of those names.
namespace ombrelta::space {

/// A point or a direction in space.
struct Vec3 {
  double x = 0;
  double y = 0;
  double z = 0;
};

constexpr Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator*(double s, const Vec3& v) { return {s * v.x, s * v.y, s * v.z}; }
constexpr double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double norm(const Vec3& v) { return std::sqrt(dot(v, v)); }
/// `v` scaled to length 1.
inline Vec3 unit(const Vec3& v) { return (1.0 / norm(v)) * v; }

}  // namespace ombrelta::space

namespace ombrelta {
using space::Vec3;
}  // namespace ombrelta
