#pragma once
// UI widgets. A UI element is a scene object component with a rectangle in
// world units, drawn and hit-tested through the main camera; it takes UI
// press, release and click by its own hit test, independently of colliders.
#include <span>
#include <string>
#include <vector>

#include "component.h"

namespace taman {

enum class Align { Left = 0, Center = 1, Right = 2 };
std::span<const EnumName> enum_names(Align);

class UiElement : public Component {
 public:
  float width = 1, height = 1;  // world units, before scale
  bool raycast = true;          // takes UI events
  bool hit(Vec3 world_point) const;

 protected:
  template <class T>
  static void declare_rect(Decl<T>& d) {
    d.field("width", &UiElement::width);
    d.field("height", &UiElement::height);
    d.field("raycast", &UiElement::raycast);
  }
};

class TextLabel : public UiElement, public HasText {
 public:
  static constexpr Look look = Look::Label;
  float font_size = 0.5f;  // world units
  Color color{0.1f, 0.1f, 0.2f, 1};
  Align align = Align::Center;
  static void declare(Decl<TextLabel>& d) {
    d.doc("A text label.");
    declare_rect(d);
    d.field("text", &TextLabel::text).field("font_size", &TextLabel::font_size);
    d.field("color", &TextLabel::color).field("align", &TextLabel::align);
    d.op("set_text", &TextLabel::set_text);
  }
};

// Its text may carry <color=..>..</color> and <link="id">..</link> markup.
class RichTextLabel : public UiElement, public HasText {
 public:
  static constexpr Look look = Look::RichLabel;
  float font_size = 0.5f;
  Color color{0.1f, 0.1f, 0.2f, 1};
  Align align = Align::Center;
  // The text with its markup removed, as drawn.
  std::string plain_text() const;
  static void declare(Decl<RichTextLabel>& d) {
    d.doc("A rich-text label; its text may carry colour and link markup.");
    declare_rect(d);
    d.field("text", &RichTextLabel::text).field("font_size", &RichTextLabel::font_size);
    d.field("color", &RichTextLabel::color).field("align", &RichTextLabel::align);
    d.op("set_text", &RichTextLabel::set_text);
  }
};

// The input fields: the current text, and typed text while focused.
class TextInput : public UiElement, public TakesTypedText {
 public:
  static constexpr Look look = Look::Input;
  std::string placeholder;
  float font_size = 0.5f;
  Color color{0.1f, 0.1f, 0.2f, 1};
  void ui_down() override;
  static void declare(Decl<TextInput>& d) {
    d.doc("A single-line text input field.");
    declare_rect(d);
    d.field("text", &TextInput::text).field("placeholder", &TextInput::placeholder);
    d.field("font_size", &TextInput::font_size).field("color", &TextInput::color);
    d.op("set_text", &TextInput::set_text);
  }
};

class RichTextInput : public UiElement, public TakesTypedText {
 public:
  static constexpr Look look = Look::RichInput;
  std::string placeholder;
  float font_size = 0.5f;
  Color color{0.1f, 0.1f, 0.2f, 1};
  void ui_down() override;
  static void declare(Decl<RichTextInput>& d) {
    d.doc("A single-line rich-text input field.");
    declare_rect(d);
    d.field("text", &RichTextInput::text).field("placeholder", &RichTextInput::placeholder);
    d.field("font_size", &RichTextInput::font_size).field("color", &RichTextInput::color);
    d.op("set_text", &RichTextInput::set_text);
  }
};

class Button : public UiElement {
 public:
  static constexpr Look look = Look::Button;
  Color color{1, 0.8f, 0.2f, 1};
  bool interactable = true;
  std::vector<Binding> on_click;
  void ui_click(int button) override;
  static void declare(Decl<Button>& d) {
    d.doc("A button; a click calls its bound operations in order.");
    declare_rect(d);
    d.field("color", &Button::color).field("interactable", &Button::interactable);
    d.field("on_click", &Button::on_click);
  }
};

class Image : public UiElement {
 public:
  static constexpr Look look = Look::Image;
  std::string image;  // file under images/, or empty for a plain rectangle
  Color color{1, 1, 1, 1};
  void set_color(Color c) { color = c; }
  static void declare(Decl<Image>& d) {
    d.doc("A UI image (or plain rectangle) with a colour.");
    declare_rect(d);
    d.field("image", &Image::image).field("color", &Image::color);
  }
};

// Binds operations to the UI press, release and click of its element.
class UiEvents : public UiElement {
 public:
  std::vector<Binding> on_down, on_up, on_click;
  void ui_down() override;
  void ui_up() override;
  void ui_click(int button) override;
  static void declare(Decl<UiEvents>& d) {
    d.doc("Calls bound operations on the UI press, release and click of its element.");
    declare_rect(d);
    d.field("on_down", &UiEvents::on_down).field("on_up", &UiEvents::on_up);
    d.field("on_click", &UiEvents::on_click);
  }
};

// Routes the pointer to UI elements and keeps the focused input field.
class UiSystem {
 public:
  // The topmost UI element under the world point, bubbled up to the first
  // object (itself or a parent) with a component that takes UI events.
  Object* pick(World& w, Vec3 world_point);
  ObjRef pressed, focused;
  int press_button = 0;
};

}  // namespace taman
