#pragma once
// 2D colliders (box and circle) scaled by their object's scale, pointer
// picking, and trigger overlap reports.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "component.h"

namespace taman {

class Collider2D : public Component {
 public:
  Vec3 offset{0, 0, 0};
  bool is_trigger = true;
  // World-space bounds: centre and half extents.
  struct Bounds {
    float cx, cy, hx, hy;
  };
  virtual Bounds bounds() const = 0;
  virtual bool contains(Vec3 world_point) const = 0;
  bool is_circle() const { return circle_; }

 protected:
  bool circle_ = false;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec3 size{1, 1, 0};
  BoxCollider2D() { circle_ = false; }
  Bounds bounds() const override;
  bool contains(Vec3 p) const override;
  static void declare(Decl<BoxCollider2D>& d) {
    d.doc("A 2D box area: takes the pointer and reports trigger overlaps.");
    d.field("size", &BoxCollider2D::size);
    d.field("offset", static_cast<Vec3 BoxCollider2D::*>(&Collider2D::offset));
    d.field("is_trigger", static_cast<bool BoxCollider2D::*>(&Collider2D::is_trigger));
  }
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  CircleCollider2D() { circle_ = true; }
  Bounds bounds() const override;
  bool contains(Vec3 p) const override;
  float world_radius() const;
  static void declare(Decl<CircleCollider2D>& d) {
    d.doc("A 2D circle area: takes the pointer and reports trigger overlaps.");
    d.field("radius", &CircleCollider2D::radius);
    d.field("offset", static_cast<Vec3 CircleCollider2D::*>(&Collider2D::offset));
    d.field("is_trigger", static_cast<bool CircleCollider2D::*>(&Collider2D::is_trigger));
  }
};

// Exact overlap of two collider shapes; touching edges count as overlapping.
bool colliders_overlap(const Collider2D& a, const Collider2D& b);

class Physics2D {
 public:
  // One step of overlap reports (once per frame, step 3 of the frame).
  void step(World& w);
  // The object whose enabled collider is under the world point and nearest
  // the camera (smallest world z); ties go to the later one in hierarchy order.
  Object* pick(World& w, Vec3 world_point);
  // Pairs overlapping after the last step.
  size_t contact_count() const { return contacts_.size(); }
  void clear() { contacts_.clear(); }

 private:
  struct Contact {
    CompRef<Collider2D> a, b;
    ObjRef oa, ob;
  };
  std::unordered_map<uint64_t, Contact> contacts_;
  std::vector<Collider2D*> live_;
};

}  // namespace taman
