#include "open_scene.h"

#include "platform/world.h"
#include "scene_names.h"

namespace taman {

void open_scene::open() { world().load_scene(scene_name); }
void open_scene::open_scene_baru(std::string scene) { world().load_scene(scene); }
// The engine opens only http, https and mailto addresses.
void open_scene::openURL(std::string url) { world().open_link(url); }

// An empty name is allowed: the component may be used only through bindings.
void open_scene::check(CheckCtx& ctx) const { shell::check_scene_name(ctx, *this, "scene_name", scene_name, true); }

}  // namespace taman
