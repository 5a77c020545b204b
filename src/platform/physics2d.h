#pragma once
// 2D colliders (box and circle) scaled by their object's scale, pointer
// picking, and trigger overlap reports (docs/physics.md).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "component.h"

namespace taman {

class Physics2D;

class Collider2D : public Component {
 public:
  Vec3 offset{0, 0, 0};
  bool is_trigger = true;
  // World-space bounds: centre and half extents (a circle: hx = hy = radius).
  struct Bounds {
    float cx, cy, hx, hy;
  };
  // A collider is a box or a circle (or derives from one of them), so
  // these need no virtual call: the overlap step reads every collider.
  Bounds bounds() const;
  bool contains(Vec3 world_point) const;
  bool is_circle() const { return circle_; }

  // A collider takes part in overlaps while it is enabled on an active object.
  void on_enable() override;
  void on_disable() override;
  bool live() const { return live_index_ >= 0; }

 private:
  friend class BoxCollider2D;
  friend class CircleCollider2D;
  explicit Collider2D(bool circle) : circle_(circle) {}
  bool circle_;
  friend class Physics2D;
  friend struct Physics2DState;
  int live_index_ = -1;    // position in the physics' live list
  uint64_t key_ = 0;       // (object creation serial, component position): orders reports
  int32_t body_ = -1;      // its place among the last step's bodies, or -1
};

class BoxCollider2D : public Collider2D {
 public:
  Vec3 size{1, 1, 0};
  BoxCollider2D() : Collider2D(false) {}
  Bounds box_bounds() const;
  static void declare(Decl<BoxCollider2D>& d) {
    d.doc("A 2D box area: takes the pointer and reports trigger overlaps.");
    d.field("size", &BoxCollider2D::size, "width and height of the box in world units, before the object's scale");
    d.field("offset", &Collider2D::offset, "centre of the area relative to the object's position, in world units");
    d.field("is_trigger", &Collider2D::is_trigger, "the area reports overlaps with other trigger areas");
  }
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  CircleCollider2D() : Collider2D(true) {}
  Bounds circle_bounds() const;
  // The radius times the larger of the object's absolute world scales.
  float world_radius() const;
  static void declare(Decl<CircleCollider2D>& d) {
    d.doc("A 2D circle area: takes the pointer and reports trigger overlaps.");
    d.field("radius", &CircleCollider2D::radius,
            "radius in world units, times the larger of the object's world scales");
    d.field("offset", &Collider2D::offset, "centre of the area relative to the object's position, in world units");
    d.field("is_trigger", &Collider2D::is_trigger, "the area reports overlaps with other trigger areas");
  }
};

inline Collider2D::Bounds BoxCollider2D::box_bounds() const {
  Vec3 p = object().position(), s = object().lossy_scale();
  return {p.x + offset.x * s.x, p.y + offset.y * s.y, std::fabs(size.x * s.x) / 2, std::fabs(size.y * s.y) / 2};
}

inline float CircleCollider2D::world_radius() const {
  Vec3 s = object().lossy_scale();
  return std::fabs(radius) * std::max(std::fabs(s.x), std::fabs(s.y));
}

inline Collider2D::Bounds CircleCollider2D::circle_bounds() const {
  Vec3 p = object().position(), s = object().lossy_scale();
  float r = world_radius();
  return {p.x + offset.x * s.x, p.y + offset.y * s.y, r, r};
}

inline Collider2D::Bounds Collider2D::bounds() const {
  return circle_ ? static_cast<const CircleCollider2D*>(this)->circle_bounds()
                 : static_cast<const BoxCollider2D*>(this)->box_bounds();
}

inline bool Collider2D::contains(Vec3 q) const {
  Bounds b = bounds();
  if (circle_) {
    float dx = q.x - b.cx, dy = q.y - b.cy;
    return dx * dx + dy * dy <= b.hx * b.hx;
  }
  return std::fabs(q.x - b.cx) <= b.hx && std::fabs(q.y - b.cy) <= b.hy;
}

// Exact overlap of two shapes given by their bounds; touching edges count as
// overlapping; a shape with a non-finite centre or extent overlaps nothing.
bool shapes_overlap(const Collider2D::Bounds& a, bool a_circle, const Collider2D::Bounds& b, bool b_circle);
// Exact overlap of two colliders as they stand now.
bool colliders_overlap(const Collider2D& a, const Collider2D& b);

struct Physics2DState;

class Physics2D {
 public:
  Physics2D();
  ~Physics2D();
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  // How candidate pairs are found. The plain loop over all pairs is the
  // reference the grid is tested and measured against.
  enum class BroadPhase { Grid, AllPairs };

  // One step of overlap reports (once per frame, step 3 of the frame).
  void step(World& w);
  // The object whose enabled collider is under the world point and nearest
  // the camera (smallest world z); ties go to the later one in hierarchy
  // order. Right after a step, before any hook has run, it looks in the
  // step's grid; otherwise it tests the live colliders one by one.
  Object* pick(World& w, Vec3 world_point);
  // The same answer by a walk of the whole hierarchy: the reference the
  // pick is tested against.
  Object* pick_walk(World& w, Vec3 world_point);
  // A hook ran: the step's grid may no longer hold the colliders as they are.
  void hooks_ran();

  void set_broad_phase(BroadPhase b);
  BroadPhase broad_phase() const;
  // Pairs overlapping after the last step (less those that ended since).
  size_t contact_count() const;
  size_t live_count() const;
  // The pairs the last step's broad phase put to a test (for the benchmark);
  // 0 when no collider changed since the step before, which keeps its pairs.
  size_t last_tests() const;

  // Called by colliders as they become live or stop being live.
  void add(Collider2D& c);
  void remove(Collider2D& c);

 private:
  std::unique_ptr<Physics2DState> s_;
};

}  // namespace taman
