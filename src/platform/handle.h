#pragma once
// Generational handles. A handle to a destroyed object (or to a component of
// one) reads as empty instead of dangling.
#include <cstdint>

namespace taman {

class World;
class Object;
class Component;

class ObjRef {
 public:
  ObjRef() = default;
  ObjRef(World* w, uint32_t index, uint32_t gen) : world_(w), index_(index), gen_(gen) {}
  ObjRef(const Object* o);  // NOLINT: implicit from a live object (or null)

  Object* get() const;
  Object* operator->() const { return get(); }
  Object& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const ObjRef& a, const ObjRef& b) {
    return a.world_ == b.world_ && a.index_ == b.index_ && a.gen_ == b.gen_;
  }
  bool is(const Object* o) const { return o ? ObjRef(o) == *this : !get(); }

 private:
  World* world_ = nullptr;
  uint32_t index_ = 0;
  uint32_t gen_ = 0;
};

// A reference to the component of type T on some object; empty once that
// object is destroyed. Components are never removed from a living object, so
// the cached pointer is valid exactly while the object handle is.
template <class T>
class CompRef {
 public:
  using element_type = T;
  CompRef() = default;
  CompRef(T* c);  // NOLINT: implicit from a live component (or null)

  T* get() const { return obj_.get() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  const ObjRef& object() const { return obj_; }

 private:
  ObjRef obj_;
  T* ptr_ = nullptr;
};

}  // namespace taman
