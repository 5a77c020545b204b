#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// The overlap step's own state: the live colliders, the bodies of a step,
// the grid broad phase, contacts and the pick index. Only physics2d.cpp and
// its tests look inside.
#include <cstdint>
#include <vector>

#include "physics2d.h"

namespace taman {

struct Physics2DState {
  using BroadPhase = Physics2D::BroadPhase;
  struct Body {
    Object* obj;
    uint64_t key;
    Collider2D::Bounds b;
    uint32_t group;  // the same for the colliders of one object
    uint32_t slot;   // its object's slot (Object::index)
    bool circle, trigger;
    uint8_t hooks;  // which reports its object takes (bit 1 << kind), as of hooks_epoch_
    float z;  // its object's world z, for picking
    float shape[4];  // the collider's offset x, y and size x, y (a circle: radius, 0) it was made from
  };
  struct Pair {
    uint32_t ia, ib;  // indices into bodies_, ia < ib (bodies are in key order)
  };
  // One overlapping pair. A contact that is not dead has both colliders
  // live since it began: switching one off marks its contacts dead first, and
  // objects are destroyed only after their colliders are switched off, so
  // the objects of a contact that is not dead are always valid.
  // Its colliders are those of bodies ia and ib of the last step, so its
  // order is that of their keys.
  struct Contact {
    Object *oa, *ob;
    // Each object's only component that takes overlap reports, once a report
    // has found it (as of epoch); null when not yet known or when several do.
    Component *ra, *rb;
    uint32_t ia, ib;  // the colliders' bodies in the last step
    uint32_t epoch;   // the world's hooks epoch when ha and hb were read
    uint8_t ha, hb;   // which reports each object's components take (bit 1 << kind)
    // One byte for the three, so a contact takes 48 bytes.
    bool announced : 1;  // its start has been reported
    bool stayed : 1;     // it was a contact before this step
    bool dead : 1;       // ended by a collider switched off; its stop has gone out
  };
  void step(World& w);
  // Whether the bodies are the last step's, collider for collider, bit for bit.
  bool gather(World& w);
  bool gather_moved(World& w, bool& ok);
  void sort_pairs();
  void pairs_all();
  void pairs_grid();
  // The stages of pairs_grid.
  void measure_cell(uint32_t n);
  uint32_t span_bodies(uint32_t n);
  void file_bodies(uint32_t n, uint32_t filed);
  void pairs_filed(uint32_t filed);
  void pairs_with_big(uint32_t n);
  void consider(uint32_t i, uint32_t j);
  template <bool Stable, bool Partial>
  void merge();
  void dispatch(World& w, Contact& c, int kind);
  // Delivers one kind of report for the contacts at(0) .. at(n - 1) in turn
  // that are ready for it when their turn comes.
  template <class At, class Ready>
  void deliver(World& w, size_t n, int kind, At at, Ready ready);
  // Fetches, a few reports ahead, what delivering one to an object reads: in
  // stage 0 its hooks and active flag, and its only taker if known, else its
  // component list; in stage 1 the list's entries if they are to be read.
  static void fetch_ahead(const Object* o, const Component* taker, int stage);
  void add(Collider2D& c);
  void remove(Collider2D& c);
  Object* pick_grid(World& w, Vec3 p);
  Object* pick_live(World& w, Vec3 p);

  std::vector<Collider2D*> live_;  // in key order; null where one was switched off
  size_t live_count_ = 0, live_holes_ = 0;
  bool live_unsorted_ = false;
  bool live_changed_ = true;  // a collider became live or stopped being live since the last step
  std::vector<uint32_t> pair_start_;
  std::vector<Pair> pair_tmp_;
  double cell_ = 1.0;
  uint32_t cell_n_ = 0, cell_age_ = 0;
  std::vector<Body> bodies_, last_bodies_;
  // Which bodies' bounds or trigger flag changed in this step (when the
  // bodies are the last step's, index for index), and the list to clear them.
  std::vector<uint8_t> body_moved_;
  std::vector<uint32_t> moved_bodies_;
  // Whether pairs_ holds only the pairs with a body that changed: the pairs
  // of two unchanged bodies are the last step's, kept in the contacts.
  bool partial_ = false;
  bool pairs_full_ = false;  // pairs_ holds every pair of the bodies as they are
  // A collider whose bounds are not finite takes part in no overlap, but an
  // infinite box still contains points; the pick looks at these one by one.
  struct Odd {
    Object* obj;
    Collider2D::Bounds b;
    bool circle;
    float z;
  };
  std::vector<Odd> odd_;
  std::vector<uint64_t> keys_;  // the bodies' keys, apart for the merge
  std::vector<Pair> pairs_;
  std::vector<Contact> contacts_;  // sorted by their colliders' keys
  std::vector<uint32_t> body_contacts_;  // contacts not dead, by body
  std::vector<Contact> ended_, next_;
  std::vector<uint32_t> started_;  // the contacts that start this step, by place in contacts_
  uint32_t hooks_epoch_ = 0;       // the world's hooks epoch when the bodies' hooks were read
  // A body's entry in one cell, with a copy of what the exact test reads.
  struct CellEntry {
    Collider2D::Bounds b;
    uint32_t body;
    uint32_t group_flags;  // group << 3 | changed << 2 | trigger << 1 | circle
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
  BroadPhase broad_ = BroadPhase::Grid, last_broad_ = BroadPhase::Grid;
  size_t tests_ = 0;
  bool have_last_ = false;  // last_bodies_ and pairs_ are from a step
  bool regathered_ = false;  // the step's bodies are new: the last step's are in last_bodies_
  // The grid as the last step left it, for picking: filed entries by bucket
  // (dense cells or hashed), the colliders too large for a cell, and
  // whether it still holds the colliders as they are (no hook has run and no
  // transform changed since it was made).
  bool grid_built_ = false, dense_ = false, pick_fresh_ = false;
  int32_t gx0_ = 0, gy0_ = 0, gx1_ = -1, gy1_ = -1;
  int64_t nx_ = 0;
  uint32_t mask_ = 0;
  uint64_t pick_version_ = 0;
};

}  // namespace taman
