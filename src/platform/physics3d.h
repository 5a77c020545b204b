#pragma once
// 3D colliders (box and sphere) on layers, rigid bodies that group the
// colliders below them, and ray casts against a layer mask (docs/physics.md).
// There is no simulation: the colliders only answer rays.
#include <cstdint>
#include <limits>
#include <vector>

#include "component.h"

namespace taman {

class Camera;

// A ray: origin and direction (any length but zero; casts use it normalized).
struct Ray {
  Vec3 origin;
  Vec3 direction{0, 0, 1};
};

class Collider3D;

// The nearest hit of a ray cast. `object` is the object of the rigid body the
// collider belongs to, or the collider's own object when it belongs to none.
// A miss leaves every member empty: no collider, no object, the zero point.
struct RayHit {
  Collider3D* collider = nullptr;  // valid until the next frame's changes
  Object* object = nullptr;
  Vec3 point;                      // where the ray enters the shape, world units
  float distance = 0;              // from the ray's origin to the point, world units
  explicit operator bool() const { return collider != nullptr; }
};

// Groups the 3D colliders of its object and of its children (down to the next
// rigid body): a ray that hits any of them names this object. It simulates
// nothing; its enabled flag does not matter.
class Rigidbody : public Component {
 public:
  static void declare(Decl<Rigidbody>& d) {
    d.doc("Groups the 3D colliders of its object and its children: a ray hit on any of them names this object.");
  }
};

class Collider3D : public Component {
 public:
  Vec3 center{0, 0, 0};  // offset from the object's position, before scale

  // The world-space shape: for a box its centre and half extents, for a
  // sphere its centre and radius (in h.x).
  struct Shape {
    Vec3 c, h;
  };
  virtual Shape shape() const = 0;
  bool is_sphere() const { return sphere_; }
  // The distance along the unit direction `d` at which a ray from `o` enters
  // the shape, or a negative value when it does not (also when `o` lies inside).
  double enter(Vec3 o, Vec3 d) const;
  // The rigid body this collider belongs to: on its object or the nearest parent.
  Rigidbody* body() const;

  // A collider takes rays while it is enabled on an active object.
  void on_enable() override;
  void on_disable() override;

 protected:
  bool sphere_ = false;

 private:
  friend class Physics3D;
  int live_index_ = -1;
};

class BoxCollider : public Collider3D {
 public:
  Vec3 size{1, 1, 1};
  BoxCollider() { sphere_ = false; }
  Shape shape() const override;
  static void declare(Decl<BoxCollider>& d) {
    d.doc("A 3D box that takes ray casts (touches); on its object's layer.");
    d.field("size", &BoxCollider::size, "width, height and depth in world units, before the object's scale");
    d.field("center", static_cast<Vec3 BoxCollider::*>(&Collider3D::center),
            "the box's centre relative to the object, in world units before scale");
  }
};

class SphereCollider : public Collider3D {
 public:
  float radius = 0.5f;
  SphereCollider() { sphere_ = true; }
  Shape shape() const override;
  static void declare(Decl<SphereCollider>& d) {
    d.doc("A 3D sphere that takes ray casts (touches); on its object's layer.");
    d.field("radius", &SphereCollider::radius,
            "radius in world units, times the largest absolute scale of the object");
    d.field("center", static_cast<Vec3 SphereCollider::*>(&Collider3D::center),
            "the sphere's centre relative to the object, in world units before scale");
  }
};

class Physics3D {
 public:
  // The nearest collider the ray enters within `max_distance`, among the live
  // colliders on layers of `mask`; on equal distances the later one in
  // hierarchy order. A miss returns an empty hit.
  RayHit raycast(World& w, const Ray& r, LayerMask mask,
                 float max_distance = std::numeric_limits<float>::infinity()) const;
  size_t live_count() const { return live_.size(); }

  void add(Collider3D& c);
  void remove(Collider3D& c);

 private:
  std::vector<Collider3D*> live_;
};

}  // namespace taman
