#include "object.h"

#include <algorithm>
#include <cstring>

#include "component.h"
#include "world.h"
#include "engine.h"

namespace taman {

Object::~Object() = default;

ObjRef::ObjRef(const Object* o) {
  if (o) *this = o->ref();
}

Object* ObjRef::get() const { return world_ ? Engine::of(*world_).resolve(index_, gen_) : nullptr; }

void Object::set_name(std::string n) {
  std::string old = std::move(name_);
  name_ = std::move(n);
  world_->index_name(this, old);
}

void Object::set_active(bool on) {
  if (active_self_ == on) return;
  active_self_ = on;
  world_->propagate_active(this);
}

namespace {
float unscale(float v, float s) { return s != 0 ? v / s : 0.0f; }

Vec3 rotate_z(Vec3 v, float degrees) {
  if (degrees == 0) return v;
  const float a = degrees * 0.017453292519943295f;
  const float c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

// Bit for bit: a NaN set again is no change, and -0 after +0 is one.
bool same_bits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }
}  // namespace

void Object::set_local_position(Vec3 p) {
  if (same_bits(&p, &lpos_, sizeof p)) return;
  lpos_ = p;
  mark_dirty(kDirtyPos);
}

void Object::set_local_scale(Vec3 s) {
  if (same_bits(&s, &lscale_, sizeof s)) return;
  lscale_ = s;
  mark_dirty(kDirtyFrame);
}

void Object::set_local_rotation(float degrees) {
  if (same_bits(&degrees, &lrot_, sizeof degrees)) return;
  lrot_ = degrees;
  mark_dirty(kDirtyFrame);
}

// Sets `self` on this object and, below it, what depends on it: a moved
// object's children move; a rescaled or turned one's children move, rescale
// and turn. An object that already has the flags has them on all its children.
void Object::mark_dirty(uint8_t self) {
  World& w = *world_;
  ++w.transform_version_;
  if ((dirty_ & self) == self) return;
  dirty_ |= self;
  // Every object that goes from worked out to marked is noted as moved
  // (one that stays marked was noted when it was marked).
  auto note = [&w](const Object* o) {
    if (o->index_ >= w.moved_.size()) w.moved_.resize(std::max<size_t>(o->index_ + 1, w.moved_.size() * 2), 0);
    if (!w.moved_[o->index_]) {
      w.moved_[o->index_] = 1;
      w.moved_list_.push_back(o->index_);
    }
  };
  note(this);
  if (children_.empty()) return;
  const uint8_t below = self & kDirtyFrame ? kDirtyPos | kDirtyFrame : kDirtyPos;
  auto& stack = world_->xform_stack_;
  const size_t base = stack.size();
  stack.insert(stack.end(), children_.begin(), children_.end());
  while (stack.size() > base) {
    Object* o = stack.back();
    stack.pop_back();
    if ((o->dirty_ & below) == below) continue;
    o->dirty_ |= below;
    note(o);
    stack.insert(stack.end(), o->children_.begin(), o->children_.end());
  }
}

// The world scale and rotation fold the chain from the object up to the
// root, in that order (the rounding depends on it); the parents first, so
// that a worked-out object never has a parent left to work out.
void Object::refresh_frame() const {
  for (;;) {
    const Object* o = this;
    while (o->parent_ && (o->parent_->dirty_ & kDirtyFrame)) o = o->parent_;
    Vec3 s = o->lscale_;
    float r = o->lrot_;
    for (const Object* p = o->parent_; p; p = p->parent_) {
      s = {s.x * p->lscale_.x, s.y * p->lscale_.y, s.z * p->lscale_.z};
      r += p->lrot_;
    }
    o->wscale_ = s;
    o->wrot_ = r;
    o->turned_ = o->lrot_ != 0 || (o->parent_ && o->parent_->turned_);
    o->dirty_ &= uint8_t(~kDirtyFrame);
    if (o == this) return;
  }
}

Vec3 Object::transform_point(Vec3 p) const {
  Vec3 q = rotate_z({p.x * lscale_.x, p.y * lscale_.y, p.z * lscale_.z}, lrot_) + lpos_;
  return parent_ ? parent_->transform_point(q) : q;
}

Vec3 Object::inverse_transform_point(Vec3 w) const {
  Vec3 q = rotate_z((parent_ ? parent_->inverse_transform_point(w) : w) - lpos_, -lrot_);
  return {unscale(q.x, lscale_.x), unscale(q.y, lscale_.y), unscale(q.z, lscale_.z)};
}

// Top down from the highest parent still to work out. Without rotations in
// the chain the position is the parent's plus the scaled offset; with them,
// the offset goes through each parent's scale, turn and place.
Vec3 Object::refresh_position() const {
  for (;;) {
    const Object* o = this;
    while (o->parent_ && (o->parent_->dirty_ & kDirtyPos)) o = o->parent_;
    const Object* p = o->parent_;
    if (!p) {
      o->wpos_ = o->lpos_;
    } else if (p->turned()) {
      o->wpos_ = p->transform_point(o->lpos_);
    } else {
      const Vec3 pp = p->wpos_, ps = p->lossy_scale(), l = o->lpos_;
      o->wpos_ = {pp.x + l.x * ps.x, pp.y + l.y * ps.y, pp.z + l.z * ps.z};
    }
    o->dirty_ &= uint8_t(~kDirtyPos);
    if (o == this) return wpos_;
  }
}

void Object::set_position(Vec3 w) {
  if (!parent_) {
    set_local_position(w);
    return;
  }
  if (parent_->turned()) {
    set_local_position(parent_->inverse_transform_point(w));
    return;
  }
  Vec3 pp = parent_->position();
  Vec3 ps = parent_->lossy_scale();
  set_local_position({unscale(w.x - pp.x, ps.x), unscale(w.y - pp.y, ps.y), unscale(w.z - pp.z, ps.z)});
}

bool Object::is_descendant_of(const Object* o) const {
  for (const Object* p = this; p; p = p->parent_)
    if (p == o) return true;
  return false;
}

void Object::set_parent(Object* p, bool keep_world) {
  if (p == parent_) return;
  if (p && p->is_descendant_of(this)) return;  // would make a cycle
  Vec3 wpos = position();
  Vec3 wscale = lossy_scale();
  float wrot = rotation();
  auto& from = parent_ ? parent_->children_ : world_->roots_;
  std::erase(from, this);
  parent_ = p;
  mark_dirty(kDirtyPos | kDirtyFrame);
  if (p) {
    p->children_.push_back(this);
  } else {
    // Persistent roots stay ahead of the scene's roots.
    auto& roots = world_->roots_;
    if (persistent_) {
      auto it = roots.begin();
      while (it != roots.end() && (*it)->persistent_) ++it;
      roots.insert(it, this);
    } else {
      roots.push_back(this);
    }
  }
  if (keep_world) {
    set_position(wpos);
    Vec3 ps = p ? p->lossy_scale() : Vec3{1, 1, 1};
    set_local_scale({unscale(wscale.x, ps.x), unscale(wscale.y, ps.y), unscale(wscale.z, ps.z)});
    set_local_rotation(wrot - (p ? p->rotation() : 0.0f));
  }
  world_->on_structure_changed();
  world_->refresh_destroying(this);
  world_->propagate_active(this);
}

int Object::sibling_index() const {
  const auto& v = parent_ ? parent_->children_ : world_->roots_;
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == this) return static_cast<int>(i);
  return -1;
}

void Object::set_sibling_index(int i) {
  auto& v = parent_ ? parent_->children_ : world_->roots_;
  std::erase(v, this);
  size_t at = i < 0 ? 0 : std::min<size_t>(static_cast<size_t>(i), v.size());
  v.insert(v.begin() + static_cast<long>(at), this);
  world_->on_structure_changed();
}

std::string Object::path() const {
  std::string p = name_;
  for (const Object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

Component* Object::get(const TypeInfo* type) const {
  for (const auto& c : comps_)
    if (c->type_ == type) return c.get();
  return nullptr;
}

Component* Object::add(const TypeInfo& type) {
  auto c = type.make();
  Component* raw = c.get();
  comps_.push_back(std::move(c));
  world_->attach(*raw, *this, type);
  return raw;
}

void Component::set_enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  world().component_enabled_changed(*this);
}

void Component::wait(float seconds, std::function<void()> then) { world().start_task(*this, seconds, std::move(then)); }

}  // namespace taman
