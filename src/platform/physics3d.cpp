/*
 * Answers rays against box and sphere colliders. Enabling a collider puts it in the live list and
 * disabling it takes it out; a cast normalizes the direction, asks each live collider on a masked
 * layer for its entry distance and keeps the nearest. Shapes are worked out from the object's
 * current position and scale at every query, so there is no cached shape to refresh when an object
 * moves. Removal reorders the live list, so equal distances are settled afterwards by hierarchy
 * order.
 */
#include "physics3d.h"

#include <cmath>
#include <unordered_map>

#include "world.h"
#include "engine.h"

namespace taman {

namespace {
inline Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

Collider3D::Shape BoxCollider::shape() const {
  Vec3 p = object().position(), s = object().lossy_scale();
  Vec3 h = mul(size, s);
  return {p + mul(center, s), {std::fabs(h.x) / 2, std::fabs(h.y) / 2, std::fabs(h.z) / 2}};
}

Collider3D::Shape SphereCollider::shape() const {
  Vec3 p = object().position(), s = object().lossy_scale();
  float r = std::fabs(radius) * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  return {p + mul(center, s), {r, r, r}};
}

// Worked in double, so that the point of a ray along an axis lies exactly on
// the face it meets.
double Collider3D::enter(Vec3 of, Vec3 df) const {
  const Shape sh = shape();
  if (!finite(sh.c) || !finite(sh.h)) return -1;
  const double o[3] = {of.x, of.y, of.z}, d[3] = {df.x, df.y, df.z};
  const double c[3] = {sh.c.x, sh.c.y, sh.c.z};
  if (sphere_) {
    const double r = sh.h.x;
    const double oc[3] = {o[0] - c[0], o[1] - c[1], o[2] - c[2]};
    const double b = oc[0] * d[0] + oc[1] * d[1] + oc[2] * d[2];
    const double q = oc[0] * oc[0] + oc[1] * oc[1] + oc[2] * oc[2] - r * r;
    if (q < 0) return -1;  // starts inside
    const double disc = b * b - q;
    if (disc < 0) return -1;
    // The direction has length 1, so the quadratic's leading factor drops out. From 5 units before
    // the centre of a sphere of radius 1, b = -5, q = 24 and disc = 1, which gives t = 5 - 1 = 4.
    // A sphere behind the origin gives a negative t.
    const double t = -b - std::sqrt(disc);
    return t >= 0 ? t : -1.0;
  }
  const double h[3] = {sh.h.x, sh.h.y, sh.h.z};
  double tn = -INFINITY, tf = INFINITY;
  for (int i = 0; i < 3; ++i) {
    const double lo = c[i] - h[i], hi = c[i] + h[i];
    // A ray parallel to these two faces cannot cross them, so it must start between them; dividing
    // by the zero would give infinities or NaN.
    if (d[i] == 0) {
      if (o[i] < lo || o[i] > hi) return -1;
      continue;
    }
    double t1 = (lo - o[i]) / d[i], t2 = (hi - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    // The ray is inside the box from its latest entry over the three axes to its earliest exit;
    // once the entry lies past the exit, it misses.
    tn = std::max(tn, t1);
    tf = std::min(tf, t2);
    if (tn > tf) return -1;
  }
  if (tn < 0) return -1;  // behind the origin, or the origin is inside
  return tn;
}

Rigidbody* Collider3D::body() const {
  for (Object* o = &object(); o; o = o->parent())
    if (auto* b = o->get<Rigidbody>()) return b;
  return nullptr;
}

void Collider3D::on_enable() { world().physics3d().add(*this); }
void Collider3D::on_disable() { world().physics3d().remove(*this); }

void Physics3D::add(Collider3D& c) {
  if (c.live_index_ >= 0) return;
  c.live_index_ = int(live_.size());
  live_.push_back(&c);
}

void Physics3D::remove(Collider3D& c) {
  if (c.live_index_ < 0) return;
  Collider3D* last = live_.back();
  // The last collider takes the freed place. When c is itself the last, these lines write its own
  // index back, so the reset to -1 has to come after them.
  live_[size_t(c.live_index_)] = last;
  last->live_index_ = c.live_index_;
  live_.pop_back();
  c.live_index_ = -1;
}

RayHit Physics3D::raycast(World& w, const Ray& r, LayerMask mask, float max_distance) const {
  RayHit best;
  const Vec3 d0 = r.direction;
  const double len = std::sqrt(double(d0.x) * d0.x + double(d0.y) * d0.y + double(d0.z) * d0.z);
  // Written as !(len > 0) so that a NaN length is refused as well.
  if (!(len > 0) || !std::isfinite(len) || !finite(r.origin) || mask.bits == 0) return best;
  const Vec3 d{float(d0.x / len), float(d0.y / len), float(d0.z / len)};
  std::vector<Collider3D*> tied;  // colliders at the best distance so far
  double bt = 0;
  for (Collider3D* c : live_) {
    if (!mask.has(c->object().layer())) continue;
    const double t = c->enter(r.origin, d);
    if (t < 0 || t > double(max_distance)) continue;
    if (!best.collider || t < bt) {
      best.collider = c;
      bt = t;
      tied.clear();
      tied.push_back(c);
    } else if (t == bt) {
      tied.push_back(c);
    }
  }
  if (!best.collider) return best;
  // Places in the hierarchy are gathered only for a tie, since that walks every object.
  if (tied.size() > 1) {  // the later one in hierarchy order; on one object, the later component
    std::unordered_map<const Object*, size_t> at;
    const auto& order = Engine::of(w).hierarchy();
    for (size_t i = 0; i < order.size(); ++i) at[order[i]] = i;
    auto comp_index = [](const Collider3D* c) {
      const auto& cs = c->object().components();
      for (size_t i = 0; i < cs.size(); ++i)
        if (cs[i].get() == c) return i;
      return cs.size();
    };
    for (Collider3D* c : tied) {
      const Object *a = &c->object(), *b = &best.collider->object();
      if (at[a] > at[b] || (a == b && comp_index(c) > comp_index(best.collider))) best.collider = c;
    }
  }
  Rigidbody* body = best.collider->body();
  best.object = body ? &body->object() : &best.collider->object();
  const double t = bt;
  best.distance = float(t);
  best.point = {float(r.origin.x + d.x * t), float(r.origin.y + d.y * t), float(r.origin.z + d.z * t)};
  return best;
}

}  // namespace taman
