#include "playscript.h"

#include <algorithm>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "ads_sim.h"
#include "format.h"
#include "escape.h"
#include "registry.h"
#include "settings_keys.h"
#include "ui.h"
#include "world.h"

namespace taman {

namespace {

// A saved field against an expected value: numbers, also inside lists (a
// position, a colour), compare as 32-bit floats, the fields' own precision.
bool same_saved(const json& got, const json& want) {
  if (got.is_number() && want.is_number()) {
    const double g = got.get<double>(), w = want.get<double>();
    const double most = double(std::numeric_limits<float>::max());
    if (!(std::fabs(g) <= most && std::fabs(w) <= most)) return g == w;  // beyond a float: as doubles
    return float(g) == float(w);
  }
  if (got.is_array() && want.is_array()) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
      if (!same_saved(got[i], want[i])) return false;
    return true;
  }
  return got == want;
}

bool split_words(const std::string& line, std::vector<std::string>& out, std::string& err) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    std::string w;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '\\' && i < line.size()) {
          char e = line[i++];
          w += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else if (d == '"') {
          closed = true;
          break;
        } else {
          w += d;
        }
      }
      if (!closed) return err = "unclosed quote", false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
    }
    out.push_back(std::move(w));
  }
  return true;
}

struct CommandShape {
  const char* name;
  size_t min, max;
};
constexpr CommandShape kCommands[] = {
    {"press", 1, 2},   {"move", 1, 2},    {"release", 0, 2}, {"tap", 1, 2},    {"drag", 2, 5},
    {"key", 1, 2},     {"type", 1, 2},    {"backspace", 0, 1}, {"wait", 1, 2}, {"expect", 1, 5},
    {"screenshot", 1, 1}, {"say", 1, 1},  {"load", 1, 1},  {"ad", 1, 3},  {"wheel", 2, 4},
    {"set", 3, 3},     {"destroy", 1, 1}, {"parent", 2, 2},
    {"platform", 1, 1}, {"seed", 1, 1}, {"touch", 3, 4}, {"screen", 1, 1},
};

// Commands that run frames: the trace lines since the last of them are "new".
bool runs_frames(const std::string& c) {
  return c == "press" || c == "move" || c == "release" || c == "tap" || c == "drag" || c == "key" || c == "type" ||
         c == "backspace" || c == "wait" || c == "load" || c == "ad" || c == "wheel" || c == "touch";
}

bool number(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == 0 && std::isfinite(out);
}

// The longest wait a script may ask for, in frames and in seconds (each about
// 46 hours at 60 frames a second), and the most backspaces in one frame.
constexpr double kMaxFrames = 1e7;
constexpr double kMaxSeconds = 1.6e5;
constexpr double kMaxBackspaces = 1e5;

// A number in [lo, hi], else false.
bool number_in(const std::string& s, double lo, double hi, double& out) {
  return number(s, out) && out >= lo && out <= hi;
}

// How many words a point takes at `at`: "X Y" when both are numbers, else a name.
size_t point_words(const std::vector<std::string>& w, size_t at) {
  double x, y;
  return at + 1 < w.size() && number(w[at], x) && number(w[at + 1], y) ? 2 : 1;
}

// Counts and durations are checked when the script is read, so that no huge
// number reaches a frame count.
std::string count_problem(const std::vector<std::string>& w) {
  const std::string& c = w[0];
  double n;
  auto range = [](double lo, double hi) { return " from " + format_number(lo) + " to " + format_number(hi); };
  if (c == "wait") {
    std::string v = w[1];
    bool in_frames = w.size() > 2 && (w[2] == "frames" || w[2] == "frame" || w[2] == "f");
    if (!v.empty() && v.back() == 'f') in_frames = true, v.pop_back();
    else if (!v.empty() && v.back() == 's') v.pop_back();
    const double hi = in_frames ? kMaxFrames : kMaxSeconds;
    if (!number_in(v, 0, hi, n))
      return "wait takes seconds (2.5s) or frames (10f), at most " + format_number(kMaxSeconds) + " s or " +
             format_number(kMaxFrames) + " frames";
  } else if (c == "key" && w.size() > 2) {
    if (!number_in(w[2], 1, kMaxFrames, n)) return "key back takes a number of frames" + range(1, kMaxFrames);
  } else if (c == "backspace" && w.size() > 1) {
    if (!number_in(w[1], 0, kMaxBackspaces, n)) return "backspace takes a count" + range(0, kMaxBackspaces);
  } else if (c == "drag") {
    const size_t first = point_words(w, 1);
    const size_t rest = 1 + first + (1 + first < w.size() ? point_words(w, 1 + first) : 1);
    if (w.size() == rest + 1 && number(w[rest], n) && n > kMaxSeconds)
      return "drag takes FROM TO [SECONDS], the seconds" + range(0, kMaxSeconds);
  }
  return "";
}

// A coordinate or amount a float holds.
bool to_float(double d, float& out) {
  if (!(std::fabs(d) <= double(std::numeric_limits<float>::max()))) return false;
  out = float(d);
  return true;
}

// JSON as text for a failure line; bytes that are not UTF-8 (a script may
// hold any) are replaced instead of throwing.
std::string text_of(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

class Runner {
 public:
  Runner(World& w, const PlayScript& s, const ScriptHooks& h) : w_(w), s_(s), h_(h) {}

  std::vector<std::string> run() {
    for (size_t i = 0; i < s_.lines.size(); ++i) {
      const ScriptLine& l = s_.lines[i];
      line_ = &l;
      // Touch lines in a row are one frame, one line per finger: the frame runs
      // after the last of them, or before a line for a finger already set.
      if (l.words[0] == "touch") {
        double id = 0, next = 0;
        number(l.words[1], id);
        group_.push_back(id);
        const bool next_touch = i + 1 < s_.lines.size() && s_.lines[i + 1].words[0] == "touch" &&
                                number(s_.lines[i + 1].words[1], next);
        group_goes_on_ = next_touch && std::find(group_.begin(), group_.end(), next) == group_.end();
        if (!group_goes_on_) group_.clear();
      }
      exec(l.words);
      if (!w_.quit_requested() || i + 1 == s_.lines.size()) continue;
      // The app has quit: only an `expect quit` may follow; nothing after it runs.
      const ScriptLine& next = s_.lines[i + 1];
      line_ = &next;
      if (next.words.size() == 2 && next.words[0] == "expect" && next.words[1] == "quit") {
        if (i + 2 < s_.lines.size()) {
          line_ = &s_.lines[i + 2];
          fail("the app has quit; this line and the " + std::to_string(s_.lines.size() - i - 3) +
               " after it did not run");
        }
      } else {
        fail("the app quit at line " + std::to_string(l.line) + " before the script's end; this line and the " +
             std::to_string(s_.lines.size() - i - 2) + " after it did not run (expect quit, if that is meant)");
      }
      break;
    }
    return std::move(failures_);
  }

 private:
  // What never appears in a failure line: the values of the private keys
  // (the child's name and attendance number) and whatever is typed into an
  // input field, saved or not. Longest first, so no part of one is left.
  std::vector<std::string> secrets() {
    std::vector<std::string> out;
    for (const auto& [key, v] : w_.store().values())
      if (is_private_key(key) && !v.text().empty()) out.push_back(v.text());
    for (Object* o : w_.hierarchy())
      for (const auto& c : o->components())
        if (c->type().caps.typed)
          if (const HasText* t = as_text(c.get()); t && !t->text.empty()) out.push_back(t->text);
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return out;
  }
  // Redacted before any quoting or escaping, so that no escaped form of a
  // secret slips through.
  std::string redact(std::string text) {
    for (const std::string& s : secrets())
      for (size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 3)) text.replace(at, s.size(), "...");
    return text;
  }
  json redact(json j) {
    if (j.is_string()) return redact(j.get<std::string>());
    if (j.is_array() || j.is_object())
      for (auto& e : j) e = redact(json(e));
    return j;
  }

  void fail(const std::string& what) {
    failures_.push_back(one_line(s_.file + ":" + std::to_string(line_->line) + ": " + what));
    if (h_.say) h_.say("FAILED " + failures_.back());
  }
  void frame() {
    if (!w_.quit_requested()) h_.frame();
  }
  void frames(long n) {
    for (long i = 0; i < n && !w_.quit_requested(); ++i) frame();
  }

  // Objects by name, or by a path "Parent/Child" ending in that name.
  Object* object(const std::string& name, bool active_only) {
    std::string last = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    Object* fallback = nullptr;
    for (Object* o : w_.find_all(last)) {
      if (last != name) {
        std::string p = o->path();
        if (p.size() < name.size() || p.compare(p.size() - name.size(), name.size(), name) != 0) continue;
      }
      if (o->active()) return o;
      if (!fallback) fallback = o;
    }
    return active_only ? nullptr : fallback;
  }

  // A screen point from "X Y" or an object's name at word `at`; `used` tells
  // how many words it took.
  bool point(const std::vector<std::string>& a, size_t at, Vec3& out, size_t* used = nullptr) {
    double x, y;
    if (used) *used = 1;
    if (a.size() > at + 1 && number(a[at], x) && number(a[at + 1], y)) {
      if (used) *used = 2;
      float fx, fy;
      if (!to_float(x, fx) || !to_float(y, fy)) {
        fail("a point beyond the range of a float: " + a[at] + " " + a[at + 1]);
        return false;
      }
      out = {fx, fy, 0};
      return true;
    }
    if (a.size() <= at) {
      fail("missing a point: an object name or X Y");
      return false;
    }
    Object* o = object(a[at], true);
    if (!o) {
      fail("no active object named \"" + a[at] + "\"");
      return false;
    }
    out = w_.world_to_screen(o->position());
    return true;
  }

  long frames_for(double seconds) {
    float dt = w_.frame_time();
    if (!(dt > 0)) return 1;
    return std::max(1L, long(std::min(kMaxFrames, std::ceil(seconds / dt - 1e-6))));
  }

  // Reads a field value written in a script; references name objects.
  class FieldCtx : public LoadCtx {
   public:
    explicit FieldCtx(Runner& r) : r_(r) {}
    void error(const std::string& what) override {
      if (problem.empty()) problem = what;
    }
    Object* resolve(const std::string& name) override {
      Object* o = r_.object(name, false);
      if (!o) error("no object named \"" + printable(name) + "\"");
      return o;
    }
    std::string problem;

   private:
    Runner& r_;
  };

  // The component and field a TYPE.FIELD word names on an object, or a failure.
  bool component_field(const std::string& name, const std::string& tf, Component*& c, const FieldInfo*& f) {
    Object* o = object(name, false);
    if (!o) return fail("no object named \"" + name + "\""), false;
    auto dot = tf.find('.');
    const TypeInfo* t = dot == std::string::npos ? nullptr : registry().find(tf.substr(0, dot));
    c = t ? o->get(t) : nullptr;
    f = t ? t->field(tf.substr(dot + 1)) : nullptr;
    if (!c || !f || !f->editor) return fail("\"" + name + "\" has no " + tf), false;
    return true;
  }

  void exec(const std::vector<std::string>& a) {
    const std::string& c = a[0];
    Input& in = w_.input();
    Vec3 p;
    if (runs_frames(c)) mark_ = w_.trace().entries().size();
    if (c == "platform") {
      Platform pl;
      parse_platform(a[1], pl);
      w_.set_platform(pl);
    } else if (c == "seed") {
      w_.reseed(uint64_t(std::strtoull(a[1].c_str(), nullptr, 10)));
    } else if (c == "set") {
      Component* comp;
      const FieldInfo* f;
      if (!component_field(a[1], a[2], comp, f)) return;
      json v = json::parse(a[3], nullptr, false);
      if (v.is_discarded()) v = a[3];  // a bare word is a string
      json before = f->save(*comp);
      FieldCtx ctx(*this);
      if (!f->load(*comp, v, ctx) || !ctx.problem.empty()) {
        FieldCtx undo(*this);
        f->load(*comp, before, undo);
        return fail("set " + a[2] + ": " + (ctx.problem.empty() ? "not a value of this field" : ctx.problem));
      }
    } else if (c == "destroy") {
      Object* o = object(a[1], false);
      if (!o) return fail("no object named \"" + a[1] + "\"");
      w_.destroy(o);
    } else if (c == "parent") {
      Object* o = object(a[1], false);
      if (!o) return fail("no object named \"" + a[1] + "\"");
      Object* to = nullptr;
      if (a[2] != "none") {
        to = object(a[2], false);
        if (!to) return fail("no object named \"" + a[2] + "\"");
        for (Object* up = to; up; up = up->parent())
          if (up == o) return fail("\"" + a[2] + "\" is inside \"" + a[1] + "\"");
      }
      o->set_parent(to);
    } else if (c == "press") {
      if (!point(a, 1, p)) return;
      in.pointer = p;
      in.pointer_down = true;
      in.pointer_button = 0;
      frame();
    } else if (c == "move") {
      if (!point(a, 1, p)) return;
      in.pointer = p;
      frame();
    } else if (c == "release") {
      if (a.size() > 1 && !point(a, 1, p)) return;
      if (a.size() > 1) in.pointer = p;
      in.pointer_down = false;
      frame();
    } else if (c == "tap") {
      if (!point(a, 1, p)) return;
      in.pointer = p;
      in.pointer_down = true;
      in.pointer_button = 0;
      frame();
      in.pointer_down = false;
      frame();
    } else if (c == "drag") {
      Vec3 from, to;
      // drag FROM TO [SECONDS], each point an object name or "X Y".
      size_t n1 = 0, n2 = 0;
      if (!point(a, 1, from, &n1) || !point(a, 1 + n1, to, &n2)) return;
      const size_t rest = 1 + n1 + n2;
      double secs = 0.5;
      if (a.size() > rest + 1 || (a.size() == rest + 1 && (!number(a[rest], secs) || secs < 0)))
        return fail("drag takes FROM TO [SECONDS], each point a name or X Y");
      in.pointer = from;
      in.pointer_down = true;
      in.pointer_button = 0;
      frame();
      long n = frames_for(secs);
      for (long i = 1; i <= n; ++i) {
        float t = float(i) / float(n);
        in.pointer = from + (to - from) * t;
        frame();
      }
      in.pointer_down = false;
      frame();
    } else if (c == "wheel") {
      // wheel POINT UP [RIGHT]: notches turned over the point, up (and right) positive.
      size_t used = 0;
      if (!point(a, 1, p, &used)) return;
      double up = 0, right = 0;
      size_t at = 1 + used;
      if (a.size() <= at || a.size() > at + 2 || !number(a[at], up) || (a.size() == at + 2 && !number(a[at + 1], right)))
        return fail("wheel takes POINT UP [RIGHT], the point a name or X Y");
      float fu, fr;
      if (!to_float(up, fu) || !to_float(right, fr)) return fail("wheel notches beyond the range of a float");
      in.pointer = p;
      in.wheel = {fr, fu, 0};
      frame();
    } else if (c == "key") {
      if (a[1] != "back") return fail("the only key is \"back\"");
      double n = 1;
      if (a.size() > 2 && (!number(a[2], n) || n < 1)) return fail("key back takes a number of frames");
      in.back_down = true;
      frames(long(n));
      in.back_down = false;
      frame();
    } else if (c == "type") {
      if (a.size() == 3) {
        Object* o = object(a[1], true);
        if (!o) return fail("no active object named \"" + a[1] + "\"");
        w_.ui().focused = o->ref();
      }
      in.typed = a.back();
      frame();
    } else if (c == "backspace") {
      double n = 1;
      if (a.size() > 1 && !number(a[1], n)) return fail("backspace takes a count");
      in.backspaces = int(n);
      frame();
    } else if (c == "wait") {
      std::string v = a[1];
      bool in_frames = a.size() > 2 ? (a[2] == "frames" || a[2] == "frame" || a[2] == "f") : false;
      if (!v.empty() && (v.back() == 'f')) in_frames = true, v.pop_back();
      else if (!v.empty() && v.back() == 's') v.pop_back();
      double n;
      if (!number(v, n) || n < 0) return fail("wait takes seconds (2.5s) or frames (10f)");
      frames(in_frames ? long(n) : frames_for(n));
    } else if (c == "screenshot") {
      if (h_.screenshot) h_.screenshot(a[1]);
    } else if (c == "say") {
      if (h_.say) h_.say(a[1]);
    } else if (c == "touch") {
      touch(a);
    } else if (c == "screen") {
      int sw = 1280, sh = 720;
      parse_screen_size(a[1], sw, sh);  // checked when the script was read
      w_.set_screen_size(sw, sh);
    } else if (c == "load") {
      if (!w_.app().scenes.count(a[1])) return fail("no scene named \"" + printable(a[1]) + "\" in the app");
      w_.load_scene(a[1]);
      frame();
    } else if (c == "expect") {
      expect(a);
    } else if (c == "ad") {
      if (std::string why = run_ad_command(w_, a, [this] { frame(); }); !why.empty()) fail(why);
    }
  }

  // touch ID PHASE POINT: sets that finger for the coming frame.
  void touch(const std::vector<std::string>& a) {
    Input& in = w_.input();
    double id = 0;  // the id and the phase were checked when the script was read
    TouchPhase phase = TouchPhase::Began;
    number(a[1], id);
    parse_touch_phase(a[2], phase);
    Vec3 p;
    size_t used = 0;
    if (!point(a, 3, p, &used)) return;
    if (3 + used != a.size()) return fail("touch takes ID PHASE POINT, the point a name or X Y");
    auto it = std::find_if(in.touches.begin(), in.touches.end(), [&](const Touch& t) { return t.id == int(id); });
    if (it == in.touches.end()) it = in.touches.insert(in.touches.end(), Touch{int(id), p, phase});
    else *it = Touch{int(id), p, phase};
    if (!group_goes_on_) frame();
  }

  void expect(const std::vector<std::string>& a) {
    const std::string& what = a[1];
    if (what == "screen") {
      int sw = 0, sh = 0;
      if (!parse_screen_size(a[2], sw, sh)) return fail("expect screen WxH, for example 1280x720");
      if (w_.screen_width() != sw || w_.screen_height() != sh)
        fail("expected the screen " + a[2] + ", got " + std::to_string(w_.screen_width()) + "x" +
             std::to_string(w_.screen_height()));
    } else if (what == "drawn") {
      Object* o = object(a[2], false);
      if (!o) return fail("no object named \"" + a[2] + "\"");
      const Renderer* r = w_.services().renderer;
      if (!r) return fail("no renderer: nothing is drawn in this run");
      bool want = a[3] == "true";
      if (r->drew(*o) != want) fail("expected \"" + a[2] + "\" " + (want ? "drawn" : "not drawn") + " in the last frame");
    } else if (what == "enabled") {
      Object* o = object(a[2], false);
      if (!o) return fail("no object named \"" + a[2] + "\"");
      const TypeInfo* t = registry().find(a[3]);
      Component* comp = t ? o->get(t) : nullptr;
      if (!comp) return fail("\"" + a[2] + "\" has no " + a[3]);
      bool want = a[4] == "true";
      if (comp->enabled() != want) fail("expected " + a[3] + " of \"" + a[2] + "\" " + (want ? "enabled" : "disabled"));
    } else if (what == "scale" || what == "local-scale") {
      Object* o = object(a[2], false);
      if (!o) return fail("no object named \"" + a[2] + "\"");
      double x, y, z = 0;
      if (!number(a[3], x) || !number(a[4], y) || (a.size() > 5 && !number(a[5], z)))
        return fail("expect " + what + " NAME X Y [Z]");
      Vec3 q = what == "scale" ? o->lossy_scale() : o->local_scale();
      bool ok = std::fabs(q.x - x) <= 0.01 && std::fabs(q.y - y) <= 0.01 && (a.size() <= 5 || std::fabs(q.z - z) <= 0.01);
      if (!ok)
        fail("expected " + (what == "scale" ? std::string("the world scale") : std::string("the local scale")) +
             " of \"" + a[2] + "\" " + a[3] + " " + a[4] + (a.size() > 5 ? " " + a[5] : "") + ", got " +
             format_number(q.x) + " " + format_number(q.y) + " " + format_number(q.z));
    } else if (what == "sibling") {
      Object* o = object(a[2], false);
      if (!o) return fail("no object named \"" + a[2] + "\"");
      double n;
      if (!number(a[3], n)) return fail("expect sibling NAME INDEX");
      if (double(o->sibling_index()) != n)
        fail("expected \"" + a[2] + "\" at sibling index " + a[3] + ", got " + std::to_string(o->sibling_index()));
    } else if (what == "trace-new" || what == "no-trace-new") {
      const auto& e = w_.trace().entries();
      bool found = false;
      for (size_t i = std::min(mark_, e.size()); i < e.size() && !found; ++i) found = e[i].kind == a[2] && e[i].text == a[3];
      if (what == "trace-new" && !found) fail("expected a new trace line since the last input: " + a[2] + " " + a[3]);
      if (what == "no-trace-new" && found) fail("expected no new trace line since the last input: " + a[2] + " " + a[3]);
    } else if (what == "quit") {
      if (!w_.quit_requested()) fail("expected the app to have quit");
    } else if (what == "scene") {
      if (w_.scene_name() != a[2]) fail("expected scene \"" + a[2] + "\", got \"" + w_.scene_name() + "\"");
    } else if (what == "active") {
      if (a.size() < 4) return fail("expect active NAME true|false");
      Object* o = object(a[2], false);
      if (!o) return fail("no object named \"" + a[2] + "\"");
      bool want = a[3] == "true";
      if (o->active() != want) fail("expected \"" + a[2] + "\" " + (want ? "active" : "inactive"));
    } else if (what == "missing") {
      if (object(a[2], false)) fail("expected no object named \"" + a[2] + "\"");
    } else if (what == "count") {
      if (a.size() < 4) return fail("expect count NAME N");
      double n;
      if (!number(a[3], n)) return fail("expect count NAME N");
      size_t got = w_.find_all(a[2]).size();
      if (double(got) != n) fail("expected " + a[3] + " objects named \"" + a[2] + "\", got " + std::to_string(got));
    } else if (what == "position") {
      if (a.size() < 5) return fail("expect position NAME X Y [Z]");
      Object* o = object(a[2], false);
      if (!o) return fail("no object named \"" + a[2] + "\"");
      double x, y, z = 0;
      if (!number(a[3], x) || !number(a[4], y) || (a.size() > 5 && !number(a[5], z)))
        return fail("expect position NAME X Y [Z]");
      Vec3 q = o->position();
      bool ok = std::fabs(q.x - x) <= 0.01 && std::fabs(q.y - y) <= 0.01 && (a.size() <= 5 || std::fabs(q.z - z) <= 0.01);
      if (!ok)
        fail("expected \"" + a[2] + "\" at " + a[3] + " " + a[4] + (a.size() > 5 ? " " + a[5] : "") + ", got " +
             format_number(q.x) + " " + format_number(q.y) + " " + format_number(q.z));
    } else if (what == "text") {
      if (a.size() < 4) return fail("expect text NAME TEXT");
      Object* o = object(a[2], false);
      if (!o) return fail("no object named \"" + a[2] + "\"");
      const HasText* t = nullptr;
      for (const auto& c : o->components())
        if ((t = as_text(c.get()))) break;
      if (!t) return fail("\"" + a[2] + "\" has no component with a text");
      const std::string& got = t->text;
      if (got != a[3]) fail("expected text \"" + printable(a[3]) + "\" on \"" + a[2] + "\", got \"" + printable(redact(got)) + "\"");
    } else if (what == "store") {
      if (a.size() < 4) return fail("expect store KEY int|float|string VALUE, or expect store KEY missing");
      const StoreValue* v = w_.store().find(a[2]);
      if (a[3] == "missing") {
        if (v) fail("expected no stored \"" + printable(a[2]) + "\"");
        return;
      }
      if (a.size() < 5) return fail("expect store KEY int|float|string VALUE");
      if (!v) return fail("expected stored \"" + printable(a[2]) + "\", but it is missing");
      if (a[3] != store_type_name(v->type))
        return fail("expected \"" + printable(a[2]) + "\" stored as " + a[3] + ", it is " + store_type_name(v->type));
      bool same;
      if (v->type == StoreType::String) {
        same = v->s == a[4];
      } else {
        double n;
        if (!number(a[4], n)) return fail("expected a number to compare with");
        float f;
        same = v->type == StoreType::Int ? double(v->i) == n : to_float(n, f) && v->f == f;
      }
      if (!same)
        fail("expected \"" + printable(a[2]) + "\" = " + a[4] + ", got " +
             (is_private_key(a[2]) ? std::string("another value (private, not shown)") : printable(v->text())));
    } else if (what == "field") {
      if (a.size() < 5) return fail("expect field NAME component.field JSON");
      Object* o = object(a[2], false);
      if (!o) return fail("no object named \"" + a[2] + "\"");
      auto dot = a[3].find('.');
      if (dot == std::string::npos) return fail("expect field NAME component.field JSON");
      const TypeInfo* t = registry().find(a[3].substr(0, dot));
      Component* c = t ? o->get(t) : nullptr;
      const FieldInfo* f = t ? t->field(a[3].substr(dot + 1)) : nullptr;
      if (!c || !f) return fail("\"" + a[2] + "\" has no " + a[3]);
      json want;
      try {
        want = json::parse(a[4]);
      } catch (const json::exception&) {
        want = a[4];  // a bare word compares as a string
      }
      json got = f->save(*c);
      if (!same_saved(got, want)) fail("expected " + a[3] + " of \"" + a[2] + "\" = " + text_of(want) + ", got " + text_of(redact(got)));
    } else if (what == "trace") {
      if (a.size() < 4) return fail("expect trace KIND TEXT");
      if (!w_.trace().has(a[2], a[3])) fail("expected a trace line: " + a[2] + " " + a[3]);
    } else if (what == "no-trace") {
      if (a.size() < 4) return fail("expect no-trace KIND TEXT");
      if (w_.trace().has(a[2], a[3])) fail("expected no trace line: " + a[2] + " " + a[3]);
    } else if (what == "traces") {
      if (a.size() < 4) return fail("expect traces KIND N [TEXT]");
      double n;
      if (!number(a[3], n)) return fail("expect traces KIND N [TEXT]");
      size_t got = 0;
      if (a.size() > 4) {
        for (const auto& e : w_.trace().entries()) got += e.kind == a[2] && e.text == a[4];
      } else {
        got = w_.trace().count(a[2]);
      }
      if (double(got) != n)
        fail("expected " + a[3] + " trace lines of kind " + a[2] + (a.size() > 4 ? " \"" + printable(a[4]) + "\"" : "") +
             ", got " + std::to_string(got));
    } else {
      fail("unknown expectation \"" + what + "\"");
    }
  }

  World& w_;
  const PlayScript& s_;
  const ScriptHooks& h_;
  const ScriptLine* line_ = nullptr;
  size_t mark_ = 0;  // trace entries before the last command that ran frames
  bool group_goes_on_ = false;      // the next line is a touch of the same frame
  std::vector<double> group_;       // the fingers set for the coming frame
  std::vector<std::string> failures_;
};

// The words after "expect" that each expectation takes (at least, at most),
// and which of them must be true or false. Checked when the script is read.
struct ExpectShape {
  const char* name;
  size_t min, max;
  int bool_at;  // index in the line's words of a true|false word, or -1
  const char* usage;
};
constexpr ExpectShape kExpectations[] = {
    {"quit", 0, 0, -1, "expect quit"},
    {"screen", 1, 1, -1, "expect screen WxH"},
    {"drawn", 2, 2, 3, "expect drawn NAME true|false"},
    {"enabled", 3, 3, 4, "expect enabled NAME TYPE true|false"},
    {"scale", 3, 4, -1, "expect scale NAME X Y [Z]"},
    {"local-scale", 3, 4, -1, "expect local-scale NAME X Y [Z]"},
    {"sibling", 2, 2, -1, "expect sibling NAME INDEX"},
    {"trace-new", 2, 2, -1, "expect trace-new KIND TEXT"},
    {"no-trace-new", 2, 2, -1, "expect no-trace-new KIND TEXT"},
    {"scene", 1, 1, -1, "expect scene NAME"},
    {"active", 2, 2, 3, "expect active NAME true|false"},
    {"missing", 1, 1, -1, "expect missing NAME"},
    {"count", 2, 2, -1, "expect count NAME N"},
    {"position", 3, 4, -1, "expect position NAME X Y [Z]"},
    {"text", 2, 2, -1, "expect text NAME TEXT"},
    {"store", 2, 3, -1, "expect store KEY int|float|string VALUE, or expect store KEY missing"},
    {"field", 3, 3, -1, "expect field NAME component.field JSON"},
    {"trace", 2, 2, -1, "expect trace KIND TEXT"},
    {"no-trace", 2, 2, -1, "expect no-trace KIND TEXT"},
    {"traces", 2, 3, -1, "expect traces KIND N [TEXT]"},
};

// What is wrong with an expectation's words, or "" when nothing is.
std::string expectation_problem(const std::vector<std::string>& w) {
  const std::string& what = w[1];
  for (const ExpectShape& e : kExpectations) {
    if (what != e.name) continue;
    size_t n = w.size() - 2;
    if (n < e.min || n > e.max) return std::string("takes the form: ") + e.usage;
    if (e.bool_at >= 0 && w[size_t(e.bool_at)] != "true" && w[size_t(e.bool_at)] != "false")
      return "expected true or false, got \"" + printable(w[size_t(e.bool_at)]) + "\" (" + e.usage + ")";
    return "";
  }
  return "unknown expectation \"" + printable(what) + "\"";
}

// What is wrong with the fixed words of a touch or screen line, or "".
std::string argument_problem(const std::vector<std::string>& w) {
  if (w[0] == "screen") {
    int sw, sh;
    return parse_screen_size(w[1], sw, sh) ? "" : "screen takes WxH, for example 1024x768";
  }
  double id;
  TouchPhase phase;
  if (!number(w[1], id) || id != std::floor(id) || std::fabs(id) > 1e9)
    return "touch takes ID PHASE POINT; the id is a whole number";
  if (!parse_touch_phase(w[2], phase))
    return "the touch phase is began, moved, stationary, ended or cancelled, not \"" + printable(w[2]) + "\"";
  return "";
}

}  // namespace

bool parse_screen_size(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos || x == 0 || x + 1 == s.size()) return false;
  long v[2];
  const std::string part[2] = {s.substr(0, x), s.substr(x + 1)};
  for (int i = 0; i < 2; ++i) {
    if (part[i].size() > 5 || part[i].find_first_not_of("0123456789") != std::string::npos) return false;
    v[i] = std::stol(part[i]);
    if (v[i] < 1 || v[i] > 16384) return false;
  }
  w = int(v[0]);
  h = int(v[1]);
  return true;
}

bool parse_script(const std::string& text, const std::string& file, PlayScript& out, std::vector<std::string>& errors) {
  out.file = file;
  size_t before = errors.size();
  int n = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++n;
    ScriptLine sl;
    sl.line = n;
    std::string err;
    if (!split_words(line, sl.words, err)) {
      errors.push_back(file + ":" + std::to_string(n) + ": " + err);
      continue;
    }
    if (sl.words.empty()) continue;
    const CommandShape* shape = nullptr;
    for (const CommandShape& s : kCommands)
      if (sl.words[0] == s.name) shape = &s;
    if (!shape) {
      errors.push_back(file + ":" + std::to_string(n) + ": unknown command \"" + printable(sl.words[0]) + "\"");
      continue;
    }
    size_t args = sl.words.size() - 1;
    if (args < shape->min || args > shape->max) {
      errors.push_back(file + ":" + std::to_string(n) + ": " + shape->name + " takes " + std::to_string(shape->min) +
                       (shape->max != shape->min ? " to " + std::to_string(shape->max) : "") + " arguments");
      continue;
    }
    if (sl.words[0] == "ad") {
      if (std::string why = ad_command_problem(sl.words); !why.empty()) {
        errors.push_back(file + ":" + std::to_string(n) + ": " + why);
        continue;
      }
    }
    if (sl.words[0] == "platform" || sl.words[0] == "seed") {
      Platform pl;
      char* end = nullptr;
      const std::string& v = sl.words[1];
      bool ok = sl.words[0] == "platform" ? parse_platform(v, pl)
                                          : (!v.empty() && v[0] != '-' && (std::strtoull(v.c_str(), &end, 10), *end == 0));
      std::string why;
      if (!ok) why = sl.words[0] == "platform" ? "platform takes android, desktop or html" : "seed takes a whole number";
      for (const ScriptLine& l : out.lines)
        if (why.empty() && l.words[0] != "platform" && l.words[0] != "seed")
          why = sl.words[0] + " belongs at the top of the script";
      if (!why.empty()) {
        errors.push_back(file + ":" + std::to_string(n) + ": " + why);
        continue;
      }
    }
    if (std::string why = count_problem(sl.words); !why.empty()) {
      errors.push_back(file + ":" + std::to_string(n) + ": " + why);
      continue;
    }
    if (sl.words[0] == "expect" || sl.words[0] == "touch" || sl.words[0] == "screen") {
      std::string why = sl.words[0] == "expect" ? expectation_problem(sl.words) : argument_problem(sl.words);
      if (!why.empty()) {
        errors.push_back(file + ":" + std::to_string(n) + ": " + why);
        continue;
      }
    }
    out.lines.push_back(std::move(sl));
    if (end == text.size()) break;
  }
  return errors.size() == before;
}

std::vector<std::string> run_script(World& w, const PlayScript& s, const ScriptHooks& hooks) {
  return Runner(w, s, hooks).run();
}

}  // namespace taman
