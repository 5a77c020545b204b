#pragma once
// Load-time check of a scene name field against the scenes of the app.
#include <string>

#include "platform/component.h"
#include "platform/world.h"

namespace taman::shell {

// Reports `name` when it names no scene of the app; an empty name is reported
// only when the component always loads it (`empty_ok` false).
inline void check_scene_name(CheckCtx& ctx, const Component& c, const char* field, const std::string& name,
                             bool empty_ok) {
  if (name.empty()) {
    if (!empty_ok) ctx.error(c, field, "the scene name is empty");
    return;
  }
  const AppInfo& app = c.world().app();
  if (app.scenes.find(name) == app.scenes.end())
    ctx.error(c, field, "\"" + printable(name) + "\" is not a scene of this app");
}

}  // namespace taman::shell
