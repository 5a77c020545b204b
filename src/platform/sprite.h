#pragma once
// A drawn picture: an image from the app's images folder, or a plain shape
// of the given size when it names no image. Its drawn flag is the
// component's enabled flag.
#include <span>
#include <string>

#include "component.h"

namespace taman {

enum class Shape { Rect = 0, Circle = 1, Rounded = 2 };
std::span<const EnumName> enum_names(Shape);

class Sprite : public Component {
 public:
  static constexpr Look look = Look::Sprite;
  std::string image;           // file under images/, or empty for a shape
  Shape shape = Shape::Rect;
  Vec3 size{1, 1, 0};          // width and height in world units, before scale
  Color color{1, 1, 1, 1};
  int order = 0;               // draw order among equal depths

  bool drawn() const { return enabled(); }
  void set_drawn(bool on) { set_enabled(on); }

  static void declare(Decl<Sprite>& d) {
    d.doc("A picture or a plain shape, tinted by its colour; drawn while enabled.");
    d.field("image", &Sprite::image, TextKind::Image, "picture file under images/; empty draws the plain shape");
    d.field("shape", &Sprite::shape, "shape drawn when no image is named: rect, circle or rounded");
    d.field("size", &Sprite::size, "width and height in world units, before the object's scale");
    d.field("color", &Sprite::color,
            "tint of the picture or colour of the shape (red, green, blue, alpha from 0 to 1)");
    d.field("order", &Sprite::order, "draw order among sprites at the same depth; higher is drawn on top");
  }
};

}  // namespace taman
