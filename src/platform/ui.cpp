#include "ui.h"

#include <cmath>

#include "world.h"

namespace taman {

namespace {
constexpr EnumName kAlign[] = {{"left", 0}, {"center", 1}, {"right", 2}};
}
std::span<const EnumName> enum_names(Align) { return kAlign; }

bool UiElement::hit(Vec3 p) const {
  Vec3 c = object().position(), s = object().lossy_scale();
  return std::fabs(p.x - c.x) <= std::fabs(width * s.x) / 2 && std::fabs(p.y - c.y) <= std::fabs(height * s.y) / 2;
}

std::string RichTextLabel::plain_text() const {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      size_t close = text.find('>', i);
      if (close != std::string::npos) {
        i = close;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

void TextInput::ui_down() { world().ui().focused = object().ref(); }
void RichTextInput::ui_down() { world().ui().focused = object().ref(); }

void Button::ui_click(int button) {
  if (!interactable || button != 0) return;
  std::vector<Binding> calls = on_click;  // a call may change the list
  for (const Binding& b : calls) b.invoke();
}

void UiEvents::ui_down() {
  std::vector<Binding> calls = on_down;
  for (const Binding& b : calls) b.invoke();
}
void UiEvents::ui_up() {
  std::vector<Binding> calls = on_up;
  for (const Binding& b : calls) b.invoke();
}
void UiEvents::ui_click(int button) {
  if (button != 0) return;
  std::vector<Binding> calls = on_click;
  for (const Binding& b : calls) b.invoke();
}

Object* UiSystem::pick(World& w, Vec3 p) {
  Object* best = nullptr;
  float best_z = 0;
  for (Object* o : w.hierarchy()) {
    if (!o->active()) continue;
    for (const auto& c : o->components()) {
      UiElement* e = as_ui(c.get());
      if (!e || !c->enabled()) continue;
      if (!e->raycast || !e->hit(p)) continue;
      float z = o->position().z;
      if (!best || z <= best_z) {
        best = o;
        best_z = z;
      }
      break;
    }
  }
  // Bubble up to the first object that takes UI events.
  constexpr uint32_t ui_hooks = H_UIDOWN | H_UIUP | H_UICLICK;
  for (Object* o = best; o; o = o->parent()) {
    for (const auto& c : o->components())
      if (c->type().hooks & ui_hooks) return o;
  }
  return nullptr;
}

}  // namespace taman
