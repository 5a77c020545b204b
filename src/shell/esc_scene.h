#pragma once
// The back key: loads a scene once per press.
#include <string>

#include "platform/component.h"
#include "platform/world.h"
#include "scene_names.h"

namespace taman {

class esc_scene : public Component {
 public:
  std::string scene;

  // Only the frame in which the key went down loads; holding it does not repeat.
  void update() override {
    if (world().input().back_pressed()) world().load_scene(scene);
  }
  void check(CheckCtx& ctx) const override { shell::check_scene_name_set(ctx, *this, "scene", scene); }

  static void declare(Decl<esc_scene>& d) {
    d.doc("Loads `scene` when the back key goes down.");
    d.field("scene", &esc_scene::scene, TextKind::Scene, "name of the scene loaded when the back key is pressed");
  }
};

}  // namespace taman
