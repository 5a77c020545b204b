#include "register_all.h"

#include "ads/register.h"
#include "backends/ads_sim/ads_sim.h"
#include "drag/register.h"
#include "links/register.h"
#include "media/register.h"
#include "nav/register.h"
#include "platform/inspect.h"
#include "platform/playscript.h"
#include "platform/registry.h"
#include "prefs/register.h"
#include "score/register.h"
#include "shell/register.h"
#include "toolkit/register.h"

namespace taman {

void register_all() {
  static bool done = false;
  if (done) return;
  done = true;
  Registry& r = registry();
  register_platform(r);
  register_shell(r);
  register_drag(r);
  register_score(r);
  register_prefs(r);
  register_toolkit(r);
  register_nav(r);
  register_media(r);
  register_links(r);
  register_ads(r);
  // The simulated ad service: app.json's "ads" section holds its settings,
  // and play scripts drive it with `ad` lines.
  check_ads_section_as_settings();
  add_script_command(ad_script_command());
  // And those for the inspector.
  add_script_command(inspect_script_command());
  add_script_command(dump_script_command());
}

}  // namespace taman
