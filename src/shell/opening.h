/*
 * Loads a scene whose name can be replaced through a binding before the load. It overrides no
 * pointer or frame handler, so nothing happens until one of its two operations is called, and
 * open_scene() uses the name held at that moment.
 */
#pragma once
// Opens a scene only through bindings (UI or animation events).
#include <string>

#include "platform/component.h"
#include "platform/world.h"

namespace taman {

class opening : public Component {
 public:
  std::string scene_name;

  void setscenename(std::string name) { scene_name = std::move(name); }
  void open_scene() { world().load_scene(scene_name); }

  static void declare(Decl<opening>& d) {
    d.doc("Loads `scene_name` when its `open_scene` operation is called; `setscenename` changes it.");
    d.field("scene_name", &opening::scene_name, TextKind::Scene, "name of the scene loaded by open_scene(); also set by setscenename");
    d.op("setscenename", &opening::setscenename, TextKind::Scene).op("open_scene", &opening::open_scene);
  }
};

}  // namespace taman
