#include "physics2d.h"

#include <algorithm>
#include <cmath>

#include "world.h"

namespace taman {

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
  return radius * std::max(std::fabs(s.x), std::fabs(s.y));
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

bool colliders_overlap(const Collider2D& a, const Collider2D& b) {
  auto ba = a.bounds(), bb = b.bounds();
  if (!a.is_circle() && !b.is_circle())
    return std::fabs(ba.cx - bb.cx) <= ba.hx + bb.hx && std::fabs(ba.cy - bb.cy) <= ba.hy + bb.hy;
  if (a.is_circle() && b.is_circle()) {
    float dx = ba.cx - bb.cx, dy = ba.cy - bb.cy, r = ba.hx + bb.hx;
    return dx * dx + dy * dy <= r * r;
  }
  const auto& box = a.is_circle() ? bb : ba;
  const auto& cir = a.is_circle() ? ba : bb;
  float nx = std::clamp(cir.cx, box.cx - box.hx, box.cx + box.hx);
  float ny = std::clamp(cir.cy, box.cy - box.hy, box.cy + box.hy);
  float dx = cir.cx - nx, dy = cir.cy - ny;
  return dx * dx + dy * dy <= cir.hx * cir.hx;
}

namespace {
uint64_t pair_key(const Collider2D* a, const Collider2D* b) {
  auto ia = a->object().index(), ib = b->object().index();
  // Colliders are told apart by object slot and component position.
  auto pos = [](const Collider2D* c) {
    const auto& v = c->object().components();
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i].get() == c) return uint64_t(i);
    return uint64_t(0);
  };
  uint64_t ka = (uint64_t(ia) << 8) | pos(a), kb = (uint64_t(ib) << 8) | pos(b);
  if (ka > kb) std::swap(ka, kb);
  return (ka << 32) | kb;
}

template <class Fn>
void report(Object* o, Object* other, Fn fn) {
  if (!o || !other) return;
  ObjRef self = o->ref(), oth = other->ref();
  for (size_t i = 0; i < o->components().size() && self.get() && oth.get(); ++i) {
    Component& c = *o->components()[i];
    if (c.enabled() && o->active()) fn(c, *other);
  }
}
}  // namespace

void Physics2D::step(World& w) {
  live_.clear();
  for (Object* o : w.hierarchy()) {
    if (!o->active()) continue;
    for (const auto& c : o->components())
      if (auto* col = dynamic_cast<Collider2D*>(c.get()); col && col->enabled()) live_.push_back(col);
  }
  std::unordered_map<uint64_t, Contact> now;
  for (size_t i = 0; i < live_.size(); ++i)
    for (size_t j = i + 1; j < live_.size(); ++j) {
      Collider2D *a = live_[i], *b = live_[j];
      if (&a->object() == &b->object()) continue;
      if (!a->is_trigger && !b->is_trigger) continue;
      if (!colliders_overlap(*a, *b)) continue;
      now[pair_key(a, b)] = {CompRef<Collider2D>(a), CompRef<Collider2D>(b), a->object().ref(), b->object().ref()};
    }
  // Ends first, then starts and stays, each in a stable order.
  std::vector<std::pair<uint64_t, Contact>> ended, started, stayed;
  for (auto& [k, c] : contacts_)
    if (!now.count(k)) ended.push_back({k, c});
  for (auto& [k, c] : now) (contacts_.count(k) ? stayed : started).push_back({k, c});
  auto by_key = [](const auto& x, const auto& y) { return x.first < y.first; };
  std::sort(ended.begin(), ended.end(), by_key);
  std::sort(started.begin(), started.end(), by_key);
  std::sort(stayed.begin(), stayed.end(), by_key);
  contacts_ = std::move(now);
  for (auto& [k, c] : ended) {
    report(c.oa.get(), c.ob.get(), [](Component& x, Object& o) { x.trigger_exit(o); });
    report(c.ob.get(), c.oa.get(), [](Component& x, Object& o) { x.trigger_exit(o); });
  }
  for (auto& [k, c] : started) {
    report(c.oa.get(), c.ob.get(), [](Component& x, Object& o) { x.trigger_enter(o); });
    report(c.ob.get(), c.oa.get(), [](Component& x, Object& o) { x.trigger_enter(o); });
  }
  for (auto& [k, c] : stayed) {
    report(c.oa.get(), c.ob.get(), [](Component& x, Object& o) { x.trigger_stay(o); });
    report(c.ob.get(), c.oa.get(), [](Component& x, Object& o) { x.trigger_stay(o); });
  }
}

Object* Physics2D::pick(World& w, Vec3 p) {
  Object* best = nullptr;
  float best_z = 0;
  for (Object* o : w.hierarchy()) {
    if (!o->active()) continue;
    for (const auto& c : o->components()) {
      auto* col = dynamic_cast<Collider2D*>(c.get());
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
