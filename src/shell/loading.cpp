#include "loading.h"

#include "platform/settings_keys.h"
#include "platform/world.h"
#include "scene_names.h"

namespace taman {

void loading::start() {
  // Every start overwrites whatever an earlier run left under these keys.
  Store& s = world().store();
  s.set_int(keys::sound, 0);
  s.set_float(keys::voicevolume, 1.0f);
  s.set_float(keys::musicvolume, 1.0f);
  s.set_float(keys::volume, 1.0f);
  s.set_float(keys::volumeefek, 0.7f);
  // The task belongs to this component: deactivating the object cancels the load.
  wait(jeda, [this] { world().load_scene(load); });
}

void loading::check(CheckCtx& ctx) const { shell::check_scene_name_set(ctx, *this, "load", load); }

}  // namespace taman
