#pragma once
// Small value types shared by every part of the engine: 3-vectors, colours
// and the per-frame easing step.
#include <algorithm>
#include <cmath>

namespace taman {

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend constexpr bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  constexpr float sqr_length() const { return x * x + y * y + z * z; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend constexpr bool operator==(Color p, Color q) {
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
  }
};

inline float clamp01(float f) { return std::clamp(f, 0.0f, 1.0f); }

// One easing step: value + (goal - value) * clamp(f, 0, 1), per coordinate.
inline Vec3 ease(Vec3 value, Vec3 goal, float f) {
  const float c = clamp01(f);
  return {value.x + (goal.x - value.x) * c, value.y + (goal.y - value.y) * c,
          value.z + (goal.z - value.z) * c};
}

}  // namespace taman
