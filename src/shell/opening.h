#pragma once
// Opens a scene only through bindings (UI or animation events).
#include <string>

#include "platform/component.h"
#include "platform/world.h"
#include "scene_names.h"

namespace taman {

class opening : public Component {
 public:
  std::string scene_name;

  void setscenename(std::string name) { scene_name = std::move(name); }
  void open_scene() { world().load_scene(scene_name); }
  void check(CheckCtx& ctx) const override {
    shell::check_scene_name(ctx, *this, "scene_name", scene_name, true);
  }

  static void declare(Decl<opening>& d) {
    d.doc("Loads `scene_name` when its `open_scene` operation is called; `setscenename` changes it.");
    d.field("scene_name", &opening::scene_name, "name of the scene loaded by open_scene(); also set by setscenename");
    d.op("setscenename", &opening::setscenename).op("open_scene", &opening::open_scene);
  }
};

}  // namespace taman
