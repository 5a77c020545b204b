#include "physics2d.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "physics2d_internal.h"
#include "world.h"
#include "engine.h"

namespace taman {

// --- shapes -----------------------------------------------------------------

namespace {
bool same_bits(const Collider2D::Bounds& a, const Collider2D::Bounds& b) {
  uint64_t x[2], y[2];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  return x[0] == y[0] && x[1] == y[1];
}

bool finite(const Collider2D::Bounds& b) {
  return std::isfinite(b.cx) && std::isfinite(b.cy) && std::isfinite(b.hx) && std::isfinite(b.hy);
}
}  // namespace

namespace {
// The exact test of two shapes with finite bounds.
inline bool overlap_finite(const Collider2D::Bounds& ba, bool ca, const Collider2D::Bounds& bb, bool cb) {
  // The bounding boxes first; for two boxes that is the whole test.
  if (!(std::fabs(ba.cx - bb.cx) <= ba.hx + bb.hx && std::fabs(ba.cy - bb.cy) <= ba.hy + bb.hy)) return false;
  if (!ca && !cb) return true;
  if (ca && cb) {
    float dx = ba.cx - bb.cx, dy = ba.cy - bb.cy, r = ba.hx + bb.hx;
    return dx * dx + dy * dy <= r * r;
  }
  const auto& box = ca ? bb : ba;
  const auto& cir = ca ? ba : bb;
  float nx = std::clamp(cir.cx, box.cx - box.hx, box.cx + box.hx);
  float ny = std::clamp(cir.cy, box.cy - box.hy, box.cy + box.hy);
  float dx = cir.cx - nx, dy = cir.cy - ny;
  return dx * dx + dy * dy <= cir.hx * cir.hx;
}
}  // namespace

bool shapes_overlap(const Collider2D::Bounds& ba, bool ca, const Collider2D::Bounds& bb, bool cb) {
  return finite(ba) && finite(bb) && overlap_finite(ba, ca, bb, cb);
}

bool colliders_overlap(const Collider2D& a, const Collider2D& b) {
  return shapes_overlap(a.bounds(), a.is_circle(), b.bounds(), b.is_circle());
}

namespace {
// Which reports an object's components take: bit 1 << kind.
uint8_t report_mask(const Object* o) {
  uint32_t h = o->hooks();
  return uint8_t((h & H_TEXIT ? 1 : 0) | (h & H_TENTER ? 2 : 0) | (h & H_TSTAY ? 4 : 0));
}
}  // namespace

// --- the live list ------------------------------------------------------------

void Collider2D::on_enable() { Engine::of(world()).physics().add(*this); }
void Collider2D::on_disable() { Engine::of(world()).physics().remove(*this); }

void Physics2DState::add(Collider2D& c) {
  if (c.live_index_ >= 0) return;
  pick_fresh_ = false;
  live_changed_ = true;
  c.body_ = -1;  // in no contact until the next step
  // Reports are ordered by the objects' creation order, then by the
  // collider's position among its object's components.
  const auto& comps = c.object().components();
  uint64_t pos = 0;
  for (size_t i = 0; i < comps.size(); ++i)
    if (comps[i].get() == &c) pos = std::min<uint64_t>(i, 0xFFFF);
  c.key_ = (c.object().serial() << 16) | pos;
  // The list stays in key order; a collider switched on again is sorted in at the next step.
  for (auto it = live_.rbegin(); it != live_.rend(); ++it)
    if (*it) {
      if ((*it)->key_ > c.key_) live_unsorted_ = true;
      break;
    }
  c.live_index_ = static_cast<int>(live_.size());
  live_.push_back(&c);
  ++live_count_;
}

void Physics2DState::remove(Collider2D& c) {
  if (c.live_index_ < 0) return;
  pick_fresh_ = false;
  live_changed_ = true;
  live_[static_cast<size_t>(c.live_index_)] = nullptr;  // compacted at the next step
  ++live_holes_;
  --live_count_;
  c.live_index_ = -1;
  if (c.body_ < 0 || body_contacts_[size_t(c.body_)] == 0) return;
  // Its contacts end now, while both objects still exist. They are marked
  // dead in place (the step may be walking the list) and their stops go out
  // after the marks, so a handler may switch off more.
  std::vector<Contact> ended;
  for (Contact& k : contacts_) {
    if (k.dead || (k.ia != uint32_t(c.body_) && k.ib != uint32_t(c.body_))) continue;
    --body_contacts_[k.ia], --body_contacts_[k.ib];
    k.dead = true;
    ended.push_back(k);
  }
  for (Contact& k : ended)
    if (k.announced) dispatch(c.world(), k, 0);
}

// --- the step -------------------------------------------------------------------

namespace {
// What a collider's bounds are made of, besides its object's transform.
void shape_of(const Collider2D* c, float out[4]) {
  out[0] = c->offset.x, out[1] = c->offset.y;
  if (c->is_circle()) {
    out[2] = static_cast<const CircleCollider2D*>(c)->radius, out[3] = 0;
  } else {
    const Vec3& s = static_cast<const BoxCollider2D*>(c)->size;
    out[2] = s.x, out[3] = s.y;
  }
}

bool same_shape(const float a[4], const float b[4]) { return std::memcmp(a, b, 4 * sizeof(float)) == 0; }
}  // namespace

// When the live list is as it was and every collider is finite, only the
// colliders whose object moved or whose shape changed are worked out again;
// `ok` is false when the full gather is needed after all (one went non-finite).
bool Physics2DState::gather_moved(World& w, bool& ok) {
  bool same = true;
  const size_t n = live_.size();
  Body* bodies = bodies_.data();
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      const char* ahead = reinterpret_cast<const char*>(live_[i + kAhead]);
      __builtin_prefetch(ahead + 32);
      __builtin_prefetch(ahead + 96);
      // A moved object's transform is read below.
      const Body& later = bodies[i + kAhead];
      if (Engine::of(w).moved(later.slot)) {
        __builtin_prefetch(reinterpret_cast<const char*>(later.obj) + 16);
        __builtin_prefetch(reinterpret_cast<const char*>(later.obj) + 47);
      }
    }
    const Collider2D* c = live_[i];
    Body& body = bodies[i];
    float shape[4];
    shape_of(c, shape);
    if (!Engine::of(w).moved(body.slot) && same_shape(shape, body.shape) && c->is_trigger == body.trigger) continue;
    const Collider2D::Bounds b = c->bounds();
    if (!finite(b)) {
      ok = false;
      return false;
    }
    if (!same_bits(b, body.b) || c->is_trigger != body.trigger) {
      same = false;
      body_moved_[i] = 1;
      moved_bodies_.push_back(uint32_t(i));
    }
    body.b = b;
    body.trigger = c->is_trigger;
    body.z = body.obj->position().z;
    std::memcpy(body.shape, shape, sizeof shape);
  }
  ok = true;
  return same;
}

bool Physics2DState::gather(World& w) {
  for (uint32_t i : moved_bodies_) body_moved_[i] = 0;
  moved_bodies_.clear();
  if (have_last_ && !live_changed_ && odd_.empty() && bodies_.size() == live_.size()) {
    bool ok = false;
    const bool same = gather_moved(w, ok);
    if (ok) {
      Engine::of(w).clear_moved();
      regathered_ = false;
      return same;
    }
  }
  regathered_ = true;
  live_changed_ = false;
  if (live_holes_ || live_unsorted_) {
    std::erase(live_, nullptr);
    if (live_unsorted_)
      std::sort(live_.begin(), live_.end(), [](const Collider2D* a, const Collider2D* b) { return a->key_ < b->key_; });
    for (size_t i = 0; i < live_.size(); ++i) live_[i]->live_index_ = static_cast<int>(i);
    live_holes_ = 0;
    live_unsorted_ = false;
  }
  bodies_.swap(last_bodies_);
  odd_.clear();
  const size_t nl = live_.size(), last_n = last_bodies_.size();
  bodies_.resize(nl);
  keys_.resize(nl);
  Body* out = bodies_.data();
  uint64_t* keys = keys_.data();
  const Body* before = last_bodies_.data();
  size_t nb = 0;
  // The list is in key order, so an object's colliders are neighbours.
  uint32_t group = 0;
  const Object* last = nullptr;
  // The colliders and their objects lie all over the heap: each is fetched
  // a few turns ahead (the collider first, its object once it has arrived).
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < nl; ++i) {
    if (i + 2 * kAhead < nl) {
      const char* ahead = reinterpret_cast<const char*>(live_[i + 2 * kAhead]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
    }
    if (i + kAhead < nl) {
      const char* ahead = reinterpret_cast<const char*>(&live_[i + kAhead]->object());
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 63);
    }
    Collider2D* c = live_[i];
    const Collider2D::Bounds b = c->bounds();
    Object* o = &c->object();
    if (!finite(b)) {  // overlaps nothing
      c->body_ = -1;
      odd_.push_back({o, b, c->is_circle(), o->position().z});
      continue;
    }
    group += o != last;
    last = o;
    c->body_ = int32_t(nb);
    Body& body = out[nb];
    body = {o, c->key_, b, group, o->index(), c->is_circle(), c->is_trigger, report_mask(o), o->position().z, {}};
    shape_of(c, body.shape);
    keys[nb] = c->key_;
    ++nb;
  }
  bodies_.resize(nb);
  keys_.resize(nb);
  body_moved_.assign(nb, 0);
  moved_bodies_.clear();
  hooks_epoch_ = Engine::of(w).hooks_epoch();
  Engine::of(w).clear_moved();
  if (nb != last_n) return false;
  // Still the last step's bodies, bit for bit? From the end: the colliders
  // made last are the likeliest to have moved.
  for (size_t i = nb; i-- > 0;) {
    const Body &x = out[i], &y = before[i];
    if (x.key != y.key || !same_bits(x.b, y.b) || x.circle != y.circle || x.trigger != y.trigger) return false;
  }
  return true;
}

void Physics2DState::consider(uint32_t i, uint32_t j) {
  const Body &a = bodies_[i], &b = bodies_[j];
  if (a.group == b.group || (!a.trigger && !b.trigger)) return;
  ++tests_;
  if (!overlap_finite(a.b, a.circle, b.b, b.circle)) return;  // bodies have finite bounds
  pairs_.push_back(i < j ? Pair{i, j} : Pair{j, i});
}

namespace {
constexpr uint32_t kCircleFlag = 1, kTriggerFlag = 2, kChangedFlag = 4, kGroupShift = 3;
}

// The reference: every pair, the same tests as consider(), written out so
// the loop is as tight as a plain loop gets.
void Physics2DState::pairs_all() {
  const auto n = static_cast<uint32_t>(bodies_.size());
  size_t tests = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const Body& a = bodies_[i];
    for (uint32_t j = i + 1; j < n; ++j) {
      const Body& b = bodies_[j];
      if (a.group == b.group || (!a.trigger && !b.trigger)) continue;
      ++tests;
      if (overlap_finite(a.b, a.circle, b.b, b.circle)) pairs_.push_back({i, j});
    }
  }
  tests_ += tests;
}

namespace {
constexpr double kCellLimit = 1073741824.0;  // 2^30: cell coordinates stay far from overflow
// The cell of a coordinate, by multiplying with the inverse cell size. Any
// monotonic mapping keeps the filing and reach rules exact.
int32_t cell_of(double v, double inv_cell) {
  // Shifted to be positive, truncation is the floor (to within rounding,
  // which keeps the mapping monotonic).
  double c = std::clamp(v * inv_cell, -kCellLimit, kCellLimit) + kCellLimit;
  return static_cast<int32_t>(static_cast<int64_t>(c) - static_cast<int64_t>(kCellLimit));
}
uint64_t cell_key(int32_t x, int32_t y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }
uint32_t cell_hash(int32_t x, int32_t y) { return uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u; }
}  // namespace

namespace {
// The bucket of a cell: its place in the dense array of the grid's area, or
// its hash.
inline uint32_t bucket_index(bool dense, int32_t gx0, int32_t gy0, int64_t nx, uint32_t mask, int32_t x, int32_t y) {
  return dense ? uint32_t((int64_t(x) - gx0) + (int64_t(y) - gy0) * nx) : (cell_hash(x, y) & mask);
}
}  // namespace

// The grid broad phase, in stages: 1. the cell size, 2. each collider's
// cells, 3. the colliders filed by bucket, 4. the pairs of filed colliders,
// 5. the pairs of the colliders too large for a cell.
void Physics2DState::pairs_grid() {
  const auto n = static_cast<uint32_t>(bodies_.size());
  big_.clear();
  if (n < 2) return;
  measure_cell(n);                             // 1
  const uint32_t filed = span_bodies(n);       // 2
  file_bodies(n, filed);                       // 3
  pairs_filed(filed);                          // 4
  if (!big_.empty()) pairs_with_big(n);        // 5
}

void Physics2DState::measure_cell(uint32_t n) {
  // Cell size: the largest collider extent up to four times the median, so
  // a collider fits in a cell and overlaps only colliders filed in its own
  // or the neighbouring cells. Larger colliders are tested against all.
  // It is measured again every 32 steps or when the count changes much; it
  // affects the speed only, never the pairs found.
  if (cell_age_ == 0 || n > cell_n_ * 5 / 4 || n < cell_n_ * 3 / 4) {
    std::vector<float>& ext = extents_;
    ext.resize(n);
    for (uint32_t i = 0; i < n; ++i) ext[i] = 2 * std::max(bodies_[i].b.hx, bodies_[i].b.hy);
    std::nth_element(ext.begin(), ext.begin() + n / 2, ext.end());
    const float limit = 4 * ext[n / 2];
    float largest = 0;
    for (float e : ext)
      if (e <= limit) largest = std::max(largest, e);
    cell_ = double(largest) * 1.001;
    if (!(cell_ > 1e-6) || !std::isfinite(cell_)) cell_ = 1.0;
    cell_n_ = n;
    cell_age_ = 32;
  }
  --cell_age_;
}

uint32_t Physics2DState::span_bodies(uint32_t n) {
  // Each collider is filed in the cell of its lower corner. Its reach, where
  // any collider it overlaps is filed, runs from one cell below and left of
  // its lower corner (anything filed further away ends before it starts) to
  // the cell of its upper corner.
  spans_.resize(n);
  const double cell = cell_, inv = 1.0 / cell_;
  int32_t gx0 = INT32_MAX, gy0 = INT32_MAX, gx1 = INT32_MIN, gy1 = INT32_MIN;
  for (uint32_t i = 0; i < n; ++i) {
    const auto& b = bodies_[i].b;
    // A margin keeps rounding from separating touching pairs. The exact test
    // rounds a difference of centres and a sum of half extents, each to
    // within 2^-24 of itself, so its error is relative to the extents, not
    // to where the pair sits: the margin follows the extents, and only a
    // far smaller term (for the rounding of these double bounds) follows
    // the coordinates. Equal colliders thus fit their cell at any place.
    const double m = 1e-6 * (double(b.hx) + double(b.hy)) +
                     1e-12 * (std::fabs(double(b.cx)) + std::fabs(double(b.cy))) + 1e-30;
    const double x0 = double(b.cx) - b.hx - m, y0 = double(b.cy) - b.hy - m;
    const double x1 = double(b.cx) + b.hx + m, y1 = double(b.cy) + b.hy + m;
    Span& s = spans_[i];
    if (!(x1 - x0 <= cell && y1 - y0 <= cell)) {
      big_.push_back(i);
      s = {0, 0, -1, -1, 0};  // filed nowhere
      continue;
    }
    // The reach starts one cell and a little more left of the lower corner.
    s = {cell_of(x0, inv), cell_of(y0, inv), cell_of(x1, inv), cell_of(y1, inv), cell_of(x0 - cell * 1.001, inv)};
    gx0 = std::min(gx0, s.x0), gy0 = std::min(gy0, s.y0), gx1 = std::max(gx1, s.x0), gy1 = std::max(gy1, s.y0);
  }
  gx0_ = gx0, gy0_ = gy0, gx1_ = gx1, gy1_ = gy1;
  return n - uint32_t(big_.size());
}

void Physics2DState::file_bodies(uint32_t n, uint32_t filed) {
  const int32_t gx0 = gx0_, gy0 = gy0_, gx1 = gx1_, gy1 = gy1_;
  // Buckets: a dense array of cells when the filed cells form a compact
  // area, else hashed cells (several may share a bucket; entries compare
  // their cell). A counting sort places the entries by bucket, each with a
  // copy of what the exact test reads.
  const int64_t nx = int64_t(gx1) - gx0 + 1, ny = int64_t(gy1) - gy0 + 1;
  const bool dense = filed > 0 && nx * ny <= int64_t(std::max<uint32_t>(64, 4 * filed));
  size_t m = 16;
  if (dense) {
    m = size_t(nx * ny);
  } else {
    while (m < size_t(filed) * 2) m <<= 1;
  }
  const uint32_t mask = static_cast<uint32_t>(m - 1);
  auto bucket_of = [&](int32_t x, int32_t y) { return bucket_index(dense, gx0, gy0, nx, mask, x, y); };
  bucket_start_.assign(m + 1, 0);
  entry_bucket_.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    const Span& s = spans_[i];
    if (s.x1 < s.x0) continue;
    entry_bucket_[i] = bucket_of(s.x0, s.y0);
    ++bucket_start_[entry_bucket_[i] + 1];
  }
  for (size_t k = 0; k < m; ++k) bucket_start_[k + 1] += bucket_start_[k];
  sorted_.resize(filed);
  sorted_spans_.resize(filed);
  if (!dense) sorted_cells_.resize(filed);
  fill_.assign(bucket_start_.begin(), bucket_start_.end() - 1);
  for (uint32_t i = 0; i < n; ++i) {
    const Span& s = spans_[i];
    if (s.x1 < s.x0) continue;
    const Body& body = bodies_[i];
    const uint32_t at = fill_[entry_bucket_[i]]++;
    const bool changed = !partial_ || body_moved_[i];
    sorted_[at] = {body.b, i,
                   body.group << kGroupShift | (changed ? kChangedFlag : 0) | (body.trigger ? kTriggerFlag : 0) |
                       (body.circle ? kCircleFlag : 0)};
    sorted_spans_[at] = s;
    if (!dense) sorted_cells_[at] = cell_key(s.x0, s.y0);
  }
  grid_built_ = true;
  dense_ = dense;
  nx_ = nx;
  mask_ = mask;
}

void Physics2DState::pairs_filed(uint32_t filed) {
  const bool dense = dense_;
  const int32_t gx0 = gx0_, gy0 = gy0_, gx1 = gx1_, gy1 = gy1_;
  const int64_t nx = nx_;
  const uint32_t mask = mask_;
  auto bucket_of = [&](int32_t x, int32_t y) { return bucket_index(dense, gx0, gy0, nx, mask, x, y); };
  // Every filed collider, in cell order, against the colliders of its reach
  // that come after it in that order: the rest of its own cell, the cells to
  // its right in its own row and its reach in the rows above. Each
  // overlapping pair is in both colliders' reach, so it is tested exactly
  // once, by the one filed first. The scan of a cell's entries is
  // branch-free; the exact test runs on the entries whose bounding boxes
  // touch. When only changed bodies' pairs are wanted, a pair needs one.
  cand_.resize(filed);
  size_t tests = 0, np = pairs_.size();
  for (uint32_t p = 0; p < filed; ++p) {
    const CellEntry& ep = sorted_[p];
    const uint32_t i = ep.body;
    const Collider2D::Bounds b = ep.b;
    const uint32_t group = ep.group_flags >> kGroupShift, trig = ep.group_flags & kTriggerFlag,
                   changed = ep.group_flags & kChangedFlag;
    const bool circ = ep.group_flags & kCircleFlag;
    const auto [x0, y0, x1, y1, qx] = sorted_spans_[p];
    auto scan = [&](uint32_t first, uint32_t last, const uint64_t* cells, uint64_t key) __attribute__((always_inline)) {
      uint32_t* cand = cand_.data();
      size_t nc = 0;
      for (uint32_t q = first; q < last; ++q) {
        const CellEntry& e = sorted_[q];
        const bool eligible = ((e.group_flags >> kGroupShift) != group) &
                              (((e.group_flags | trig) & kTriggerFlag) != 0) &
                              (((e.group_flags | changed) & kChangedFlag) != 0) & (!cells || cells[q] == key);
        const bool near = int(std::fabs(b.cx - e.b.cx) <= b.hx + e.b.hx) & int(std::fabs(b.cy - e.b.cy) <= b.hy + e.b.hy);
        tests += eligible;
        cand[nc] = q;
        nc += eligible & near;
      }
      if (np + nc > pairs_.size()) pairs_.resize(std::max(2 * pairs_.size(), np + nc + 256));
      for (size_t k = 0; k < nc; ++k) {
        const CellEntry& e = sorted_[cand[k]];
        const bool circle = e.group_flags & kCircleFlag;
        if (!(circ || circle) || overlap_finite(b, circ, e.b, circle))
          pairs_[np++] = i < e.body ? Pair{i, e.body} : Pair{e.body, i};
      }
    };
    if (dense) {
      // Its own row from the next entry to the cell of the upper corner, then the rows above.
      const int32_t xa = std::max(qx, gx0), xb = std::min(x1, gx1);
      scan(p + 1, bucket_start_[bucket_of(xb, y0) + 1], nullptr, 0);
      for (int32_t y = y0 + 1; y <= std::min(y1, gy1) && xa <= xb; ++y)
        scan(bucket_start_[bucket_of(xa, y)], bucket_start_[bucket_of(xb, y) + 1], nullptr, 0);
    } else {
      const uint32_t own = cell_hash(x0, y0) & mask;
      scan(p + 1, bucket_start_[own + 1], sorted_cells_.data(), cell_key(x0, y0));
      for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = y == y0 ? x0 + 1 : qx; x <= x1; ++x) {
          const uint32_t bk = cell_hash(x, y) & mask;
          scan(bucket_start_[bk], bucket_start_[bk + 1], sorted_cells_.data(), cell_key(x, y));
        }
    }
  }
  pairs_.resize(np);
  tests_ += tests;
}

void Physics2DState::pairs_with_big(uint32_t n) {
  std::vector<char>& is_big = is_big_;
  is_big.assign(n, 0);
  for (uint32_t b : big_) is_big[b] = 1;
  for (uint32_t b : big_)
    for (uint32_t j = 0; j < n; ++j)
      if (j != b && !(is_big[j] && j < b) && (!partial_ || body_moved_[b] || body_moved_[j])) consider(b, j);
}

namespace {
constexpr uint32_t kReportHook[] = {H_TEXIT, H_TENTER, H_TSTAY};  // by kind: stop, start, goes on
constexpr uint32_t kAnyReport = H_TEXIT | H_TENTER | H_TSTAY;

void call(Component& c, Object& other, int kind) {
  if (kind == 0) c.trigger_exit(other);
  else if (kind == 1) c.trigger_enter(other);
  else c.trigger_stay(other);
}

// Delivers one report to the enabled components of an active object. Returns
// its only component that takes any overlap report, or null if it has
// several (or a handler added one meanwhile).
Component* report(World& w, Object* o, Object* other, int kind) {
  const uint32_t epoch = Engine::of(w).hooks_epoch();
  Component* only = nullptr;
  int takers = 0;
  const auto& comps = o->components();
  for (size_t i = 0; i < comps.size(); ++i) {
    Component& c = *comps[i];
    const uint32_t hooks = c.type().hooks;
    if (hooks & kAnyReport) only = &c, ++takers;
    if (!(hooks & kReportHook[kind]) || !c.enabled() || !o->active()) continue;
    call(c, *other, kind);
  }
  return takers == 1 && Engine::of(w).hooks_epoch() == epoch ? only : nullptr;
}

// The same when the object's only taker is known: its component list is
// not read at all. The taker is valid while the hooks epoch stands, since
// components are never removed and adding one that takes reports moves it.
void report_to(World& w, Object* o, Object* other, int kind, Component*& taker) {
  if (!taker) {
    taker = report(w, o, other, kind);
    return;
  }
  Component& c = *taker;
  if ((c.type().hooks & kReportHook[kind]) && c.enabled() && o->active()) call(c, *other, kind);
}
}  // namespace

void Physics2DState::dispatch(World& w, Contact& k, int kind) {
  // The objects' hooks are looked at again only when some object gained one,
  // so an object that takes no reports is not even touched.
  if (k.epoch != Engine::of(w).hooks_epoch()) {
    k.ha = report_mask(k.oa), k.hb = report_mask(k.ob);
    k.ra = k.rb = nullptr;
    k.epoch = Engine::of(w).hooks_epoch();
  }
  const uint8_t bit = uint8_t(1u << kind);
  if ((k.ha | k.hb) & bit) pick_fresh_ = false;  // a handler may change anything
  if (k.ha & bit) report_to(w, k.oa, k.ob, kind, k.ra);
  // A start or goes-on whose pair ended inside the first side's report (its
  // stop has gone out) is not delivered to the second side. Only remove()
  // ends a contact during the step, and it marks the contact dead in place.
  if (kind != 0 && k.dead) return;
  if (k.epoch != Engine::of(w).hooks_epoch()) {  // the first side's handler added a component
    k.hb = report_mask(k.ob);
    k.ra = k.rb = nullptr;
  }
  if (k.hb & bit) report_to(w, k.ob, k.oa, kind, k.rb);
}

// Into key order: counting sort by the lower body, then the few pairs of
// each body by the higher one.
void Physics2DState::sort_pairs() {
  const size_t n = bodies_.size();
  if (pairs_.size() < 2) return;
  pair_start_.assign(n + 1, 0);
  for (const Pair& p : pairs_) ++pair_start_[p.ia + 1];
  for (size_t k = 0; k < n; ++k) pair_start_[k + 1] += pair_start_[k];
  pair_tmp_.resize(pairs_.size());
  fill_.assign(pair_start_.begin(), pair_start_.end() - 1);
  for (const Pair& p : pairs_) pair_tmp_[fill_[p.ia]++] = p;
  for (size_t k = 0; k < n; ++k) {
    auto b = pair_tmp_.begin() + pair_start_[k], e = pair_tmp_.begin() + pair_start_[k + 1];
    for (auto it = b + (b != e); it < e; ++it)  // insertion sort: groups are small
      for (auto q = it; q != b && (q - 1)->ib > q->ib; --q) std::iter_swap(q, q - 1);
  }
  pairs_.swap(pair_tmp_);
}

// Merges the new pairs with the current contacts into next_, then swaps.
// Stable: the bodies are the last step's, so a contact's bodies compare with
// a pair's directly (bodies are in key order); else by their colliders' keys.
// Partial: the pairs are only those with a changed body, and a contact of
// two unchanged bodies goes on as it is. Counts each body's contacts.
template <bool Stable, bool Partial>
void Physics2DState::merge() {
  body_contacts_.assign(bodies_.size(), 0);
  uint32_t* counts = body_contacts_.data();
  std::vector<Contact>& next = next_;
  const size_t nc = contacts_.size();
  next.resize(pairs_.size() + (Partial ? nc : 0));
  Contact* out = next.data();
  Contact* contacts = contacts_.data();
  size_t i = 0;
  // Not stable: a contact's bodies are those of the last step, kept in
  // last_bodies_, so its colliders' keys are read from there.
  const Body* last = last_bodies_.data();
  const uint64_t* keys = keys_.data();
  const uint8_t* moved = body_moved_.data();
  auto key_of = [=](uint32_t body) { return last[body].key; };
  auto before = [&](const Contact& k, const Pair& p) {
    if constexpr (Stable) return k.ia < p.ia || (k.ia == p.ia && k.ib < p.ib);
    const uint64_t a = key_of(k.ia), ka = keys[p.ia];
    return a < ka || (a == ka && key_of(k.ib) < keys[p.ib]);
  };
  auto same_pair = [&](const Contact& k, const Pair& p) {
    if constexpr (Stable) return k.ia == p.ia && k.ib == p.ib;
    return key_of(k.ia) == keys[p.ia] && key_of(k.ib) == keys[p.ib];
  };
  // A contact that no pair continues: kept when both bodies are unchanged,
  // else it ends (a dead one's stop has gone out).
  auto pass = [&](const Contact& k) {
    if (Partial && !k.dead && !moved[k.ia] && !moved[k.ib]) {
      *out = k;
      out->stayed = true;
      ++counts[k.ia], ++counts[k.ib];
      ++out;
    } else if (!k.dead) {
      ended_.push_back(k);
    }
  };
  for (const Pair& p : pairs_) {
    for (; i < nc && before(contacts[i], p); ++i) pass(contacts[i]);
    const bool same = i < nc && same_pair(contacts[i], p);
    if (same && !contacts[i].dead) {
      // The same two colliders in the same live period: the flags and bodies change.
      *out = contacts[i++];
      out->stayed = true;
      out->ia = p.ia, out->ib = p.ib;
    } else {
      i += same;  // it ended earlier in the frame and starts again
      const Body &ba = bodies_[p.ia], &bb = bodies_[p.ib];
      *out = {ba.obj, bb.obj, nullptr, nullptr, p.ia, p.ib, hooks_epoch_, ba.hooks, bb.hooks, false, false, false};
      started_.push_back(uint32_t(out - next.data()));
    }
    ++counts[p.ia], ++counts[p.ib];
    ++out;
  }
  for (; i < nc; ++i) pass(contacts[i]);
  next.resize(size_t(out - next.data()));
  contacts_.swap(next);
}

void Physics2DState::step(World& w) {
  pick_fresh_ = false;
  // When every collider is where and as it was, the pairs are the last
  // step's (and so is the grid the pick looks in).
  const bool same = gather(w) && have_last_ && broad_ == last_broad_;
  // The gather kept the last step's bodies, index for index (whichever broad
  // phase ran then): contacts and pairs compare by body, and the grid looks
  // only for the pairs of changed bodies (two unchanged ones overlap as they
  // did, and their contact is kept).
  const bool stable = !regathered_;
  partial_ = stable && broad_ == BroadPhase::Grid;
  tests_ = 0;
  if (same && partial_) {
    pairs_.clear();  // nothing changed: every contact goes on (the grid is as it was)
  } else if (!same || !pairs_full_) {
    pairs_.clear();
    grid_built_ = false;
    if (broad_ == BroadPhase::AllPairs) pairs_all();
    else pairs_grid();
    // Both loops produce pairs in key order unless colliders were tested against all.
    auto by_key = [](const Pair& x, const Pair& y) { return x.ia < y.ia || (x.ia == y.ia && x.ib < y.ib); };
    if (!std::is_sorted(pairs_.begin(), pairs_.end(), by_key)) sort_pairs();
  }
  pairs_full_ = !partial_;
  have_last_ = true;
  last_broad_ = broad_;
  // The pick may use the bodies and the grid until a hook runs or something moves.
  pick_fresh_ = true;
  pick_version_ = Engine::of(w).transform_version();

  // Merge the new pairs with the current contacts (both sorted by key);
  // contacts already ended by a switched-off collider are gone.
  // A contact that starts takes its objects' hooks from the bodies, read
  // again here only if some object gained one since the gather.
  if (hooks_epoch_ != Engine::of(w).hooks_epoch()) {
    for (Body& b : bodies_) b.hooks = report_mask(b.obj);
    hooks_epoch_ = Engine::of(w).hooks_epoch();
  }
  ended_.clear();
  started_.clear();
  if (!stable) merge<false, false>();
  else if (partial_) merge<true, true>();
  else merge<true, false>();

  // Stops first, then starts, then goes-on; each in key order. A handler may
  // switch colliders off or objects inactive: their pairs are marked dead
  // (their stops have gone out) and skipped. The list is not reshaped meanwhile.
  auto any = [](Contact&) { return true; };
  deliver(w, ended_.size(), 0, [this](size_t j) -> Contact& { return ended_[j]; }, any);
  deliver(w, started_.size(), 1, [this](size_t j) -> Contact& { return contacts_[started_[j]]; }, [](Contact& k) {
    if (k.dead) return false;
    k.announced = true;
    return true;
  });
  deliver(w, contacts_.size(), 2, [this](size_t j) -> Contact& { return contacts_[j]; },
          [](Contact& k) { return k.stayed && !k.dead && k.announced; });
}

void Physics2DState::fetch_ahead(const Object* o, const Component* taker, int stage) {
  if (stage == 0) {
    __builtin_prefetch(&o->hooks_);
    __builtin_prefetch(taker ? static_cast<const void*>(taker) : &o->comps_);
  } else if (!taker) {
    __builtin_prefetch(o->comps_.data());
  }
}

// The objects and components a step's reports read lie all over the heap:
// for the sides that take this kind of report, they are fetched 16 contacts
// ahead of the delivery (and a component list still to be read, 8 ahead).
template <class At, class Ready>
void Physics2DState::deliver(World& w, size_t n, int kind, At at, Ready ready) {
  const uint8_t bit = uint8_t(1u << kind);
  constexpr size_t kStride = 8;
  for (size_t j = 0; j < n; ++j) {
    for (int stage = 0; stage < 2; ++stage) {
      const size_t a = j + kStride * size_t(2 - stage);
      if (a >= n) continue;
      const Contact& k = at(a);
      if (k.ha & bit) fetch_ahead(k.oa, k.ra, stage);
      if (k.hb & bit) fetch_ahead(k.ob, k.rb, stage);
    }
    // A contact neither of whose objects takes this report is passed by
    // (unless some object gained a hook since its hooks were read).
    Contact& k = at(j);
    if (ready(k) && (((k.ha | k.hb) & bit) || k.epoch != Engine::of(w).hooks_epoch())) dispatch(w, k, kind);
  }
}

// --- picking ----------------------------------------------------------------------

namespace {
struct Hit {
  Object* obj;
  float z;
  size_t order;
};

// The walk's rule over the hits in hierarchy order: each one at or nearer
// than the best so far takes its place (so a later one wins a tie; a NaN z
// neither takes nor loses it, as in the walk).
Object* nearest(std::vector<Hit>& hits) {
  if (hits.empty()) return nullptr;
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.order < b.order; });
  Object* best = nullptr;
  float best_z = 0;
  for (const Hit& h : hits)
    if (!best || h.z <= best_z) best = h.obj, best_z = h.z;
  return best;
}

// Collider2D::contains, on bounds already worked out.
bool holds(const Collider2D::Bounds& b, bool circle, Vec3 q) {
  if (circle) {
    float dx = q.x - b.cx, dy = q.y - b.cy;
    return dx * dx + dy * dy <= b.hx * b.hx;
  }
  return std::fabs(q.x - b.cx) <= b.hx && std::fabs(q.y - b.cy) <= b.hy;
}
}  // namespace

Object* Physics2DState::pick_live(World& w, Vec3 p) {
  Engine::of(w).hierarchy();  // brings the objects' places in it up to date
  std::vector<Hit> hits;
  for (const Collider2D* c : live_) {
    if (!c || !c->enabled() || !c->object().active() || !c->contains(p)) continue;
    const Object& o = c->object();
    hits.push_back({&c->object(), o.position().z, o.hierarchy_index()});
  }
  return nearest(hits);
}

// The colliders that may contain the point: those filed in the cells from
// one cell (and a little) below and left of it up to its own (a filed
// collider fits in a cell and is filed by its lower corner), the ones too
// large for a cell, and the ones with bounds that are not finite.
Object* Physics2DState::pick_grid(World& w, Vec3 p) {
  Engine::of(w).hierarchy();
  std::vector<Hit> hits;
  auto test = [&](const Body& body) {
    if (holds(body.b, body.circle, p)) hits.push_back({body.obj, body.z, body.obj->hierarchy_index()});
  };
  const bool finite_point = std::isfinite(p.x) && std::isfinite(p.y);
  if (!grid_built_) {
    if (finite_point)
      for (const Body& b : bodies_) test(b);
  } else if (finite_point) {
    for (uint32_t b : big_) test(bodies_[b]);
    const double inv = 1.0 / cell_, reach = cell_ * 1.001;
    int32_t x0 = cell_of(double(p.x) - reach, inv), x1 = cell_of(double(p.x), inv);
    int32_t y0 = cell_of(double(p.y) - reach, inv), y1 = cell_of(double(p.y), inv);
    auto entries = [&](uint32_t first, uint32_t last, uint64_t key) {
      for (uint32_t q = first; q < last; ++q)
        if (dense_ || sorted_cells_[q] == key) test(bodies_[sorted_[q].body]);
    };
    if (dense_) {
      x0 = std::max(x0, gx0_), x1 = std::min(x1, gx1_), y0 = std::max(y0, gy0_), y1 = std::min(y1, gy1_);
      for (int32_t y = y0; y <= y1 && x0 <= x1; ++y) {
        const auto row = (int64_t(y) - gy0_) * nx_ - gx0_;
        entries(bucket_start_[size_t(row + x0)], bucket_start_[size_t(row + x1) + 1], 0);
      }
    } else {
      for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
          const uint32_t bk = cell_hash(x, y) & mask_;
          entries(bucket_start_[bk], bucket_start_[bk + 1], cell_key(x, y));
        }
    }
  }
  for (const Odd& o : odd_)
    if (holds(o.b, o.circle, p)) hits.push_back({o.obj, o.z, o.obj->hierarchy_index()});
  return nearest(hits);
}

Object* Physics2D::pick(World& w, Vec3 p) {
  Physics2DState& s = *s_;
  if (s.pick_fresh_ && s.pick_version_ == Engine::of(w).transform_version()) return s.pick_grid(w, p);
  return s.pick_live(w, p);
}

Object* Physics2D::pick_walk(World& w, Vec3 p) {
  Object* best = nullptr;
  float best_z = 0;
  for (Object* o : Engine::of(w).hierarchy()) {
    if (!o->active()) continue;
    for (const auto& c : o->components()) {
      const Collider2D* col = as_collider2d(c.get());
      if (!col || !col->enabled() || !col->contains(p)) continue;
      float z = o->position().z;
      if (!best || z <= best_z) {  // later in hierarchy order wins a tie
        best = o;
        best_z = z;
      }
      break;
    }
  }
  return best;
}

// --- the public face -------------------------------------------------------------

Physics2D::Physics2D() : s_(std::make_unique<Physics2DState>()) {}
Physics2D::~Physics2D() = default;
void Physics2D::step(World& w) { s_->step(w); }
void Physics2D::hooks_ran() { s_->pick_fresh_ = false; }
void Physics2D::set_broad_phase(BroadPhase b) { s_->broad_ = b; }
Physics2D::BroadPhase Physics2D::broad_phase() const { return s_->broad_; }
size_t Physics2D::contact_count() const { return s_->contacts_.size(); }
size_t Physics2D::live_count() const { return s_->live_count_; }
size_t Physics2D::last_tests() const { return s_->tests_; }
void Physics2D::add(Collider2D& c) { s_->add(c); }
void Physics2D::remove(Collider2D& c) { s_->remove(c); }

}  // namespace taman
