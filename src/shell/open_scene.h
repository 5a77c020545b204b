#pragma once
// Opens a scene on a pointer release, or through bindings; also opens links.
#include <string>

#include "platform/component.h"

namespace taman {

class open_scene : public Component {
 public:
  std::string scene_name;

  void open();
  // Loads `scene` without changing `scene_name`.
  void open_scene_baru(std::string scene);
  void openURL(std::string url);
  void pointer_up() override { open(); }

  static void declare(Decl<open_scene>& d) {
    d.doc("Loads `scene_name` on a pointer release; `open_scene_baru` loads another scene, `openURL` opens a link.");
    d.field("scene_name", &open_scene::scene_name, TextKind::Scene,
            "name of the scene loaded by a pointer release on the object and by open()");
    d.op("open", &open_scene::open).op("open_scene_baru", &open_scene::open_scene_baru, TextKind::Scene);
    d.op("openURL", &open_scene::openURL);
  }
};

}  // namespace taman
