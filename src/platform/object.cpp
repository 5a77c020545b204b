#include "object.h"

#include "component.h"
#include "world.h"

namespace taman {

Object::~Object() = default;

ObjRef::ObjRef(const Object* o) {
  if (o) *this = o->ref();
}

Object* ObjRef::get() const { return world_ ? world_->resolve(index_, gen_) : nullptr; }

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

void Object::set_local_position(Vec3 p) { lpos_ = p; }
void Object::set_local_scale(Vec3 s) { lscale_ = s; }

Vec3 Object::world_scale() const {
  Vec3 s = lscale_;
  for (const Object* p = parent_; p; p = p->parent_) s = {s.x * p->lscale_.x, s.y * p->lscale_.y, s.z * p->lscale_.z};
  return s;
}

namespace {
float unscale(float v, float s) { return s != 0 ? v / s : 0.0f; }

bool turned(const Object* o) {
  for (; o; o = o->parent())
    if (o->local_rotation() != 0) return true;
  return false;
}

Vec3 rotate_z(Vec3 v, float degrees) {
  if (degrees == 0) return v;
  const float a = degrees * 0.017453292519943295f;
  const float c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}
}  // namespace

float Object::rotation() const {
  float r = lrot_;
  for (const Object* p = parent_; p; p = p->parent_) r += p->lrot_;
  return r;
}

Vec3 Object::transform_point(Vec3 p) const {
  Vec3 q = rotate_z({p.x * lscale_.x, p.y * lscale_.y, p.z * lscale_.z}, lrot_) + lpos_;
  return parent_ ? parent_->transform_point(q) : q;
}

Vec3 Object::inverse_transform_point(Vec3 w) const {
  Vec3 q = rotate_z((parent_ ? parent_->inverse_transform_point(w) : w) - lpos_, -lrot_);
  return {unscale(q.x, lscale_.x), unscale(q.y, lscale_.y), unscale(q.z, lscale_.z)};
}

Vec3 Object::world_position() const {
  // Without rotations in the chain this is the plain scale-and-offset, exactly as before.
  if (turned(parent_)) return parent_->transform_point(lpos_);
  Vec3 pp = parent_->position();
  Vec3 ps = parent_->lossy_scale();
  return {pp.x + lpos_.x * ps.x, pp.y + lpos_.y * ps.y, pp.z + lpos_.z * ps.z};
}

void Object::set_position(Vec3 w) {
  if (!parent_) {
    lpos_ = w;
    return;
  }
  if (turned(parent_)) {
    lpos_ = parent_->inverse_transform_point(w);
    return;
  }
  Vec3 pp = parent_->position();
  Vec3 ps = parent_->lossy_scale();
  lpos_ = {unscale(w.x - pp.x, ps.x), unscale(w.y - pp.y, ps.y), unscale(w.z - pp.z, ps.z)};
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
    lscale_ = {unscale(wscale.x, ps.x), unscale(wscale.y, ps.y), unscale(wscale.z, ps.z)};
    lrot_ = wrot - (p ? p->rotation() : 0.0f);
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
