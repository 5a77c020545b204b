#pragma once
// Load-time check of a scene name field that must be set.
#include <string>

#include "platform/component.h"
#include "platform/world.h"

namespace taman::shell {

// Reports an empty scene name of a component that always loads it. A name
// that is set is checked against app.json by the loader, as every field
// declared a scene name is.
inline void check_scene_name_set(CheckCtx& ctx, const Component& c, const char* field, const std::string& name) {
  if (name.empty()) ctx.error(c, field, "the scene name is empty");
}

}  // namespace taman::shell
