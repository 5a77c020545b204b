#pragma once
// The base of every component, with the engine's hooks. A type overrides the
// hooks it needs (publicly); the engine calls only overridden ones.
#include <functional>
#include <string>

#include "hooks.h"
#include "object.h"
#include "reflect.h"

namespace taman {

class CheckCtx;

class Component {
 public:
  virtual ~Component() = default;

  Object& object() const { return *obj_; }
  World& world() const { return obj_->world(); }
  const TypeInfo& type() const { return *type_; }
  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  bool started() const { return started_; }
  void enabled_for_build(bool on) { enabled_ = on; }  // scene building only
  template <class T>
  T* get() const { return obj_->get<T>(); }

  // Starts a timed task: waits `seconds` of game time, then runs `then`. The
  // task ends without running when this object is deactivated or destroyed.
  void wait(float seconds, std::function<void()> then);

  // The hooks (hooks.h): each an empty virtual that a type may override.
#define TAMAN_HOOK_VIRTUAL(fn, bit, params) virtual void fn params {}
  TAMAN_HOOKS(TAMAN_HOOK_VIRTUAL)
#undef TAMAN_HOOK_VIRTUAL
  // Content checks run at load by the scene loader and `taman check`.
  virtual void check(CheckCtx& /*ctx*/) const {}

 private:
  friend class World;
  friend class Object;
  Object* obj_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;    // on_create has run (once, the first time its object is active)
  bool enabled_h_ = false;  // on_enable has run without a matching on_disable
  bool started_ = false;
  bool start_queued_ = false;
  uint32_t epoch_ = 0;  // bumped on deactivation; ends the component's tasks
};

// A component with a text: play scripts read it (`expect text`) and the
// type's `set_text` operation sets it. A type has the capability by deriving
// from it.
class HasText {
 public:
  std::string text;  // as written, markup kept
  void set_text(const std::string& t) { text = t; }
};
// A text that typed text goes into while its object has the UI focus.
class TakesTypedText : public HasText {};

// The component as one of its type's capabilities (Caps), or null.
inline HasText* as_text(Component* c) {
  auto f = c ? c->type().caps.text : nullptr;
  return f ? f(c) : nullptr;
}
inline UiElement* as_ui(Component* c) {
  auto f = c ? c->type().caps.ui : nullptr;
  return f ? f(c) : nullptr;
}
inline Collider2D* as_collider2d(Component* c) {
  auto f = c ? c->type().caps.collider2d : nullptr;
  return f ? f(c) : nullptr;
}
inline const HasText* as_text(const Component* c) { return as_text(const_cast<Component*>(c)); }
inline const UiElement* as_ui(const Component* c) { return as_ui(const_cast<Component*>(c)); }
inline const Collider2D* as_collider2d(const Component* c) { return as_collider2d(const_cast<Component*>(c)); }

// Content problems found by a component's check().
class CheckCtx {
 public:
  virtual ~CheckCtx() = default;
  // A problem with the component as a whole or with one of its fields.
  virtual void error(const Component& c, const std::string& field, const std::string& what) = 0;
  // Content the kit handles but the designer should hear about: reported by
  // `taman check` and logged at load, without stopping the load.
  virtual void warning(const Component& /*c*/, const std::string& /*field*/, const std::string& /*what*/) {}
  // A problem at a place inside a field's value; `sub` is a JSON pointer
  // relative to the field, such as "/0/keys/2/t".
  virtual void error_at(const Component& c, const std::string& field, const std::string& sub,
                        const std::string& what) {
    error(c, field, sub + ": " + what);
  }
};

template <class T>
T* Object::get() const {
  const TypeInfo* t = TypeTag<T>::info;
  for (const auto& c : comps_)
    if (c->type_ == t) return static_cast<T*>(c.get());
  if (!t) {  // an unregistered type: fall back to a dynamic test
    for (const auto& c : comps_)
      if (auto* p = dynamic_cast<T*>(c.get())) return p;
  }
  return nullptr;
}

template <class T>
T* Object::add() {
  return static_cast<T*>(add(*TypeTag<T>::info));
}

template <class T>
CompRef<T>::CompRef(T* c) : obj_(c ? c->object().ref() : ObjRef()), ptr_(c) {}

template <class C>
Component* find_component_as(Object* o, LoadCtx& ctx) {
  if (TypeTag<C>::info) return find_component_of(o, TypeTag<C>::info, nullptr, ctx);
  for (const auto& c : o->components())
    if (dynamic_cast<C*>(c.get())) return c.get();
  std::string name = "such";
  if constexpr (requires { C::interface_name(); }) name = C::interface_name();
  ctx.error("object " + quoted_value(o->path()) + " has no " + name + " component");
  return nullptr;
}

template <class C>
void FieldTraits<CompRef<C>>::copy(CompRef<C>& d, const CompRef<C>& s, const CopyCtx& cc) {
  C* src = s.get();
  if (!src) return void(d = {});
  Object* so = &src->object();
  Object* to = cc.remap(so);
  if (to == so) return void(d = s);
  const auto& sc = so->components();
  for (size_t i = 0; i < sc.size(); ++i)
    if (sc[i].get() == src) return void(d = CompRef<C>(static_cast<C*>(to->components()[i].get())));
  d = {};
}

}  // namespace taman
