#include "open_scene.h"

#include "platform/world.h"

namespace taman {

void open_scene::open() { world().load_scene(scene_name); }
void open_scene::open_scene_baru(std::string scene) { world().load_scene(scene); }
// The engine opens only http, https and mailto addresses.
void open_scene::openURL(std::string url) { world().open_link(url); }

}  // namespace taman
