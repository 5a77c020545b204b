#include <iostream>

#include "backends/ads_sim/ads_sim.h"
#include "backends/headless/headless.h"
#include "backends/video/ffmpeg_video.h"
#include "commands.h"
#include "platform/escape.h"
#include "platform/playscript.h"

namespace taman {

std::vector<std::string> play_headless(Session& s, const std::string& script, long frames, Echo echo) {
  Engine& w = *s.world;
  SimAds ads(s.ads);  // the simulated ad service, with the session's settings
  ads.connect(&w);
  FfmpegVideoSource video(w.app().dir + "/videos");  // decoded as in the window
  HeadlessServices services(w, &ads, &video);
  // Quiet runs still show the log lines: they tell why an expectation failed
  // (a scene that did not load, a refused link).
  if (echo != Echo::Nothing)
    w.trace().on_entry = [echo](const TraceEntry& e) {
      if (echo == Echo::All || e.kind == "log") std::cout << format_entry(e) << "\n";
    };
  std::vector<std::string> failures;
  PlayScript ps;
  if (!script.empty() && !load_script(script, ps)) {
    failures.push_back(script + ": the play script has errors; nothing was played");
  } else {
    w.load_scene(s.start_scene);
    ScriptHooks hooks;
    hooks.frame = [&w] { w.frame(); };
    if (echo != Echo::Nothing) hooks.say = [](const std::string& l) { std::cout << one_line(l) << "\n"; };
    if (!script.empty()) {
      auto f = run_script(w, ps, hooks);
      failures.insert(failures.end(), f.begin(), f.end());
    }
    long n = frames >= 0 ? frames : (script.empty() ? 1 : 0);
    for (long i = 0; i < n && !w.quit_requested(); ++i) w.frame();
  }
  w.store().commit();
  w.store().checkpoint();
  w.trace().on_entry = nullptr;
  return failures;
}

int cmd_play(const PlayOptions& o) {
  // Checked before the session opens, so that a bad script ends the command without opening the
  // app.
  if (!o.script.empty()) {
    PlayScript ps;
    size_t problems = 0;
    if (!load_script(o.script, ps, &problems)) {
      std::cerr << problems << " error(s) in the play script; nothing was played\n";
      return 1;
    }
  }
  std::vector<std::string> early;
  auto s = open_session(o.session, early);
  if (!s) return 2;
  // Logged before play_headless sets its hook, so these lines are printed by the loop below, or
  // not at all when quiet.
  for (const auto& l : early) s->world->log(l);
  if (!o.quiet)
    for (const auto& e : s->world->trace().entries()) std::cout << format_entry(e) << "\n";
  auto failures = play_headless(*s, o.script, o.frames, o.quiet ? Echo::Logs : Echo::All);
  // Each failure was printed once as it happened; only the count is added.
  if (!failures.empty()) {
    std::cerr << failures.size() << " expectation(s) failed\n";
    return 1;
  }
  return 0;
}

}  // namespace taman
