#pragma once
// The capabilities of a component type, worked out from its class when it is
// registered: a type has one by deriving from its base (HasText,
// TakesTypedText, UiElement, Collider2D) or from a drawn class. The
// renderers, play scripts, pointer routing, typed text and picking read
// TypeInfo::caps and never test a component's class one by one.
#include <type_traits>

#include "component.h"
#include "physics2d.h"
#include "ui.h"

namespace taman {

template <class T>
Caps caps_of() {
  Caps c;
  if constexpr (std::is_base_of_v<HasText, T>) c.text = [](Component* p) -> HasText* { return static_cast<T*>(p); };
  c.typed = std::is_base_of_v<TakesTypedText, T>;
  if constexpr (std::is_base_of_v<UiElement, T>)
    c.ui = [](Component* p) -> UiElement* { return static_cast<T*>(p); };
  if constexpr (std::is_base_of_v<Collider2D, T>)
    c.collider2d = [](Component* p) -> Collider2D* { return static_cast<T*>(p); };
  if constexpr (requires { T::look; }) c.look = T::look;
  return c;
}

}  // namespace taman
