#include "physics2d.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "world.h"

namespace taman {

// --- shapes -----------------------------------------------------------------

Collider2D::Bounds BoxCollider2D::bounds() const {
  Vec3 p = object().position(), s = object().lossy_scale();
  return {p.x + offset.x * s.x, p.y + offset.y * s.y, std::fabs(size.x * s.x) / 2, std::fabs(size.y * s.y) / 2};
}

bool BoxCollider2D::contains(Vec3 q) const {
  Bounds b = bounds();
  return std::fabs(q.x - b.cx) <= b.hx && std::fabs(q.y - b.cy) <= b.hy;
}

float CircleCollider2D::world_radius() const {
  Vec3 s = object().lossy_scale();
  return std::fabs(radius) * std::max(std::fabs(s.x), std::fabs(s.y));
}

Collider2D::Bounds CircleCollider2D::bounds() const {
  Vec3 p = object().position(), s = object().lossy_scale();
  float r = world_radius();
  return {p.x + offset.x * s.x, p.y + offset.y * s.y, r, r};
}

bool CircleCollider2D::contains(Vec3 q) const {
  Bounds b = bounds();
  float dx = q.x - b.cx, dy = q.y - b.cy;
  return dx * dx + dy * dy <= b.hx * b.hx;
}

namespace {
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

// --- the live list ------------------------------------------------------------

void Collider2D::on_enable() { world().physics().add(*this); }
void Collider2D::on_disable() { world().physics().remove(*this); }

void Physics2D::add(Collider2D& c) {
  if (c.live_index_ >= 0) return;
  ++c.life_;
  c.contacts_ = 0;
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

void Physics2D::remove(Collider2D& c) {
  if (c.live_index_ < 0) return;
  live_[static_cast<size_t>(c.live_index_)] = nullptr;  // compacted at the next step
  ++live_holes_;
  --live_count_;
  c.live_index_ = -1;
  if (c.contacts_ == 0) return;
  // Its contacts end now, while both objects still exist. They are marked
  // dead in place (the step may be walking the list) and their stops go out
  // after the marks, so a handler may switch off more.
  std::vector<Contact> ended;
  for (Contact& k : contacts_) {
    if (k.dead || (k.a != &c && k.b != &c)) continue;
    Collider2D* other = k.a == &c ? k.b : k.a;
    if (other->contacts_ > 0) --other->contacts_;
    k.dead = true;
    ended.push_back(k);
  }
  c.contacts_ = 0;
  for (const Contact& k : ended)
    if (k.announced) dispatch(k, 0);
}

// --- the step -------------------------------------------------------------------

void Physics2D::gather() {
  if (live_holes_ || live_unsorted_) {
    std::erase(live_, nullptr);
    if (live_unsorted_)
      std::sort(live_.begin(), live_.end(), [](const Collider2D* a, const Collider2D* b) { return a->key_ < b->key_; });
    for (size_t i = 0; i < live_.size(); ++i) live_[i]->live_index_ = static_cast<int>(i);
    live_holes_ = 0;
    live_unsorted_ = false;
  }
  bodies_.clear();
  for (Collider2D* c : live_) {
    Collider2D::Bounds b = c->bounds();
    if (!finite(b)) continue;  // overlaps nothing
    bodies_.push_back({c, &c->object(), c->key_, b, c->is_circle(), c->is_trigger});
  }
}

void Physics2D::consider(uint32_t i, uint32_t j) {
  const Body &a = bodies_[i], &b = bodies_[j];
  if (a.obj == b.obj || (!a.trigger && !b.trigger)) return;
  ++tests_;
  if (!overlap_finite(a.b, a.circle, b.b, b.circle)) return;  // bodies have finite bounds
  // Bodies are in key order, so the lower index has the lower key.
  if (i < j) pairs_.push_back({a.key, b.key, i, j});
  else pairs_.push_back({b.key, a.key, j, i});
}

void Physics2D::pairs_all() {
  const auto n = static_cast<uint32_t>(bodies_.size());
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t j = i + 1; j < n; ++j) consider(i, j);
}

namespace {
constexpr double kCellLimit = 1073741824.0;  // 2^30: cell coordinates stay far from overflow
// The cell of a coordinate, by multiplying with the inverse cell size: any
// monotonic mapping keeps overlapping bounds in a shared cell.
int32_t cell_of(double v, double inv_cell) {
  double c = std::floor(v * inv_cell);
  return static_cast<int32_t>(std::clamp(c, -kCellLimit, kCellLimit));
}
uint64_t cell_key(int32_t x, int32_t y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }
uint32_t cell_hash(int32_t x, int32_t y) { return uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u; }
constexpr int64_t kMaxCells = 16;  // a collider covering more cells is tested against all
}  // namespace

void Physics2D::pairs_grid() {
  const auto n = static_cast<uint32_t>(bodies_.size());
  if (n < 2) return;
  // Cell size: the median collider extent, so a typical collider covers one to four cells.
  // It is measured again every 32 steps or when the count changes much; it
  // affects the speed only, never the pairs found.
  if (cell_age_ == 0 || n > cell_n_ * 5 / 4 || n < cell_n_ * 3 / 4) {
    std::vector<float>& ext = extents_;
    ext.resize(n);
    for (uint32_t i = 0; i < n; ++i) ext[i] = 2 * std::max(bodies_[i].b.hx, bodies_[i].b.hy);
    std::nth_element(ext.begin(), ext.begin() + n / 2, ext.end());
    cell_ = 1.0 * ext[n / 2];
    if (!(cell_ > 1e-6) || !std::isfinite(cell_)) cell_ = 1.0;
    cell_n_ = n;
    cell_age_ = 32;
  }
  --cell_age_;
  const double cell = 1.0 / cell_;  // cell_of takes the inverse

  spans_.resize(n);
  big_.clear();
  entries_.clear();
  int32_t gx0 = INT32_MAX, gy0 = INT32_MAX, gx1 = INT32_MIN, gy1 = INT32_MIN;
  size_t cells_used = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const auto& b = bodies_[i].b;
    // A small margin keeps rounding in the bounds from separating touching pairs.
    double m = 1e-6 * (std::fabs(double(b.cx)) + std::fabs(double(b.cy)) + double(b.hx) + double(b.hy)) + 1e-30;
    Span s{cell_of(double(b.cx) - b.hx - m, cell), cell_of(double(b.cy) - b.hy - m, cell),
           cell_of(double(b.cx) + b.hx + m, cell), cell_of(double(b.cy) + b.hy + m, cell)};
    spans_[i] = s;
    int64_t cells = (int64_t(s.x1) - s.x0 + 1) * (int64_t(s.y1) - s.y0 + 1);
    if (cells > kMaxCells) {
      big_.push_back(i);
      continue;
    }
    cells_used += size_t(cells);
    gx0 = std::min(gx0, s.x0), gy0 = std::min(gy0, s.y0), gx1 = std::max(gx1, s.x1), gy1 = std::max(gy1, s.y1);
  }

  // Buckets: a dense array of cells when the occupied area is compact, else
  // hashed cells (several may share a bucket; entries compare their cell).
  const int64_t nx = int64_t(gx1) - gx0 + 1, ny = int64_t(gy1) - gy0 + 1;
  const bool dense = cells_used > 0 && nx * ny <= int64_t(std::max<size_t>(64, 4 * cells_used));
  size_t m = 16;
  if (dense) {
    m = size_t(nx * ny);
  } else {
    while (m < cells_used * 2) m <<= 1;
  }
  const uint32_t mask = static_cast<uint32_t>(m - 1);
  bucket_start_.assign(m + 1, 0);
  for (uint32_t i = 0; i < n; ++i) {
    const Span& s = spans_[i];
    if ((int64_t(s.x1) - s.x0 + 1) * (int64_t(s.y1) - s.y0 + 1) > kMaxCells) continue;  // in big_
    for (int32_t y = s.y0; y <= s.y1; ++y)
      for (int32_t x = s.x0; x <= s.x1; ++x) {
        uint32_t bk = dense ? uint32_t((int64_t(x) - gx0) + (int64_t(y) - gy0) * nx) : (cell_hash(x, y) & mask);
        entries_.push_back({cell_key(x, y), i, bk, s.x0, s.y0});
        ++bucket_start_[bk + 1];
      }
  }
  for (size_t k = 0; k < m; ++k) bucket_start_[k + 1] += bucket_start_[k];
  sorted_.resize(entries_.size());
  fill_.assign(bucket_start_.begin(), bucket_start_.end() - 1);
  for (const auto& e : entries_) sorted_[fill_[e.bucket]++] = e;
  for (size_t k = 0; k < m; ++k) {
    const uint32_t s = bucket_start_[k], e = bucket_start_[k + 1];
    for (uint32_t p = s; p + 1 < e; ++p) {
      const CellEntry& ep = sorted_[p];
      const auto cx = int32_t(ep.cell >> 32), cy = int32_t(ep.cell);
      for (uint32_t q = p + 1; q < e; ++q) {
        const CellEntry& eq = sorted_[q];
        if (eq.cell != ep.cell) continue;
        // A pair sharing several cells is tested only in the first of them.
        if (std::max(ep.x0, eq.x0) != cx || std::max(ep.y0, eq.y0) != cy) continue;
        consider(ep.body, eq.body);
      }
    }
  }
  if (big_.empty()) return;
  std::vector<char>& is_big = is_big_;
  is_big.assign(n, 0);
  for (uint32_t b : big_) is_big[b] = 1;
  for (uint32_t b : big_)
    for (uint32_t j = 0; j < n; ++j)
      if (j != b && !(is_big[j] && j < b)) consider(b, j);
}

bool Physics2D::valid(const Contact& k) const {
  return k.oa.get() && k.ob.get() && k.a->live_index_ >= 0 && k.b->live_index_ >= 0 && k.a->life_ == k.la &&
         k.b->life_ == k.lb;
}

namespace {
void report(Object* o, Object* other, int kind) {
  static constexpr uint32_t bits[] = {H_TEXIT, H_TENTER, H_TSTAY};
  if (!o || !other) return;
  ObjRef self = o->ref(), oth = other->ref();
  for (size_t i = 0; i < o->components().size(); ++i) {
    Component& c = *o->components()[i];
    if (!(c.type().hooks & bits[kind]) || !c.enabled() || !o->active()) continue;
    if (kind == 0) c.trigger_exit(*other);
    else if (kind == 1) c.trigger_enter(*other);
    else c.trigger_stay(*other);
    if (!self.get() || !oth.get()) return;  // a handler may have gone further than deactivating
  }
}
}  // namespace

void Physics2D::dispatch(const Contact& k, int kind) {
  report(k.oa.get(), k.ob.get(), kind);
  // A start or goes-on whose pair ended inside the first side's report (its
  // stop has gone out) is not delivered to the second side. Only remove()
  // ends a contact during the step, and it marks the contact dead in place.
  if (kind != 0 && k.dead) return;
  report(k.ob.get(), k.oa.get(), kind);
}

// Into key order: counting sort by the lower body, then the few pairs of
// each body by the higher one.
void Physics2D::sort_pairs() {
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

void Physics2D::step(World&) {
  gather();
  pairs_.clear();
  tests_ = 0;
  if (broad_ == BroadPhase::AllPairs) pairs_all();
  else pairs_grid();
  sort_pairs();

  // Merge the new pairs with the current contacts (both sorted by key);
  // contacts already ended by a switched-off collider are gone.
  ended_.clear();
  std::vector<Contact>& next = next_;
  next.clear();
  size_t i = 0;
  auto before = [](const Contact& k, const Pair& p) { return k.ka < p.ka || (k.ka == p.ka && k.kb < p.kb); };
  for (const Pair& p : pairs_) {
    for (; i < contacts_.size() && before(contacts_[i], p); ++i)
      if (!contacts_[i].dead) ended_.push_back(contacts_[i]);
    const Body &ba = bodies_[p.ia], &bb = bodies_[p.ib];
    Contact k{p.ka, p.kb, ba.c, bb.c, ba.c->life_, bb.c->life_, ba.obj->ref(), bb.obj->ref(), false, false, false};
    if (i < contacts_.size() && contacts_[i].ka == p.ka && contacts_[i].kb == p.kb) {
      const Contact& old = contacts_[i++];
      k.stayed = !old.dead;
      k.announced = !old.dead && old.announced;
    }
    next.push_back(k);
  }
  for (; i < contacts_.size(); ++i)
    if (!contacts_[i].dead) ended_.push_back(contacts_[i]);
  contacts_.swap(next);
  for (Collider2D* c : live_)
    if (c) c->contacts_ = 0;
  for (const Contact& k : contacts_) ++k.a->contacts_, ++k.b->contacts_;

  // Stops first, then starts, then goes-on; each in key order. A handler may
  // switch colliders off or objects inactive: their pairs are marked dead
  // (their stops have gone out) and skipped. The list is not reshaped meanwhile.
  for (const Contact& k : ended_) dispatch(k, 0);
  for (size_t n = contacts_.size(), j = 0; j < n; ++j) {
    Contact& k = contacts_[j];
    if (k.stayed || k.dead || !valid(k)) continue;
    k.announced = true;
    dispatch(k, 1);
  }
  for (size_t n = contacts_.size(), j = 0; j < n; ++j) {
    Contact& k = contacts_[j];
    if (!k.stayed || k.dead || !k.announced || !valid(k)) continue;
    dispatch(k, 2);
  }
}

// --- picking ----------------------------------------------------------------------

namespace {
const Collider2D* as_collider(const Component* c) {
  const TypeInfo* box = TypeTag<BoxCollider2D>::info;
  const TypeInfo* circle = TypeTag<CircleCollider2D>::info;
  if (box && circle) {
    const TypeInfo* t = &c->type();
    return t == box || t == circle ? static_cast<const Collider2D*>(c) : nullptr;
  }
  return dynamic_cast<const Collider2D*>(c);
}
}  // namespace

Object* Physics2D::pick(World& w, Vec3 p) {
  Object* best = nullptr;
  float best_z = 0;
  for (Object* o : w.hierarchy()) {
    if (!o->active()) continue;
    for (const auto& c : o->components()) {
      const Collider2D* col = as_collider(c.get());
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

}  // namespace taman
