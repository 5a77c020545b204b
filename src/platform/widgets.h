#pragma once
// Widgets the pointer drags: a slider, a scroll bar, and a scroll view whose
// content follows drags and the wheel, is clipped to the view, and drives its
// scroll bars both ways.
#include <vector>

#include "ui.h"

namespace taman {

class ScrollView;

// A value within [min_value, max_value] shown by a handle on a track. A press
// on the track puts the handle under the pointer, a press on the handle keeps
// where it was grabbed, and dragging moves it.
class Slider : public UiElement {
 public:
  static constexpr Look look = Look::Slider;
  float min_value = 0, max_value = 1;
  float value = 0;
  bool vertical = false;  // bottom to top instead of left to right
  bool interactable = true;
  float handle_size = 0.5f;  // world units
  Color color{0.78f, 0.8f, 0.86f, 1};
  Color fill_color{0.3f, 0.6f, 0.95f, 1};
  Color handle_color{1, 1, 1, 1};
  std::vector<Binding> on_drag, on_up;

  // Clamps into the range; NaN is taken as min_value.
  void set_value(float v);
  // The value as a fraction of the range, 0 to 1.
  float normalized() const;

  void on_enable() override { set_value(value); }
  void ui_down() override;
  void ui_drag() override;
  void ui_up() override;
  void check(CheckCtx& ctx) const override;

  static void declare(Decl<Slider>& d) {
    d.doc("A slider: a value within a range, set by dragging its handle along the track.");
    declare_rect(d);
    d.field("min_value", &Slider::min_value, "the value at the left (bottom) end of the track");
    d.field("max_value", &Slider::max_value, "the value at the right (top) end of the track; above min_value");
    d.field("value", &Slider::value, "the current value, kept within min_value..max_value");
    d.field("vertical", &Slider::vertical, "true: the track runs bottom to top; false: left to right");
    d.field("interactable", &Slider::interactable, "false: the pointer does not move it and its events do not fire");
    d.field("handle_size", &Slider::handle_size, "diameter of the handle, in world units");
    d.field("color", &Slider::color, "colour of the track");
    d.field("fill_color", &Slider::fill_color, "colour of the track from the start up to the handle");
    d.field("handle_color", &Slider::handle_color, "colour of the handle");
    d.field("on_drag", &Slider::on_drag, "operations called each frame the handle is dragged");
    d.field("on_up", &Slider::on_up, "operations called when the pointer pressed on the slider is released");
    d.state("grab", &Slider::grab_);
    d.op("set_value", &Slider::set_value);
  }

 private:
  float grab_ = 0;  // where the handle was grabbed, from its centre along the track (world units)
  float along(Vec3 world_point) const;  // 0..1 of the track under the point
};

// A bar with a handle: `value` 0 (left or bottom) to 1 (right or top), and the
// handle's length as a fraction of the track. A scroll view may drive it.
class ScrollBar : public UiElement {
 public:
  static constexpr Look look = Look::ScrollBar;
  float value = 0;
  float size = 0.2f;
  bool vertical = false;
  bool interactable = true;
  Color color{0.85f, 0.87f, 0.92f, 1};
  Color handle_color{0.45f, 0.5f, 0.62f, 1};

  // Clamps into 0..1 (NaN is taken as 0) and moves the scroll view it drives.
  void set_value(float v);
  void set_size(float s);

  void on_enable() override;
  void ui_down() override;
  void ui_drag() override;

  static void declare(Decl<ScrollBar>& d) {
    d.doc("A scroll bar: a handle on a track, at a position from 0 to 1.");
    declare_rect(d);
    d.field("value", &ScrollBar::value, "position of the handle: 0 at the left (bottom) end, 1 at the right (top) end");
    d.field("size", &ScrollBar::size, "length of the handle as a fraction of the track, 0 to 1");
    d.field("vertical", &ScrollBar::vertical, "true: the bar runs bottom to top; false: left to right");
    d.field("interactable", &ScrollBar::interactable, "false: the pointer does not move the handle");
    d.field("color", &ScrollBar::color, "colour of the track");
    d.field("handle_color", &ScrollBar::handle_color, "colour of the handle");
    d.state("grab", &ScrollBar::grab_);
    d.op("set_value", &ScrollBar::set_value).op("set_size", &ScrollBar::set_size);
  }

  // The handle's centre and length along the track, in world units from the
  // track's start.
  float handle_length() const;
  float handle_centre() const;

 private:
  friend class ScrollView;
  float grab_ = 0;
  ScrollView* view_ = nullptr;  // the live scroll view this bar scrolls
  float track_pos(Vec3 world_point) const;
  void set_from_pointer();
};

// A view onto a content object larger than itself. Dragging or the wheel
// moves the content within its bounds; the content is drawn and hit only
// inside the view. Normalized positions: horizontal 0 shows the content's left
// edge, 1 its right edge; vertical 0 its bottom, 1 its top.
class ScrollView : public UiElement {
 public:
  static constexpr Look look = Look::ScrollView;
  ObjRef content;
  bool horizontal = true, vertical = true;
  CompRef<ScrollBar> horizontal_scrollbar, vertical_scrollbar;
  float wheel_step = 0.5f;
  Color color{1, 1, 1, 0};

  float horizontal_normalized_position = 0;
  float vertical_normalized_position = 1;

  void set_horizontal_normalized_position(float v);
  void set_vertical_normalized_position(float v);

  void on_enable() override;
  void on_disable() override;
  void update() override;
  void ui_drag_begin() override;
  void ui_drag() override;
  void ui_drag_end() override { dragging_ = false; }
  void ui_scroll(Vec3 notches) override;
  void check(CheckCtx& ctx) const override;

  static void declare(Decl<ScrollView>& d) {
    d.doc("A scroll view: shows part of its content object, moved by dragging or the wheel.");
    declare_rect(d);
    d.required("content", &ScrollView::content, "the object moved inside the view; its pictures and UI make its extent");
    d.field("horizontal", &ScrollView::horizontal, "whether the content moves left and right");
    d.field("vertical", &ScrollView::vertical, "whether the content moves up and down");
    d.field("horizontal_scrollbar", &ScrollView::horizontal_scrollbar, "optional scroll bar that shows and sets the horizontal position");
    d.field("vertical_scrollbar", &ScrollView::vertical_scrollbar, "optional scroll bar that shows and sets the vertical position");
    d.field("wheel_step", &ScrollView::wheel_step, "how far one wheel notch moves the content, in world units");
    d.field("color", &ScrollView::color, "background colour of the view");
    d.state("horizontal_normalized_position", &ScrollView::horizontal_normalized_position);
    d.state("vertical_normalized_position", &ScrollView::vertical_normalized_position);
    d.op("set_horizontal_normalized_position", &ScrollView::set_horizontal_normalized_position);
    d.op("set_vertical_normalized_position", &ScrollView::set_vertical_normalized_position);
  }

  struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;
  };
  // World rectangles of the view and of the content's extent: the content's
  // own UI element if it has one, else every active picture and UI element of
  // its subtree.
  Box view_box() const;
  Box content_box() const;

 private:
  friend class ScrollBar;
  void bar_changed(ScrollBar& bar);
  // Moves the content by `delta` (world units), kept within its bounds, and
  // updates the positions and the bars.
  void move_content(Vec3 delta);
  // Reads the positions from where the content stands; pushes them into the bars.
  void sync(bool force);
  void set_axis(bool horizontal_axis, float v);

  bool dragging_ = false;
  Vec3 drag_from_, content_from_;
  // What the last sync saw, so that a bar's own value is not rewritten by a
  // round trip through the content's position.
  bool synced_ = false;
  Vec3 synced_pos_;
  Box synced_content_, synced_view_;
};

}  // namespace taman
