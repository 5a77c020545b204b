#pragma once
// UI widgets. A UI element is a scene object component with a rectangle in
// world units, drawn and hit-tested through the main camera; it takes UI
// press, release and click by its own hit test, independently of colliders.
#include <span>
#include <string>
#include <vector>

#include "component.h"
#include "text_layout.h"

namespace taman {

class Font;

// A text's layout, kept until the text (its shown part), the style or the
// font changes.
class LayoutCache {
 public:
  const TextLayout& get(const Font& font, const std::string& text, const TextStyle& style);

 private:
  const Font* font_ = nullptr;
  std::string text_;  // at most kMaxShownTextBytes
  bool long_ = false;
  bool valid_ = false;
  TextStyle style_;
  TextLayout layout_;
};

class UiElement : public Component {
 public:
  float width = 1, height = 1;  // world units, before scale
  bool raycast = true;          // takes UI events
  bool hit(Vec3 world_point) const;

  // Where a text of this element lies in the world: the left edge of its box,
  // the box's vertical centre, the world length of an em, the box width in em.
  struct TextFrame {
    float left, middle, em, box_em;
  };
  TextFrame text_frame(float font_size) const;

 protected:
  template <class T>
  static void declare_rect(Decl<T>& d) {
    d.field("width", &UiElement::width, "width of the element's box, in world units before scaling");
    d.field("height", &UiElement::height, "height of the element's box, in world units before scaling");
    d.field("raycast", &UiElement::raycast, "whether the element takes pointer presses and clicks");
  }
};

// What text labels and rich-text labels share: a text wrapped at the box's
// width, aligned, centred vertically, laid out from the app's font.
class Label : public UiElement, public HasText {
 public:
  float font_size = 0.5f;  // world units
  Color color{0.1f, 0.1f, 0.2f, 1};
  Align align = Align::Center;
  // The layout of the shown text (at most kMaxShownTextBytes of it).
  const TextLayout& layout() const;
  void check(CheckCtx& ctx) const override;

 protected:
  explicit Label(bool rich) : rich_(rich) {}
  template <class T>
  static void declare_label(Decl<T>& d) {
    declare_rect(d);
    d.field("text", &HasText::text, "the text shown");
    d.field("font_size", &Label::font_size, "height of an em of the text, in world units before scaling");
    d.field("color", &Label::color, "colour of the text (RGBA, 0 to 1)");
    d.field("align", &Label::align, "horizontal alignment of each line in the box: left, center or right");
    d.op("set_text", &HasText::set_text);
  }

 private:
  bool rich_;
  mutable LayoutCache cache_;
};

class TextLabel : public Label {
 public:
  static constexpr Look look = Look::Label;
  TextLabel() : Label(false) {}
  static void declare(Decl<TextLabel>& d) {
    d.doc("A text label; its text is shown as it is.");
    declare_label(d);
  }
};

// A label whose text may carry <color=..>..</color> and <link="id">..</link>
// markup (docs/text.md).
class RichTextLabel : public Label {
 public:
  static constexpr Look look = Look::RichLabel;
  RichTextLabel() : Label(true) {}
  // The text with its markup removed, as drawn.
  std::string plain_text() const;
  // The index of the link whose laid-out text contains the world point (its
  // z is ignored), or -1.
  int link_at(Vec3 world_point) const;
  size_t link_count() const { return layout().links.size(); }
  // The visible text and the identifier of link `i` (empty if there is none).
  std::string link_text(int i) const;
  std::string link_id(int i) const;
  static void declare(Decl<RichTextLabel>& d) {
    d.doc("A rich-text label; its text may carry colour and link markup.");
    declare_label(d);
  }
};

// What the input fields share: the current text, typed text while focused,
// and a placeholder shown while the text is empty, on one line.
class InputField : public UiElement, public TakesTypedText {
 public:
  std::string placeholder;
  float font_size = 0.5f;
  Color color{0.1f, 0.1f, 0.2f, 1};
  void ui_down() override;
  void check(CheckCtx& ctx) const override;
  // The text (or the placeholder when it is empty) on one line, left-aligned.
  const TextLayout& layout(bool placeholder_text = false) const;

 protected:
  explicit InputField(bool rich) : rich_(rich) {}
  template <class T>
  static void declare_input(Decl<T>& d) {
    declare_rect(d);
    d.field("text", &InputField::text, "the current text; what the user types is added to it");
    d.field("placeholder", &InputField::placeholder, "hint shown greyed while the text is empty");
    d.field("font_size", &InputField::font_size, "height of the text in world units, before the object's scale");
    d.field("color", &InputField::color, "text colour (red, green, blue, alpha from 0 to 1)");
    d.op("set_text", &InputField::set_text);
  }

 private:
  bool rich_;
  mutable LayoutCache cache_;
};

class TextInput : public InputField {
 public:
  static constexpr Look look = Look::Input;
  TextInput() : InputField(false) {}
  static void declare(Decl<TextInput>& d) {
    d.doc("A single-line text input field.");
    declare_input(d);
  }
};

// An input field whose text may carry markup, drawn as a rich-text label draws it.
class RichTextInput : public InputField {
 public:
  static constexpr Look look = Look::RichInput;
  RichTextInput() : InputField(true) {}
  static void declare(Decl<RichTextInput>& d) {
    d.doc("A single-line rich-text input field.");
    declare_input(d);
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
    d.field("color", &Button::color, "face colour of the button (red, green, blue, alpha from 0 to 1)");
    d.field("interactable", &Button::interactable,
            "the button takes clicks; when false it is drawn greyed and calls nothing");
    d.field("on_click", &Button::on_click, "operations called in order on a primary-button click");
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
    d.field("image", &Image::image, TextKind::Image, "picture file under images/; empty draws a plain rectangle");
    d.field("color", &Image::color,
            "tint of the picture or colour of the rectangle (red, green, blue, alpha from 0 to 1)");
  }
};

// A list by child index: arranges its active children top to bottom, the
// first child's top at this object's origin and each next one `spacing`
// below the one before. A child's height is its first UI element's height
// times its local y scale (1 without one); x is left as it is.
class VerticalLayout : public Component {
 public:
  float spacing = 0.1f;
  void on_enable() override { arrange(); }
  void update() override { arrange(); }
  void arrange();
  static void declare(Decl<VerticalLayout>& d) {
    d.doc("Arranges its active children top to bottom in child order.");
    d.field("spacing", &VerticalLayout::spacing, "gap between one child's bottom and the next one's top, in world units");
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
    d.field("on_down", &UiEvents::on_down, "operations called in order when the element is pressed");
    d.field("on_up", &UiEvents::on_up, "operations called in order when a press on the element is released");
    d.field("on_click", &UiEvents::on_click, "operations called in order on a primary-button click on the element");
  }
};

// Routes the pointer to UI elements, keeps the focused input field and the
// drag in progress.
class UiSystem {
 public:
  // How far (screen pixels) a pressed pointer moves before a drag begins.
  static constexpr float kDragThreshold = 10;

  // The topmost UI element under the world point that is not clipped away.
  Object* hit(World& w, Vec3 world_point);
  // The first object from `o` up through its parents with a component that
  // overrides any of `hooks`; null if none.
  static Object* bubble(Object* o, uint32_t hooks);
  // The UI element under the point, bubbled up to the first object that takes
  // UI press, release or click.
  Object* pick(World& w, Vec3 world_point) { return bubble(hit(w, world_point), H_UIDOWN | H_UIUP | H_UICLICK); }

  // A subtree drawn and hit only inside a rectangle: a scroll view's content.
  struct Clip {
    ObjRef content;
    const UiElement* view;
  };
  void add_clip(ObjRef content, const UiElement* view);
  void remove_clip(const UiElement* view);
  const std::vector<Clip>& clips() const { return clips_; }
  // Whether some clip of `o` leaves the world point outside.
  bool clipped_out(const Object& o, Vec3 world_point) const;

  ObjRef pressed, focused;
  int press_button = 0;
  ObjRef drag_target;   // takes a drag of the current press
  bool dragging = false;
  Vec3 press_screen;    // where the current press went down (screen pixels)
  Vec3 last_screen;     // the pointer in the previous frame
  Vec3 point;           // the pointer's world point in this frame
  Vec3 press_point;     // the press's world point

 private:
  std::vector<Clip> clips_;
  // The enabled UI elements of active objects in hierarchy order, kept
  // until the hierarchy, an activation or an enabling changes.
  std::vector<const UiElement*> elements_;
  uint64_t elements_version_ = ~0ull;
};

}  // namespace taman
