#pragma once
// 2D colliders (box and circle) scaled by their object's scale, pointer
// picking, and trigger overlap reports (docs/physics.md).
#include <cstdint>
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
  virtual Bounds bounds() const = 0;
  virtual bool contains(Vec3 world_point) const = 0;
  bool is_circle() const { return circle_; }

  // A collider takes part in overlaps while it is enabled on an active object.
  void on_enable() override;
  void on_disable() override;
  bool live() const { return live_index_ >= 0; }

 protected:
  bool circle_ = false;

 private:
  friend class Physics2D;
  int live_index_ = -1;    // position in the physics' live list
  uint64_t key_ = 0;       // (object creation serial, component position): orders reports
  int32_t body_ = -1;      // its place among the last step's bodies, or -1
};

class BoxCollider2D : public Collider2D {
 public:
  Vec3 size{1, 1, 0};
  BoxCollider2D() { circle_ = false; }
  Bounds bounds() const override;
  bool contains(Vec3 p) const override;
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
  CircleCollider2D() { circle_ = true; }
  Bounds bounds() const override;
  bool contains(Vec3 p) const override;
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

// Exact overlap of two shapes given by their bounds; touching edges count as
// overlapping; a shape with a non-finite centre or extent overlaps nothing.
bool shapes_overlap(const Collider2D::Bounds& a, bool a_circle, const Collider2D::Bounds& b, bool b_circle);
// Exact overlap of two colliders as they stand now.
bool colliders_overlap(const Collider2D& a, const Collider2D& b);

class Physics2D {
 public:

  // How candidate pairs are found. The plain loop over all pairs is the
  // reference the grid is tested and measured against.
  enum class BroadPhase { Grid, AllPairs };

  // One step of overlap reports (once per frame, step 3 of the frame).
  void step(World& w);
  // The object whose enabled collider is under the world point and nearest
  // the camera (smallest world z); ties go to the later one in hierarchy order.
  Object* pick(World& w, Vec3 world_point);

  void set_broad_phase(BroadPhase b) { broad_ = b; }
  BroadPhase broad_phase() const { return broad_; }
  // Pairs overlapping after the last step (less those that ended since).
  size_t contact_count() const { return contacts_.size(); }
  size_t live_count() const { return live_count_; }
  // The pairs the last step's broad phase put to a test (for the benchmark).
  size_t last_tests() const { return tests_; }

  // Called by colliders as they become live or stop being live.
  void add(Collider2D& c);
  void remove(Collider2D& c);

 private:
  struct Body {
    Object* obj;
    uint64_t key;
    Collider2D::Bounds b;
    uint32_t group;  // the same for the colliders of one object
    uint8_t mask;    // which reports its object's components take (bit 1 << kind)
    bool circle, trigger;
  };
  struct Pair {
    uint32_t ia, ib;  // indices into bodies_, ia < ib (bodies are in key order)
  };
  // One overlapping pair. A contact that is not dead has both colliders
  // live since it began: switching one off marks its contacts dead first, and
  // objects are destroyed only after their colliders are switched off, so
  // the objects of a contact that is not dead are always valid.
  struct Contact {
    uint64_t ka, kb;
    Object *oa, *ob;
    uint32_t ia, ib;  // the colliders' bodies in the last step
    uint32_t epoch;   // the world's hooks epoch when ha and hb were read
    uint8_t ha, hb;   // which reports each object's components take (bit 1 << kind)
    bool announced;   // its start has been reported
    bool stayed;      // it was a contact before this step
    bool dead;        // ended by a collider switched off; its stop has gone out
  };
  void gather();
  void sort_pairs();
  void pairs_all();
  void pairs_grid();
  void consider(uint32_t i, uint32_t j);
  void dispatch(World& w, Contact& c, int kind);

  std::vector<Collider2D*> live_;  // in key order; null where one was switched off
  size_t live_count_ = 0, live_holes_ = 0;
  bool live_unsorted_ = false;
  std::vector<uint32_t> pair_start_;
  std::vector<Pair> pair_tmp_;
  double cell_ = 1.0;
  uint32_t cell_n_ = 0, cell_age_ = 0;
  std::vector<Body> bodies_;
  std::vector<uint64_t> keys_;  // the bodies' keys, apart for the merge
  std::vector<Pair> pairs_;
  std::vector<Contact> contacts_;  // sorted by (ka, kb)
  std::vector<uint32_t> body_contacts_;  // contacts not dead, by body
  std::vector<Contact> ended_, next_;
  // A body's entry in one cell, with a copy of what the exact test reads.
  struct CellEntry {
    Collider2D::Bounds b;
    uint32_t body;
    uint32_t group_flags;  // group << 2 | trigger << 1 | circle
  };
  std::vector<CellEntry> sorted_;
  std::vector<uint64_t> sorted_cells_;  // each entry's cell, when cells are hashed
  std::vector<uint32_t> entry_bucket_, big_, bucket_start_, cand_;
  // The cells of a collider's corners, and the first column of its reach.
  struct Span {
    int32_t x0, y0, x1, y1, qx;
  };
  std::vector<Span> spans_, sorted_spans_;
  std::vector<float> extents_;
  std::vector<uint32_t> fill_;
  std::vector<char> is_big_;
  BroadPhase broad_ = BroadPhase::Grid;
  size_t tests_ = 0;
};

}  // namespace taman
