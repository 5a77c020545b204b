#pragma once
// Scene objects: name, tag, layer, active flag, transform, children and
// components. Objects are owned by their World and reached through handles.
#include <memory>
#include <string>
#include <vector>

#include "handle.h"
#include "math.h"

namespace taman {

class Component;
struct TypeInfo;
struct Physics2DState;

class Object {
 public:
  Object(World& w, uint32_t index, uint32_t gen) : world_(&w), index_(index), gen_(gen) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  World& world() const { return *world_; }
  ObjRef ref() const { return ObjRef(world_, index_, gen_); }
  uint32_t index() const { return index_; }
  uint32_t generation() const { return gen_; }

  const std::string& name() const { return name_; }
  void set_name(std::string n);
  // The id the object has in its scene file (empty for one made at run time
  // or copied); saving writes references as ids.
  const std::string& id() const { return id_; }
  void set_id(std::string id) { id_ = std::move(id); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  int layer() const { return layer_; }
  void set_layer(int l) { layer_ = l; }

  // Active flags: its own, and in the hierarchy (it and all its parents).
  bool active_self() const { return active_self_; }
  bool active() const { return active_h_; }
  void set_active(bool on);

  // Transform. Positions and scales are local to the parent unless named world.
  Vec3 local_position() const { return lpos_; }
  void set_local_position(Vec3 p);
  Vec3 local_scale() const { return lscale_; }
  void set_local_scale(Vec3 s);
  // World values are kept once worked out and worked out again only after
  // the object or a parent changed, so a read is O(1) while nothing moves.
  Vec3 position() const { return dirty_ & kDirtyPos ? refresh_position() : wpos_; }  // world position
  void set_position(Vec3 world_pos);
  Vec3 lossy_scale() const {  // world scale: the product through the parents
    if (dirty_ & kDirtyFrame) refresh_frame();
    return wscale_;
  }
  // Rotation about the z axis in degrees, counter-clockwise as seen by the
  // camera. It turns the object's drawing and carries its children's
  // positions round with it; colliders stay axis-aligned.
  float local_rotation() const { return lrot_; }
  void set_local_rotation(float degrees);
  float rotation() const {  // world rotation: the sum through the parents
    if (dirty_ & kDirtyFrame) refresh_frame();
    return wrot_;
  }

  Object* parent() const { return parent_; }
  // Re-parents (null: to the root); keeps the world position unless asked not to.
  void set_parent(Object* p, bool keep_world = true);
  size_t child_count() const { return children_.size(); }
  Object* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<Object*>& children() const { return children_; }
  int sibling_index() const;
  void set_sibling_index(int i);
  bool is_descendant_of(const Object* o) const;
  // Its place in World::hierarchy() as last built (call that first).
  size_t hierarchy_index() const { return order_index_; }
  std::string path() const;  // names from the root, joined by '/'

  const std::vector<std::unique_ptr<Component>>& components() const { return comps_; }
  template <class T>
  T* get() const;
  Component* get(const TypeInfo* type) const;
  // Adds a component of type T at run time; it runs its lifecycle like any other.
  template <class T>
  T* add();
  Component* add(const TypeInfo& type);

  // Scene building: sets up a staged object before it joins the world.
  void parent_for_build(Object* p) {
    parent_ = p;
    if (p) p->children_.push_back(this);
  }
  void active_self_for_build(bool on) { active_self_ = on; }
  // Room for the components and children the scene file lists for it.
  void reserve_for_build(size_t components, size_t children) {
    comps_.reserve(comps_.size() + components);
    children_.reserve(children_.size() + children);
  }

  // The hooks that any of its components overrides (components are never removed).
  uint32_t hooks() const { return hooks_; }
  bool persistent() const { return persistent_; }
  bool destroying() const { return destroying_; }
  uint64_t serial() const { return serial_; }

 private:
  friend class World;
  friend struct Physics2DState;  // fetches what the overlap reports read ahead of them
  // What a change leaves to be worked out again: the world position, and the
  // world scale and rotation (with whether any rotation is in the chain).
  // A flag set on an object is set on all its children too, so marking stops
  // at an object already marked; working one out first works out its parents.
  static constexpr uint8_t kDirtyPos = 1, kDirtyFrame = 2;
  Vec3 refresh_position() const;
  void refresh_frame() const;
  void mark_dirty(uint8_t self);
  bool turned() const {  // it or a parent has a rotation
    if (dirty_ & kDirtyFrame) refresh_frame();
    return turned_;
  }
  Vec3 transform_point(Vec3 local) const;  // a point of this object's space into the world
  Vec3 inverse_transform_point(Vec3 world) const;
  World* world_;
  uint32_t index_, gen_;
  // The world values as last worked out, the hooks and the active flag: what
  // the overlap step and its reports read of every object with a collider,
  // kept in one cache line (hooks_ and active_h_ share 8 bytes, never split).
  mutable uint8_t dirty_ = kDirtyPos | kDirtyFrame;
  mutable bool turned_ = false;
  mutable float wrot_ = 0;
  mutable Vec3 wpos_{0, 0, 0}, wscale_{1, 1, 1};
  uint32_t hooks_ = 0;
  bool active_h_ = false;   // active in the hierarchy, as last propagated
  std::string name_, tag_, id_;
  int layer_ = 0;
  bool active_self_ = true;
  bool created_ = false;    // "created" has run
  bool destroying_ = false; // to be destroyed at the end of the frame (itself or a parent marked)
  bool marked_self_ = false; // destroy() was called on this object itself
  bool persistent_ = false;
  bool live_ = false;       // part of the world (false while a scene is staged)
  uint64_t serial_ = 0;     // creation order
  uint32_t order_index_ = 0;
  Vec3 lpos_{0, 0, 0}, lscale_{1, 1, 1};
  float lrot_ = 0;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> comps_;
};

}  // namespace taman
