#pragma once
// The registry of component types. Every type is registered explicitly (a
// static library's self-registration would be dropped by the linker).
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "caps.h"
#include "component.h"

namespace taman {


class Registry {
 public:
  // Registers T under its scene name. Its hooks and capabilities are worked
  // out from the class (caps.h). A name or a class registered twice is a
  // programming error: it throws std::logic_error and nothing is added.
  template <class T>
  TypeInfo& add(const char* name) {
    static_assert(std::is_base_of_v<Component, T>);
    if (find(name)) throw std::logic_error(std::string("component type \"") + name + "\" is registered twice");
    if (const TypeInfo* was = TypeTag<T>::info)
      throw std::logic_error(std::string("one class is registered as both \"") + was->name + "\" and \"" + name + "\"");
    auto t = std::make_unique<TypeInfo>();
    t->name = name;
    t->make = [] { return std::unique_ptr<Component>(new T()); };
    t->hooks = hooks_of<T>();
    t->caps = caps_of<T>();
    TypeTag<T>::info = t.get();
    Decl<T> d(*t);
    T::declare(d);
    TypeInfo& ref = *t;
    order_.push_back(t.get());
    types_[name] = std::move(t);
    return ref;
  }
  const TypeInfo* find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
  }
  // In registration order.
  const std::vector<const TypeInfo*>& all() const { return order_; }

 private:
  // The hooks T overrides: those whose member is not Component's own.
  template <class T>
  static uint32_t hooks_of() {
    uint32_t m = 0;
#define TAMAN_HOOK_OVERRIDDEN(fn, bit, params) \
  if constexpr (!std::is_same_v<decltype(&T::fn), decltype(&Component::fn)>) m |= bit;
    TAMAN_HOOKS(TAMAN_HOOK_OVERRIDDEN)
#undef TAMAN_HOOK_OVERRIDDEN
    return m;
  }

  // Looked up once per component entry of every scene load: hashed, no copies.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>, NameHash, std::equal_to<>> types_;
  std::vector<const TypeInfo*> order_;
};

// The one registry of the program.
Registry& registry();
// "unknown component \"NAME\"", with the registered names nearest to it.
std::string unknown_component(std::string_view name);
// "TYPE has no operation \"NAME\"", with the nearest and then every operation of the type.
std::string unknown_operation(const TypeInfo& type, std::string_view name);
// Registers the engine's own components (camera, sprite, colliders, UI, audio, animator).
void register_platform(Registry& r);

}  // namespace taman
