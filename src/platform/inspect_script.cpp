// The play scripts' lines for the inspector: `inspect ...` drives it as a
// person at the window would, `dump` prints an object as the panel shows it.
#include "escape.h"
#include "inspect.h"
#include "playscript.h"
#include "engine.h"

namespace taman {

namespace {

// Each handler reaches the one Inspector that the script's hooks point at, so that pointer must be
// set before any of these lines run. Tap and drag pick an object by screen point and leave it
// selected; set, selected and a bare dump then work on that selection, and save writes out what
// set and drag changed. A command that cannot do its work reports through `fail` and returns. In
// the words handed to a subcommand, 0 and 1 are "inspect" and its own name, so arguments start at
// 2.
Inspector& inspector(ScriptContext& r) { return *r.hooks().inspector; }

bool open_or_fail(ScriptContext& r) {
  if (inspector(r).is_open()) return true;
  r.fail("the inspector is not open (inspect open)");
  return false;
}

void say(ScriptContext& r, const std::vector<std::string>& lines) {
  if (r.hooks().say)
    for (const std::string& l : lines) r.hooks().say(r.redact(l));
}

void inspect_tap(ScriptContext& r, const ScriptWords& a) {
  Vec3 p;
  if (!open_or_fail(r) || !r.point(a, 2, p, nullptr)) return;
  // A tap on empty space gives null here, which clears the selection.
  inspector(r).select(inspector(r).under(p));
  r.frame();
}

void inspect_drag(ScriptContext& r, const ScriptWords& a) {
  Vec3 from, to;
  size_t used = 0;
  // `used` is how many words FROM took: if it took two, TO starts at word 4.
  if (!open_or_fail(r) || !r.point(a, 2, from, &used) || !r.point(a, 2 + used, to, nullptr)) return;
  Inspector& in = inspector(r);
  Object* o = in.under(from);
  in.select(o);
  if (!o) return r.fail("nothing to drag under the point");
  Engine& w = r.world();
  CameraView cv = w.camera_view();
  auto world_at = [&](Vec3 s) { return cv.screen_to_world({s.x, s.y, -cv.position.z}); };
  // Moves by the distance dragged, not to the end point, so the object keeps its offset from the
  // pointer: at x 5, grabbed at 5.5 and dropped at 8.5, it lands at 8.
  in.move(*o, o->position() + (world_at(to) - world_at(from)));
  r.frame();
}

void inspect_set(ScriptContext& r, const ScriptWords& a) {
  Object* o = inspector(r).selected();
  if (!o) return r.fail("nothing is selected in the inspector");
  std::string problem;
  if (!inspector(r).edit(*o, a[2], a[3], problem)) r.fail("inspect set " + a[2] + ": " + r.redact(problem));
}

void inspect_save(ScriptContext& r, const ScriptWords&) {
  std::vector<std::string> problems;
  if (inspector(r).save(problems)) return;
  std::string all;
  for (const std::string& p : problems) all += (all.empty() ? "" : "; ") + p;
  r.fail("inspect save: " + all);
}

void inspect_selected(ScriptContext& r, const ScriptWords& a) {
  Object* got = inspector(r).selected();
  Object* want = a[2] == "none" ? nullptr : r.object(a[2], false);
  // Without this check an unknown name would be null too, and would pass as a match when nothing
  // is selected.
  if (a[2] != "none" && !want) return r.fail("no object named " + quoted_value(a[2]));
  if (got != want)
    r.fail("expected the inspector's selection " + (want ? quoted_value(a[2]) : std::string("none")) + ", got " +
           (got ? quoted_value(got->path()) : std::string("none")));
}

}  // namespace

ScriptCommand inspect_script_command() {
  // Up to five words: the subcommand's name and the four that drag may take.
  ScriptCommand c = script_command("inspect", 1, 5, true, "inspect WHAT ...", {});
  c.subcommands = {
      script_command("open", 0, 0, false, "inspect open",
          [](ScriptContext& r, const ScriptWords&) { inspector(r).set_open(true); }),
      script_command("close", 0, 0, false, "inspect close",
          [](ScriptContext& r, const ScriptWords&) { inspector(r).set_open(false); }),
      script_command("tap", 1, 2, true, "inspect tap POINT", inspect_tap),
      script_command("drag", 2, 4, true, "inspect drag FROM TO", inspect_drag),
      script_command("set", 2, 2, false, "inspect set FIELD TEXT", inspect_set),
      script_command("save", 0, 0, false, "inspect save", inspect_save),
      script_command("selected", 1, 1, false, "inspect selected NAME", inspect_selected),
  };
  c.unknown = [](const std::string& what) { return "unknown inspect command " + quoted_value(what); };
  return c;
}

ScriptCommand dump_script_command() {
  return script_command("dump", 0, 1, false, "dump [\"OBJECT\"]", [](ScriptContext& r, const ScriptWords& a) {
    Object* o = a.size() > 1 ? r.object(a[1], false) : inspector(r).selected();
    if (!o) return r.fail(a.size() > 1 ? "no object named " + quoted_value(a[1]) : "nothing is selected in the inspector");
    say(r, inspector(r).dump(*o));
  });
}

}  // namespace taman
