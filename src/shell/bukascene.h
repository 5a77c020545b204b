#pragma once
// Opens a scene on a pointer release or a UI release; the scene can be changed.
#include <string>

#include "platform/component.h"
#include "platform/world.h"

namespace taman {

class bukascene : public Component {
 public:
  std::string scene;

  void set_scene(std::string a) { scene = std::move(a); }
  void pointer_up() override { world().load_scene(scene); }
  void ui_up() override { world().load_scene(scene); }

  static void declare(Decl<bukascene>& d) {
    d.doc("Loads `scene` on a pointer or UI release; `set_scene` changes it.");
    d.field("scene", &bukascene::scene, TextKind::Scene, "name of the scene loaded on a pointer or UI release; also set by set_scene");
    d.op("set_scene", &bukascene::set_scene, TextKind::Scene);
  }
};

}  // namespace taman
