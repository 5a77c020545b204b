#pragma once
// The registry of component types. Every type is registered explicitly (a
// static library's self-registration would be dropped by the linker).
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "component.h"

namespace taman {


class Registry {
 public:
  template <class T>
  TypeInfo& add(const char* name, bool is_ui = false) {
    static_assert(std::is_base_of_v<Component, T>);
    if (auto it = types_.find(name); it != types_.end()) return *it->second;
    auto t = std::make_unique<TypeInfo>();
    t->name = name;
    t->is_ui = is_ui;
    t->make = [] { return std::unique_ptr<Component>(new T()); };
    t->hooks = hooks_of<T>();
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
  template <class T>
  static uint32_t hooks_of() {
    uint32_t m = 0;
#define TAMAN_HOOK_BIT(fn, bit) \
  if constexpr (!std::is_same_v<decltype(&T::fn), decltype(&Component::fn)>) m |= bit;
    TAMAN_HOOK_BIT(on_create, H_CREATE)
    TAMAN_HOOK_BIT(on_enable, H_ENABLE)
    TAMAN_HOOK_BIT(start, H_START)
    TAMAN_HOOK_BIT(update, H_UPDATE)
    TAMAN_HOOK_BIT(on_disable, H_DISABLE)
    TAMAN_HOOK_BIT(on_destroy, H_DESTROY)
    TAMAN_HOOK_BIT(pointer_down, H_PDOWN)
    TAMAN_HOOK_BIT(pointer_held, H_PHELD)
    TAMAN_HOOK_BIT(pointer_up, H_PUP)
    TAMAN_HOOK_BIT(pointer_enter, H_PENTER)
    TAMAN_HOOK_BIT(pointer_exit, H_PEXIT)
    TAMAN_HOOK_BIT(ui_down, H_UIDOWN)
    TAMAN_HOOK_BIT(ui_up, H_UIUP)
    TAMAN_HOOK_BIT(ui_click, H_UICLICK)
    TAMAN_HOOK_BIT(trigger_enter, H_TENTER)
    TAMAN_HOOK_BIT(trigger_stay, H_TSTAY)
    TAMAN_HOOK_BIT(trigger_exit, H_TEXIT)
#undef TAMAN_HOOK_BIT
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
// Registers the engine's own components (camera, sprite, colliders, UI, audio, animator).
void register_platform(Registry& r);

}  // namespace taman
