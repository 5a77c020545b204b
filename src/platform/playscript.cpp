/*
 * Reads play scripts, one command a line, and runs them against an engine, collecting a line of
 * text for each failure. parse_script splits a line into words, checks them against the command
 * table and keeps the line if nothing is wrong; run_script then hands the kept lines to a Runner,
 * which looks each command up again and calls its function with itself as the context. Input
 * commands change the engine's input and run frames through the hooks, while expectations compare
 * the engine's state and run none. Commands index their words on the strength of the checks made
 * at reading, so both stages need the same table.
 */
#include "playscript.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "budgets.h"
#include "format.h"
#include "inspect.h"
#include "escape.h"
#include "registry.h"
#include "settings_keys.h"
#include "ui.h"
#include "world.h"
#include "engine.h"

namespace taman {

namespace {

// How near a number must be to the one expected: positions, scales,
// rotations (in degrees) and the numbers of fields.
constexpr double kNear = 0.01;

// A saved field against an expected value: whole numbers exactly; other
// numbers, also inside lists (a position, a colour), within kNear.
bool same_saved(const json& got, const json& want) {
  // A whole number against a fraction takes the tolerant path: a saved 2.995 matches an expected
  // 3, while the whole numbers 3 and 4 never match.
  if (got.is_number() && want.is_number()) {
    // Whole numbers exactly; other numbers within the tolerance of positions.
    if (got.is_number_integer() && want.is_number_integer()) return got == want;
    const double g = got.get<double>(), w = want.get<double>();
    // An infinity matches itself and NaN matches nothing. The subtraction below would turn two
    // equal infinities into NaN and refuse them.
    if (!std::isfinite(g) || !std::isfinite(w)) return g == w;
    return std::fabs(g - w) <= kNear;
  }
  if (got.is_array() && want.is_array()) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
      if (!same_saved(got[i], want[i])) return false;
    return true;
  }
  // Strings, booleans, objects and values of different kinds compare exactly; numbers inside an
  // object get no tolerance.
  return got == want;
}

// Splits at blanks, with quotes around a word that holds blanks. Quotes count only where a word
// starts, so a"b stays one word, and "" gives an empty word. A carriage return is a blank, which
// lets files with CRLF line ends read the same.
bool split_words(const std::string& line, std::vector<std::string>& out, std::string& err) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // A comment starts only where a word would: in a#b the sign is part of the word.
    if (c == '#') break;
    std::string w;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '\\' && i < line.size()) {
          char e = line[i++];
          // Backslash n and backslash t become a newline and a tab; any other escaped character
          // stands for itself, which is how a quote or a backslash gets into a quoted word.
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

// A decimal number: an optional sign, digits with an optional point, an
// optional exponent ("10", "-2.5", "1e3"); no hexadecimal, "inf" or "nan".
bool decimal(const std::string& s) {
  // Digits before and after the point are counted together, so "5." and ".5" pass while "." and
  // "-" do not. Callers pass a word that is not empty.
  size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0, digits = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) ++digits;
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) ++digits;
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    if (++i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    const size_t from = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // An exponent mark needs at least one digit after it: "1e" and "1e-" are refused.
    if (i == from) return false;
  }
  return i == s.size();
}

bool number(const std::string& s, double& out) {
  if (s.empty() || !decimal(s)) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // A well-formed number can still be too large: "1e999" passes the test of its form, but strtod
  // turns it into infinity.
  return end && *end == 0 && std::isfinite(out);
}

// The longest wait a script may ask for, in frames and in seconds (each about
// 46 hours at 60 frames a second), and the most backspaces in one frame.
constexpr double kMaxFrames = 1e7;
// At 60 frames a second this is 9.6 million frames, just under kMaxFrames; above 62.5 frames a
// second the cap in frames_for shortens the longest waits.
constexpr double kMaxSeconds = 1.6e5;
// Small enough for the conversion to int in run_backspace.
constexpr double kMaxBackspaces = 1e5;

// A number in [lo, hi], else false.
bool number_in(const std::string& s, double lo, double hi, double& out) {
  return number(s, out) && out >= lo && out <= hi;
}

std::string range(double lo, double hi) { return " from " + format_number(lo) + " to " + format_number(hi); }

// How many words a point takes at `at`: "X Y" when both are numbers, else a name.
size_t point_words(const std::vector<std::string>& w, size_t at) {
  // Two numbers in a row are read as coordinates even if an object bears the first as its name.
  // This has to agree with Runner::point, or the words after the point would be counted from the
  // wrong place.
  double x, y;
  return at + 1 < w.size() && number(w[at], x) && number(w[at + 1], y) ? 2 : 1;
}

// A coordinate or amount a float holds.
bool to_float(double d, float& out) {
  // The negated comparison refuses NaN too. The range is tested first because converting a double
  // outside float's range is undefined.
  if (!(std::fabs(d) <= double(std::numeric_limits<float>::max()))) return false;
  out = float(d);
  return true;
}

// JSON as text for a failure line; bytes that are not UTF-8 (a script may
// hold any) are replaced instead of throwing.
std::string text_of(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// The pointer leads into the table itself, so it holds only until a command is added.
const ScriptCommand* find_command(const std::vector<ScriptCommand>& table, const std::string& name) {
  for (const ScriptCommand& c : table)
    if (c.name == name) return &c;
  return nullptr;
}

// --- checks made when the script is read ------------------------------------
// Counts and durations are checked here, so that no huge number reaches a
// frame count.

// "2.5s", "2.5" or "10f", or a number and "frames": the number and its unit.
bool wait_amount(const ScriptWords& w, std::string& v) {
  // Leaves the bare number in v and returns whether it counts frames: "10f" gives "10" and true,
  // "2.5s" gives "2.5" and false, and "10 frames" gives "10" and true. A lone "f" leaves v empty,
  // which number refuses.
  v = w[1];
  bool in_frames = w.size() > 2 && (w[2] == "frames" || w[2] == "frame" || w[2] == "f");
  if (!v.empty() && v.back() == 'f') in_frames = true, v.pop_back();
  else if (!v.empty() && v.back() == 's') v.pop_back();
  return in_frames;
}

std::string wait_problem(const ScriptWords& w) {
  std::string v;
  // The unit decides the limit, so it has to be known before the number is checked; wait_amount
  // fills v in the same call.
  const double hi = wait_amount(w, v) ? kMaxFrames : kMaxSeconds;
  double n;
  if (!number_in(v, 0, hi, n))
    return "wait takes seconds (2.5s) or frames (10f), at most " + format_number(kMaxSeconds) + " s or " +
           format_number(kMaxFrames) + " frames";
  return "";
}

std::string key_problem(const ScriptWords& w) {
  double n;
  // Only the number of frames is checked here; run_key refuses a key other than "back".
  if (w.size() > 2 && !number_in(w[2], 1, kMaxFrames, n)) return "key back takes a number of frames" + range(1, kMaxFrames);
  return "";
}

std::string backspace_problem(const ScriptWords& w) {
  double n;
  if (w.size() > 1 && !number_in(w[1], 0, kMaxBackspaces, n)) return "backspace takes a count" + range(0, kMaxBackspaces);
  return "";
}

std::string drag_problem(const ScriptWords& w) {
  // Finds where SECONDS would stand by measuring both points: in "drag A 10 20 1.5" the first
  // takes one word and the second two, so rest is 4 and the last word is the time. Only a time
  // that is too long is caught here; other wrong forms fail when the line runs.
  const size_t first = point_words(w, 1);
  const size_t rest = 1 + first + (1 + first < w.size() ? point_words(w, 1 + first) : 1);
  double n;
  if (w.size() == rest + 1 && number(w[rest], n) && n > kMaxSeconds)
    return "drag takes FROM TO [SECONDS], the seconds" + range(0, kMaxSeconds);
  return "";
}

std::string platform_problem(const ScriptWords& w) {
  Platform pl;
  return parse_platform(w[1], pl) ? "" : "platform takes android, desktop or html";
}

std::string seed_problem(const ScriptWords& w) {
  const std::string& v = w[1];
  char* end = nullptr;
  // strtoull accepts a minus sign and wraps the value round, so the sign is refused before the
  // call. Requiring the end of the word then rejects "12abc".
  const bool ok = !v.empty() && v[0] != '-' && (std::strtoull(v.c_str(), &end, 10), *end == 0);
  return ok ? "" : "seed takes a whole number";
}

std::string screen_problem(const ScriptWords& w) {
  int sw, sh;
  return parse_screen_size(w[1], sw, sh) ? "" : "screen takes WxH, for example 1024x768";
}

std::string touch_problem(const ScriptWords& w) {
  double id;
  TouchPhase phase;
  // The bound keeps the later conversion of the id to int within range.
  if (!number(w[1], id) || id != std::floor(id) || std::fabs(id) > 1e9)
    return "touch takes ID PHASE POINT; the id is a whole number";
  if (!parse_touch_phase(w[2], phase))
    return "the touch phase is began, moved, stationary, ended or cancelled, not " + quoted_value(w[2]);
  return "";
}

// --- commands ---------------------------------------------------------------

// Presses the primary button at a point.
void press_at(Input& in, Vec3 p, int button) {
  in.pointer = p;
  in.pointer_down = true;
  in.pointer_button = button;
}

// `--button primary|secondary` at the end of a pointer command: the button
// (0 primary, 1 secondary), and the words without the option.
int button_of(const ScriptWords& a, ScriptWords& rest) {
  // Without the option, rest is the whole line and the button is primary. Callers that must tell a
  // given primary from a missing option compare the sizes of the two word lists.
  rest = a;
  if (a.size() < 3 || a[a.size() - 2] != "--button") return 0;
  rest.resize(a.size() - 2);
  return a.back() == "secondary" ? 1 : 0;
}

void run_press(ScriptContext& r, const ScriptWords& words) {
  ScriptWords a;
  const int button = button_of(words, a);
  Vec3 p;
  // The point is resolved before any input changes, so a name that is not found leaves the pointer
  // as it was and runs no frame.
  if (!r.point(a, 1, p, nullptr)) return;
  press_at(r.world().input(), p, button);
  r.frame();
}

void run_move(ScriptContext& r, const ScriptWords& a) {
  Vec3 p;
  if (!r.point(a, 1, p, nullptr)) return;
  r.world().input().pointer = p;
  r.frame();
}

void run_release(ScriptContext& r, const ScriptWords& words) {
  ScriptWords a;
  const int button = button_of(words, a);
  Input& in = r.world().input();
  // A release without the option keeps the button of the press before it; setting the default here
  // would turn the end of a secondary press into a primary one.
  if (words.size() != a.size()) in.pointer_button = button;
  Vec3 p;
  if (a.size() > 1 && !r.point(a, 1, p, nullptr)) return;
  if (a.size() > 1) in.pointer = p;
  in.pointer_down = false;
  r.frame();
}

void run_tap(ScriptContext& r, const ScriptWords& words) {
  ScriptWords a;
  const int button = button_of(words, a);
  Input& in = r.world().input();
  Vec3 p;
  if (!r.point(a, 1, p, nullptr)) return;
  press_at(in, p, button);
  // The press needs a frame of its own: with both changes made before one frame, the engine would
  // only see the pointer up.
  r.frame();
  in.pointer_down = false;
  r.frame();
}

// drag FROM TO [SECONDS], each point an object name or "X Y".
void run_drag(ScriptContext& r, const ScriptWords& words) {
  ScriptWords a;
  const int button = button_of(words, a);
  Input& in = r.world().input();
  Vec3 from, to;
  size_t n1 = 0, n2 = 0;
  // The number of words the first point took says where the second starts.
  if (!r.point(a, 1, from, &n1) || !r.point(a, 1 + n1, to, &n2)) return;
  const size_t rest = 1 + n1 + n2;
  double secs = 0.5;
  // Either nothing follows the two points, or exactly one word that is a number of seconds not
  // below zero; without it the drag takes half a second.
  if (a.size() > rest + 1 || (a.size() == rest + 1 && (!number(a[rest], secs) || secs < 0)))
    return r.fail("drag takes FROM TO [SECONDS], each point a name or X Y");
  press_at(in, from, button);
  r.frame();
  // At least 1, so the division below is defined. The drag runs n + 2 frames in all: the press, n
  // moves and the release. Half a second at 60 frames a second makes 32.
  long n = r.frames_for(secs);
  for (long i = 1; i <= n; ++i) {
    // Starts at 1 because the press has already had its frame at the start point; the last step
    // has t = 1 and puts the pointer on the end point before the release.
    float t = float(i) / float(n);
    in.pointer = from + (to - from) * t;
    r.frame();
  }
  in.pointer_down = false;
  r.frame();
}

// wheel POINT UP [RIGHT]: notches turned over the point, up (and right) positive.
void run_wheel(ScriptContext& r, const ScriptWords& a) {
  Input& in = r.world().input();
  Vec3 p;
  size_t used = 0;
  if (!r.point(a, 1, p, &used)) return;
  double up = 0, right = 0;
  size_t at = 1 + used;
  // One or two numbers must follow the point. Words left over after them fail the line instead of
  // being ignored.
  if (a.size() <= at || a.size() > at + 2 || !number(a[at], up) || (a.size() == at + 2 && !number(a[at + 1], right)))
    return r.fail("wheel takes POINT UP [RIGHT], the point a name or X Y");
  float fu, fr;
  if (!to_float(up, fu) || !to_float(right, fr)) return r.fail("wheel notches beyond the range of a float");
  in.pointer = p;
  // The script names up first, but the vector holds right in x and up in y.
  in.wheel = {fr, fu, 0};
  r.frame();
}

void run_key(ScriptContext& r, const ScriptWords& a) {
  Input& in = r.world().input();
  if (a[1] != "back") return r.fail("the only key is \"back\"");
  double n = 1;
  if (a.size() > 2 && (!number(a[2], n) || n < 1)) return r.fail("key back takes a number of frames");
  // Held for n frames, then let go for one more, so the engine sees the key both down and up.
  in.back_down = true;
  r.frames(long(n));
  in.back_down = false;
  r.frame();
}

void run_type(ScriptContext& r, const ScriptWords& a) {
  // Three words mean that a field is named. It gets the focus first; with two words the text goes
  // in with the focus left as it stands.
  if (a.size() == 3) {
    Object* o = r.object(a[1], true);
    if (!o) return r.fail("no active object named " + quoted_value(a[1]));
    r.world().ui().focused = o->ref();
  }
  r.world().input().typed = a.back();
  r.frame();
}

void run_backspace(ScriptContext& r, const ScriptWords& a) {
  double n = 1;
  if (a.size() > 1 && !number(a[1], n)) return r.fail("backspace takes a count");
  r.world().input().backspaces = int(n);
  r.frame();
}

void run_wait(ScriptContext& r, const ScriptWords& a) {
  std::string v;
  const bool in_frames = wait_amount(a, v);
  double n;
  if (!number(v, n) || n < 0) return r.fail("wait takes seconds (2.5s) or frames (10f)");
  // "wait 0f" runs no frame, but "wait 0s" runs one, because frames_for never returns less than 1.
  r.frames(in_frames ? long(n) : r.frames_for(n));
}

// touch ID PHASE POINT: sets that finger for the coming frame.
void run_touch(ScriptContext& r, const ScriptWords& a) {
  Input& in = r.world().input();
  double id = 0;  // the id and the phase were checked when the script was read
  TouchPhase phase = TouchPhase::Began;
  number(a[1], id);
  parse_touch_phase(a[2], phase);
  Vec3 p;
  size_t used = 0;
  if (!r.point(a, 3, p, &used)) return;
  if (3 + used != a.size()) return r.fail("touch takes ID PHASE POINT, the point a name or X Y");
  // A finger that already has an entry is overwritten in place, so each id keeps a single entry; a
  // new finger is appended.
  auto it = std::find_if(in.touches.begin(), in.touches.end(), [&](const Touch& t) { return t.id == int(id); });
  if (it == in.touches.end()) it = in.touches.insert(in.touches.end(), Touch{int(id), p, phase});
  else *it = Touch{int(id), p, phase};
  // With another finger's touch on the next line, the frame is left to that line, so that both
  // arrive in the same frame.
  if (!r.shares_next_frame()) r.frame();
}

void run_screen(ScriptContext& r, const ScriptWords& a) {
  int sw = 1280, sh = 720;
  parse_screen_size(a[1], sw, sh);  // checked when the script was read
  // Runs no frame of its own; a command that needs frames with the new size has to follow.
  r.world().set_screen_size(sw, sh);
}

void run_load(ScriptContext& r, const ScriptWords& a) {
  Engine& w = r.world();
  // An unknown scene fails the line before anything is loaded, and no frame runs.
  if (!w.app().scenes.count(a[1])) return r.fail("no scene named " + quoted_value(a[1]) + " in the app");
  w.load_scene(a[1]);
  r.frame();
}

void run_platform(ScriptContext& r, const ScriptWords& a) {
  Platform pl;
  parse_platform(a[1], pl);
  r.world().set_platform(pl);
}

void run_seed(ScriptContext& r, const ScriptWords& a) { r.world().reseed(uint64_t(std::strtoull(a[1].c_str(), nullptr, 10))); }

// Reads a field value written in a script; references name objects.
class FieldCtx : public LoadCtx {
 public:
  explicit FieldCtx(ScriptContext& r) : r_(r) {}
  void error(const std::string& what) override {
    // Keeps the first problem, which is the one run_set reports; later ones are dropped.
    if (problem.empty()) problem = what;
  }
  Object* resolve(const std::string& name) override {
    Object* o = r_.object(name, false);
    if (!o) error("no object named " + quoted_value(name));
    return o;
  }
  std::string problem;

 private:
  ScriptContext& r_;
};

// The object a word names, active or not, or null after failing the line.
Object* named(ScriptContext& r, const std::string& name) {
  Object* o = r.object(name, false);
  if (!o) r.fail("no object named " + quoted_value(name));
  return o;
}

void run_set(ScriptContext& r, const ScriptWords& a) {
  Object* o = named(r, a[1]);
  if (!o) return;
  auto dot = a[2].find('.');
  // The word is split at its first dot into a type and a field. Without a dot there is no type,
  // and the line fails with the same message as for an object that lacks the component.
  const TypeInfo* t = dot == std::string::npos ? nullptr : registry().find(a[2].substr(0, dot));
  Component* comp = t ? o->get(t) : nullptr;
  const FieldInfo* f = t ? t->field(a[2].substr(dot + 1)) : nullptr;
  if (!comp || !f || !f->editor) return r.fail(quoted_value(a[1]) + " has no " + a[2]);
  json v = json::parse(a[3], nullptr, false);
  // The script's own quotes are gone by now, so the word true becomes a boolean. For the string,
  // the word itself must hold quotes, written "\"true\"" in the script.
  if (v.is_discarded()) v = a[3];  // a bare word is a string
  // Saved before loading, because a load that fails may already have changed part of the field;
  // the old value is then loaded back.
  json before = f->save(*comp);
  FieldCtx ctx(r);
  // A load can return true and still have reported a problem, such as a reference to an object
  // that does not exist, so both are tested.
  if (!f->load(*comp, v, ctx) || !ctx.problem.empty()) {
    FieldCtx undo(r);
    f->load(*comp, before, undo);
    return r.fail("set " + a[2] + ": " + (ctx.problem.empty() ? "not a value of this field" : ctx.problem));
  }
}

void run_destroy(ScriptContext& r, const ScriptWords& a) {
  if (Object* o = named(r, a[1])) r.world().destroy(o);
}

void run_parent(ScriptContext& r, const ScriptWords& a) {
  Object* o = named(r, a[1]);
  if (!o) return;
  Object* to = nullptr;
  if (a[2] != "none") {
    to = named(r, a[2]);
    if (!to) return;
    // Walks up from the new parent, itself included, so an object can be put neither under itself
    // nor under one of its descendants. The check comes first because a loop of parents would
    // never reach a root.
    for (Object* up = to; up; up = up->parent())
      if (up == o) return r.fail(quoted_value(a[2]) + " is inside " + quoted_value(a[1]));
  }
  o->set_parent(to);
}

// --- expectations: `expect WHAT ...` ----------------------------------------

void expect_screen(ScriptContext& r, const ScriptWords& a) {
  Engine& w = r.world();
  int sw = 0, sh = 0;
  if (!parse_screen_size(a[2], sw, sh)) return r.fail("expect screen WxH, for example 1280x720");
  if (w.screen_width() != sw || w.screen_height() != sh)
    r.fail("expected the screen " + a[2] + ", got " + std::to_string(w.screen_width()) + "x" +
           std::to_string(w.screen_height()));
}

void expect_drawn(ScriptContext& r, const ScriptWords& a) {
  Object* o = named(r, a[2]);
  if (!o) return;
  const Renderer* rn = r.world().services().renderer;
  // Fails instead of passing: in a run without a renderer even "drawn false" would say nothing
  // about the object.
  if (!rn) return r.fail("no renderer: nothing is drawn in this run");
  bool want = a[3] == "true";
  if (rn->drew(*o) != want) r.fail("expected " + quoted_value(a[2]) + " " + (want ? "drawn" : "not drawn") + " in the last frame");
}

void expect_enabled(ScriptContext& r, const ScriptWords& a) {
  Object* o = named(r, a[2]);
  if (!o) return;
  const TypeInfo* t = registry().find(a[3]);
  Component* comp = t ? o->get(t) : nullptr;
  if (!comp) return r.fail(quoted_value(a[2]) + " has no " + a[3]);
  bool want = a[4] == "true";
  if (comp->enabled() != want) r.fail("expected " + a[3] + " of " + quoted_value(a[2]) + " " + (want ? "enabled" : "disabled"));
}

// Whether `q` is within kNear of the X Y [Z] at words 3 to 5; false after
// failing the line with `usage` when they are not numbers.
bool near_point(ScriptContext& r, const ScriptWords& a, Vec3 q, const std::string& usage, bool& ok) {
  double x, y, z = 0;
  // The return value says whether the words could be read, and ok whether the point matches, so a
  // caller must look at ok only after true.
  if (!number(a[3], x) || !number(a[4], y) || (a.size() > 5 && !number(a[5], z))) return r.fail(usage), false;
  // Each axis is compared by itself; z counts only when the line gives one.
  ok = std::fabs(q.x - x) <= kNear && std::fabs(q.y - y) <= kNear && (a.size() <= 5 || std::fabs(q.z - z) <= kNear);
  return true;
}

// " X Y [Z], got QX QY QZ" for a failure line.
std::string expected_got(const ScriptWords& a, Vec3 q) {
  return a[3] + " " + a[4] + (a.size() > 5 ? " " + a[5] : "") + ", got " + format_number(q.x) + " " +
         format_number(q.y) + " " + format_number(q.z);
}

void expect_scale(ScriptContext& r, const ScriptWords& a) {
  const std::string& what = a[1];
  Object* o = named(r, a[2]);
  if (!o) return;
  // One function serves both scale expectations; the word after "expect" picks the world or the
  // local scale.
  Vec3 q = what == "scale" ? o->lossy_scale() : o->local_scale();
  bool ok;
  if (!near_point(r, a, q, "expect " + what + " NAME X Y [Z]", ok)) return;
  if (!ok)
    r.fail("expected " + (what == "scale" ? std::string("the world scale") : std::string("the local scale")) +
           " of " + quoted_value(a[2]) + " " + expected_got(a, q));
}

void expect_position(ScriptContext& r, const ScriptWords& a) {
  if (a.size() < 5) return r.fail("expect position NAME X Y [Z]");
  Object* o = named(r, a[2]);
  if (!o) return;
  Vec3 q = o->position();
  bool ok;
  if (!near_point(r, a, q, "expect position NAME X Y [Z]", ok)) return;
  if (!ok) r.fail("expected " + quoted_value(a[2]) + " at " + expected_got(a, q));
}

// expect rotation NAME DEGREES: the world rotation, compared modulo 360.
void expect_rotation(ScriptContext& r, const ScriptWords& a) {
  Object* o = named(r, a[2]);
  if (!o) return;
  double want;
  if (!number(a[3], want)) return r.fail("expect rotation NAME DEGREES");
  const double got = o->rotation();
  // remainder gives the shortest turn between the two, from -180 to 180: 359.995 against 0 is off
  // by -0.005 and matches, as does 10 against 370. The negated test below makes NaN fail.
  const double off = std::remainder(got - want, 360.0);
  if (!(std::fabs(off) <= kNear))
    r.fail("expected " + quoted_value(a[2]) + " turned " + a[3] + " degrees, got " + format_number(float(got)));
}

void expect_sibling(ScriptContext& r, const ScriptWords& a) {
  Object* o = named(r, a[2]);
  if (!o) return;
  double n;
  if (!number(a[3], n)) return r.fail("expect sibling NAME INDEX");
  // Compared as doubles, so a fraction such as 1.5 simply matches no index.
  if (double(o->sibling_index()) != n)
    r.fail("expected " + quoted_value(a[2]) + " at sibling index " + a[3] + ", got " + std::to_string(o->sibling_index()));
}

void expect_trace_new(ScriptContext& r, const ScriptWords& a) {
  const std::string& what = a[1];
  const auto& e = r.world().trace().entries();
  bool found = false;
  // Starts at the mark set before the last command that runs frames. The mark is clamped to the
  // present size, in case the trace has become shorter since.
  for (size_t i = std::min(r.trace_mark(), e.size()); i < e.size() && !found; ++i) found = e[i].kind == a[2] && e[i].text == a[3];
  if (what == "trace-new" && !found) r.fail("expected a new trace line since the last input: " + a[2] + " " + a[3]);
  if (what == "no-trace-new" && found) r.fail("expected no new trace line since the last input: " + a[2] + " " + a[3]);
}

void expect_quit(ScriptContext& r, const ScriptWords&) {
  if (!r.world().quit_requested()) r.fail("expected the app to have quit");
}

void expect_scene(ScriptContext& r, const ScriptWords& a) {
  const std::string& got = r.world().scene_name();
  if (got != a[2]) r.fail("expected scene " + quoted_value(a[2]) + ", got " + quoted_value(got));
}

void expect_active(ScriptContext& r, const ScriptWords& a) {
  if (a.size() < 4) return r.fail("expect active NAME true|false");
  Object* o = named(r, a[2]);
  if (!o) return;
  bool want = a[3] == "true";
  if (o->active() != want) r.fail("expected " + quoted_value(a[2]) + " " + (want ? "active" : "inactive"));
}

void expect_missing(ScriptContext& r, const ScriptWords& a) {
  // Inactive objects count as present: an object that is merely switched off still fails this.
  if (r.object(a[2], false)) r.fail("expected no object named " + quoted_value(a[2]));
}

void expect_count(ScriptContext& r, const ScriptWords& a) {
  double n;
  if (a.size() < 4 || !number(a[3], n)) return r.fail("expect count NAME N");
  // Hands the word to find_all as it is, without the path lookup that Runner::object does for
  // names with a slash.
  size_t got = r.world().find_all(a[2]).size();
  if (double(got) != n) r.fail("expected " + a[3] + " objects named " + quoted_value(a[2]) + ", got " + std::to_string(got));
}

void expect_text(ScriptContext& r, const ScriptWords& a) {
  if (a.size() < 4) return r.fail("expect text NAME TEXT");
  Object* o = named(r, a[2]);
  if (!o) return;
  const HasText* t = nullptr;
  // The first component that has a text decides, in component order; later ones on the same object
  // are not looked at.
  for (const auto& c : o->components())
    if ((t = as_text(c.get()))) break;
  if (!t) return r.fail(quoted_value(a[2]) + " has no component with a text");
  const std::string& got = t->text;
  // What the object shows is redacted, as it may hold something typed; the expected text comes
  // from the script and is printed as written.
  if (got != a[3])
    r.fail("expected text " + quoted_value(a[3]) + " on " + quoted_value(a[2]) + ", got " + quoted_value(r.redact(got)));
}

// Whether a stored value equals the VALUE word, as its type compares.
bool same_stored(ScriptContext& r, const StoreValue& v, const std::string& want, bool& same) {
  // Returns whether the two could be compared at all, and the outcome in same; false means that
  // the line has already failed.
  if (v.type == StoreType::String) return same = v.s == want, true;
  double n;
  if (!number(want, n)) return r.fail("expected a number to compare with"), false;
  float f;
  // The expected number is narrowed to float first: 0.1 as a double differs from 0.1f, so a stored
  // 0.1 would otherwise never match. A number beyond float's range compares as different.
  same = v.type == StoreType::Int ? double(v.i) == n : to_float(n, f) && v.f == f;
  return true;
}

void expect_store(ScriptContext& r, const ScriptWords& a) {
  if (a.size() < 4) return r.fail("expect store KEY int|float|string VALUE, or expect store KEY missing");
  const StoreValue* v = r.world().store().find(a[2]);
  if (a[3] == "missing") {
    if (v) r.fail("expected no stored " + quoted_value(a[2]));
    return;
  }
  if (a.size() < 5) return r.fail("expect store KEY int|float|string VALUE");
  if (!v) return r.fail("expected stored " + quoted_value(a[2]) + ", but it is missing");
  // The type has to match as well as the value: a stored int 3 does not satisfy "float 3".
  if (a[3] != store_type_name(v->type))
    return r.fail("expected " + quoted_value(a[2]) + " stored as " + a[3] + ", it is " + store_type_name(v->type));
  bool same;
  if (!same_stored(r, *v, a[4], same)) return;
  if (!same)
    r.fail("expected " + quoted_value(a[2]) + " = " + a[4] + ", got " +
           (is_private_key(a[2]) ? std::string("another value (private, not shown)") : printable(v->text())));
}

// A JSON value as a word holds it, redacted.
json redacted(ScriptContext& r, json j) {
  // Works on the values before text_of turns them into text: a secret that holds a quote would be
  // escaped there and no longer be found. Lists and objects are walked to any depth.
  if (j.is_string()) return r.redact(j.get<std::string>());
  if (j.is_array() || j.is_object())
    for (auto& e : j) e = redacted(r, json(e));
  return j;
}

void expect_field(ScriptContext& r, const ScriptWords& a) {
  if (a.size() < 5) return r.fail("expect field NAME component.field JSON");
  Object* o = named(r, a[2]);
  if (!o) return;
  auto dot = a[3].find('.');
  if (dot == std::string::npos) return r.fail("expect field NAME component.field JSON");
  const TypeInfo* t = registry().find(a[3].substr(0, dot));
  Component* c = t ? o->get(t) : nullptr;
  const FieldInfo* f = t ? t->field(a[3].substr(dot + 1)) : nullptr;
  if (!c || !f) return r.fail(quoted_value(a[2]) + " has no " + a[3]);
  json want;
  try {
    want = json::parse(a[4]);
  } catch (const json::exception&) {
    // The same rule as in run_set: a word that is not JSON stands for itself as a string.
    want = a[4];  // a bare word compares as a string
  }
  json got = f->save(*c);
  // The comparison uses the real value; only the text of the failure is redacted.
  if (!same_saved(got, want))
    r.fail("expected " + a[3] + " of " + quoted_value(a[2]) + " = " + text_of(want) + ", got " + text_of(redacted(r, got)));
}

void expect_trace(ScriptContext& r, const ScriptWords& a) {
  if (a.size() < 4) return r.fail("expect trace KIND TEXT");
  if (!r.world().trace().has(a[2], a[3])) r.fail("expected a trace line: " + a[2] + " " + a[3]);
}

void expect_no_trace(ScriptContext& r, const ScriptWords& a) {
  if (a.size() < 4) return r.fail("expect no-trace KIND TEXT");
  if (r.world().trace().has(a[2], a[3])) r.fail("expected no trace line: " + a[2] + " " + a[3]);
}

void expect_traces(ScriptContext& r, const ScriptWords& a) {
  double n;
  if (a.size() < 4 || !number(a[3], n)) return r.fail("expect traces KIND N [TEXT]");
  const Trace& trace = r.world().trace();
  size_t got = 0;
  // With a TEXT only entries of that kind with exactly this text count; without it, the kind alone
  // decides.
  if (a.size() > 4) {
    for (const auto& e : trace.entries()) got += e.kind == a[2] && e.text == a[4];
  } else {
    got = trace.count(a[2]);
  }
  if (double(got) != n)
    r.fail("expected " + a[3] + " trace lines of kind " + a[2] + (a.size() > 4 ? " " + quoted_value(a[4]) : "") +
           ", got " + std::to_string(got));
}

// An expectation: the words after "expect" it takes (at least, at most), and
// which of the line's words must be true or false.
ScriptCommand expectation(const char* name, size_t min, size_t max, int bool_at, const char* usage,
                          void (*run)(ScriptContext&, const ScriptWords&)) {
  // Never marked as running frames, so several trace expectations in a row all look back to the
  // same input.
  ScriptCommand c = script_command(name, min, max, false, usage, run);
  c.bool_at = bool_at;
  return c;
}

std::vector<ScriptCommand> expectations() {
  // The two counts cover the words after the expectation's name, while bool_at is an index into
  // the whole line: in "expect drawn NAME true", "expect" is word 0 and the boolean is word 3.
  return {
      expectation("quit", 0, 0, -1, "expect quit", expect_quit),
      expectation("screen", 1, 1, -1, "expect screen WxH", expect_screen),
      expectation("drawn", 2, 2, 3, "expect drawn NAME true|false", expect_drawn),
      expectation("enabled", 3, 3, 4, "expect enabled NAME TYPE true|false", expect_enabled),
      expectation("scale", 3, 4, -1, "expect scale NAME X Y [Z]", expect_scale),
      expectation("local-scale", 3, 4, -1, "expect local-scale NAME X Y [Z]", expect_scale),
      expectation("sibling", 2, 2, -1, "expect sibling NAME INDEX", expect_sibling),
      expectation("trace-new", 2, 2, -1, "expect trace-new KIND TEXT", expect_trace_new),
      expectation("no-trace-new", 2, 2, -1, "expect no-trace-new KIND TEXT", expect_trace_new),
      expectation("scene", 1, 1, -1, "expect scene NAME", expect_scene),
      expectation("active", 2, 2, 3, "expect active NAME true|false", expect_active),
      expectation("missing", 1, 1, -1, "expect missing NAME", expect_missing),
      expectation("count", 2, 2, -1, "expect count NAME N", expect_count),
      expectation("position", 3, 4, -1, "expect position NAME X Y [Z]", expect_position),
      expectation("rotation", 2, 2, -1, "expect rotation NAME DEGREES", expect_rotation),
      expectation("text", 2, 2, -1, "expect text NAME TEXT", expect_text),
      expectation("store", 2, 3, -1, "expect store KEY int|float|string VALUE, or expect store KEY missing", expect_store),
      expectation("field", 3, 3, -1, "expect field NAME component.field JSON", expect_field),
      expectation("trace", 2, 2, -1, "expect trace KIND TEXT", expect_trace),
      expectation("no-trace", 2, 2, -1, "expect no-trace KIND TEXT", expect_no_trace),
      expectation("traces", 2, 3, -1, "expect traces KIND N [TEXT]", expect_traces),
  };
}

// --- the table ----------------------------------------------------------------

// A pointer command that takes `--button primary|secondary` at its end: two
// more words, checked when the script is read.
ScriptCommand with_button(ScriptCommand c) {
  auto check = c.check;
  c.usage += " [--button primary|secondary]";
  // Tells count_problem to leave the option and its button out of the count, so the command's own
  // limits still describe only its points.
  c.option = "--button";
  // The command's own check and the extended usage are copied into the new one, since c itself is
  // handed back by value.
  c.check = [usage = c.usage, check](const ScriptWords& words) -> std::string {
    ScriptWords a;
    button_of(words, a);
    // button_of takes the option only from the end of the line, so one still left among the words
    // stands in the wrong place.
    for (size_t i = 1; i < a.size(); ++i)
      if (a[i] == "--button") return "--button and its button go at the end of the line: " + usage;
    if (words.size() != a.size() && words.back() != "primary" && words.back() != "secondary")
      return "--button takes primary or secondary, not " + quoted_value(words.back());
    // The command's own check sees the line without the option, so it can count its words from the
    // start as if there were none.
    return check ? check(a) : std::string();
  };
  return c;
}

std::vector<ScriptCommand> builtin_commands() {
  // The boolean says whether the command runs frames, which decides whether it moves the trace
  // mark. The limits count words, not points: press takes one word for a name or two for X Y, and
  // drag up to five for two pairs and a time.
  std::vector<ScriptCommand> t = {
      with_button(script_command("press", 1, 2, true, "press POINT", run_press)),
      script_command("move", 1, 2, true, "move POINT", run_move),
      with_button(script_command("release", 0, 2, true, "release [POINT]", run_release)),
      with_button(script_command("tap", 1, 2, true, "tap POINT", run_tap)),
      with_button(script_command("drag", 2, 5, true, "drag FROM TO [SECONDS]", run_drag, drag_problem)),
      script_command("wheel", 2, 4, true, "wheel POINT UP [RIGHT]", run_wheel),
      script_command("key", 1, 2, true, "key back [FRAMES]", run_key, key_problem),
      script_command("type", 1, 2, true, "type [\"FIELD\"] \"TEXT\"", run_type),
      script_command("backspace", 0, 1, true, "backspace [N]", run_backspace, backspace_problem),
      script_command("wait", 1, 2, true, "wait TIME", run_wait, wait_problem),
      script_command("load", 1, 1, true, "load \"SCENE\"", run_load),
      script_command("touch", 3, 4, true, "touch ID PHASE POINT", run_touch, touch_problem),
      script_command("screen", 1, 1, false, "screen WxH", run_screen, screen_problem),
      script_command("screenshot", 1, 1, false, "screenshot NAME",
              [](ScriptContext& r, const ScriptWords& a) {
                if (r.hooks().screenshot) r.hooks().screenshot(a[1]);
              }),
      script_command("say", 1, 1, false, "say TEXT",
              [](ScriptContext& r, const ScriptWords& a) {
                if (r.hooks().say) r.hooks().say(a[1]);
              }),
      script_command("set", 3, 3, false, "set NAME TYPE.FIELD JSON", run_set),
      script_command("destroy", 1, 1, false, "destroy NAME", run_destroy),
      script_command("parent", 2, 2, false, "parent NAME NEW_PARENT", run_parent),
      script_command("platform", 1, 1, false, "platform android|desktop|html", run_platform, platform_problem),
      script_command("seed", 1, 1, false, "seed N", run_seed, seed_problem),
      script_command("expect", 1, 5, false, "expect WHAT ...", nullptr),
  };
  // These two are accepted only before every other kind of command; line_problem enforces that
  // through this flag.
  for (ScriptCommand& c : t)
    if (c.name == "platform" || c.name == "seed") c.opening = true;
  // Taken from the end of the list, so "expect" must stay the last entry above; a command added
  // after it would receive the expectations instead.
  ScriptCommand& expect = t.back();
  expect.subcommands = expectations();
  expect.unknown = [](const std::string& what) { return "unknown expectation " + quoted_value(what, "word"); };
  return t;
}

std::vector<ScriptCommand>& table() {
  // Built on first use, so a command can be added from another file's static initializer whatever
  // the order in which those run.
  static std::vector<ScriptCommand> t = builtin_commands();
  return t;
}

// --- reading ------------------------------------------------------------------

// "NAME takes 1 to 2 arguments", or "" when the count fits.
std::string count_problem(const ScriptCommand& c, const ScriptWords& w) {
  size_t args = w.size() - 1;
  // "drag A B --button primary" has four words after the name, of which two count.
  if (!c.option.empty() && w.size() >= 3 && w[w.size() - 2] == c.option) args -= 2;
  if (args >= c.min && args <= c.max) return "";
  return c.name + " takes " + std::to_string(c.min) + (c.max != c.min ? " to " + std::to_string(c.max) : "") +
         " arguments";
}

// What is wrong with the words after a command of subcommands, or "".
std::string subcommand_problem(const ScriptCommand& group, const ScriptWords& w) {
  // The command's own minimum of one word makes sure that w[1] exists here.
  const ScriptCommand* c = find_command(group.subcommands, w[1]);
  if (!c) return group.unknown(w[1]);
  const size_t n = w.size() - 2;
  if (n < c->min || n > c->max) return c->wrong_count.empty() ? "takes the form: " + c->usage : c->wrong_count;
  // Must follow the count check, which makes sure that a word stands at this index.
  if (c->bool_at >= 0 && w[size_t(c->bool_at)] != "true" && w[size_t(c->bool_at)] != "false")
    return "expected true or false, got " + quoted_value(w[size_t(c->bool_at)]) + " (" + c->usage + ")";
  return c->check ? c->check(w) : "";
}

// What is wrong with a line's words, or "": its command, their count, the
// command's own checks, and its place.
std::string line_problem(const ScriptWords& w, const std::vector<ScriptLine>& earlier) {
  const ScriptCommand* c = find_command(table(), w[0]);
  if (!c) return "unknown command " + quoted_value(w[0], "word");
  // Comes before the command's own check, because those read w[1] and w[2] without asking whether
  // they exist.
  if (std::string why = count_problem(*c, w); !why.empty()) return why;
  if (!c->subcommands.empty()) return subcommand_problem(*c, w);
  if (c->check)
    if (std::string why = c->check(w); !why.empty()) return why;
  if (c->opening)
    for (const ScriptLine& l : earlier)
      if (const ScriptCommand* e = find_command(table(), l.words[0]); !e || !e->opening)
        return c->name + " belongs at the top of the script";
  return "";
}

// --- running ------------------------------------------------------------------

class Runner final : public ScriptContext {
 public:
  Runner(Engine& w, const PlayScript& s, const ScriptHooks& h) : w_(w), s_(s), h_(h) {}

  std::vector<std::string> run() {
    for (size_t i = 0; i < s_.lines.size(); ++i) {
      const ScriptLine& l = s_.lines[i];
      line_ = &l;
      // Must come before the line runs, since run_touch asks whether the next line shares its
      // frame.
      group_touches(i);
      exec(l.words);
      // Quitting on the last line needs nothing more: no line is left that could be skipped.
      if (!w_.quit_requested() || i + 1 == s_.lines.size()) continue;
      after_quit(i);
      break;
    }
    // Moves the failures out, so a Runner is good for a single run.
    return std::move(failures_);
  }

  Engine& world() override { return w_; }
  const ScriptHooks& hooks() override { return h_; }
  void frame() override {
    // Once the app has quit, a command that is still under way, such as a drag, goes on without
    // running further frames. The frame hook is called without a test, unlike say and screenshot,
    // so it has to be set.
    if (!w_.quit_requested()) h_.frame();
  }
  void frames(long n) override {
    for (long i = 0; i < n && !w_.quit_requested(); ++i) frame();
  }
  long frames_for(double seconds) override {
    float dt = w_.frame_time();
    // Without a usable frame time a duration cannot be turned into frames; one frame still lets
    // the command take effect.
    if (!(dt > 0)) return 1;
    // Rounds up, less a tiny margin: if 0.5 s at 60 frames a second divides to 30.0000001, the
    // result is still 30 and not 31. The cap is applied before the conversion to long.
    return std::max(1L, long(std::min(kMaxFrames, std::ceil(seconds / dt - 1e-6))));
  }
  void fail(const std::string& what) override {
    // Every failure carries the number of the line in line_, which must therefore be set before
    // anything can fail.
    failures_.push_back(one_line(s_.file + ":" + std::to_string(line_->line) + ": " + what));
    if (h_.say) h_.say("FAILED " + failures_.back());
  }

  Object* object(const std::string& name, bool active_only) override {
    // For "Menu/Play" the search is for "Play", and only objects whose path ends in "Menu/Play"
    // are kept.
    std::string last = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    Object* fallback = nullptr;
    for (Object* o : w_.find_all(last)) {
      if (last != name) {
        std::string p = o->path();
        if (p.size() < name.size() || p.compare(p.size() - name.size(), name.size(), name) != 0) continue;
      }
      // The first active match wins, even over an inactive one found earlier; an inactive one is
      // returned only when no match is active and the caller allows it.
      if (o->active()) return o;
      if (!fallback) fallback = o;
    }
    return active_only ? nullptr : fallback;
  }

  bool point(const ScriptWords& a, size_t at, Vec3& out, size_t* used) override {
    double x, y;
    // Set before anything can fail, so a caller finds a value here in every case.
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
      fail("no active object named " + quoted_value(a[at]));
      return false;
    }
    // A name stands for the object's position on the screen; X Y in a script are already screen
    // coordinates and pass through unchanged.
    out = w_.world_to_screen(o->position());
    return true;
  }

  // Redacted before any quoting or escaping, so that no escaped form of a
  // secret slips through.
  std::string redact(std::string text) override {
    for (const std::string& s : secrets())
      for (size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 3)) text.replace(at, s.size(), "...");
    return text;
  }
  size_t trace_mark() override { return mark_; }
  bool shares_next_frame() override { return group_goes_on_; }

 private:
  // Touch lines in a row are one frame, one line per finger: the frame runs
  // after the last of them, or before a line for a finger already set.
  void group_touches(size_t i) {
    const ScriptLine& l = s_.lines[i];
    if (l.words[0] != "touch") return;
    double id = 0, next = 0;
    number(l.words[1], id);
    group_.push_back(id);
    const bool next_touch =
        i + 1 < s_.lines.size() && s_.lines[i + 1].words[0] == "touch" && number(s_.lines[i + 1].words[1], next);
    // For fingers 1, 2, 1 the first two lines share a frame: on the second line the next finger is
    // already in the group, so the group closes and the third line starts a new one.
    group_goes_on_ = next_touch && std::find(group_.begin(), group_.end(), next) == group_.end();
    if (!group_goes_on_) group_.clear();
  }

  // The app has quit after line i: only an `expect quit` may follow; nothing
  // after it runs.
  void after_quit(size_t i) {
    const ScriptLine& l = s_.lines[i];
    const ScriptLine& next = s_.lines[i + 1];
    line_ = &next;
    // The quit is already known, so this line counts as met without being run.
    if (next.words.size() == 2 && next.words[0] == "expect" && next.words[1] == "quit") {
      if (i + 2 < s_.lines.size()) {
        line_ = &s_.lines[i + 2];
        // With i = 2 in a script of 6 lines, line index 3 is the expectation, index 4 is reported,
        // and 6 - 2 - 3 = 1 more follows it.
        fail("the app has quit; this line and the " + std::to_string(s_.lines.size() - i - 3) + " after it did not run");
      }
    } else {
      fail("the app quit at line " + std::to_string(l.line) + " before the script's end; this line and the " +
           std::to_string(s_.lines.size() - i - 2) + " after it did not run (expect quit, if that is meant)");
    }
  }

  void exec(const ScriptWords& a) {
    const ScriptCommand* c = find_command(table(), a[0]);
    if (!c) return fail("unknown command " + quoted_value(a[0]));
    // Taken before the command runs, so that entries made during its own frames count as new.
    if (c->runs_frames) mark_ = w_.trace().entries().size();
    if (!c->subcommands.empty()) {
      const ScriptCommand* sub = a.size() > 1 ? find_command(c->subcommands, a[1]) : nullptr;
      // Reading has already refused unknown names; this still catches lines that did not come
      // through parse_script.
      if (!sub) return fail(c->unknown(a.size() > 1 ? a[1] : ""));
      c = sub;
    }
    if (c->run) c->run(*this, a);
  }

  // What never appears in a failure line: the values of the private keys
  // (the child's name and attendance number) and whatever is typed into an
  // input field, saved or not. Longest first, so no part of one is left.
  std::vector<std::string> secrets() {
    std::vector<std::string> out;
    // Gathered anew for every redaction, because the store and the input fields change while the
    // script runs. Empty values are left out: an empty string is found at every position.
    for (const auto& [key, v] : w_.store().values())
      if (is_private_key(key) && !v.text().empty()) out.push_back(v.text());
    for (Object* o : w_.hierarchy())
      for (const auto& c : o->components())
        if (c->type().caps.typed)
          if (const HasText* t = as_text(c.get()); t && !t->text.empty()) out.push_back(t->text);
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return out;
  }

  Engine& w_;
  const PlayScript& s_;
  const ScriptHooks& h_;
  const ScriptLine* line_ = nullptr;
  size_t mark_ = 0;  // trace entries before the last command that ran frames
  bool group_goes_on_ = false;      // the next line is a touch of the same frame
  std::vector<double> group_;       // the fingers set for the coming frame
  std::vector<std::string> failures_;
};

}  // namespace

// Fields without a parameter here keep the defaults of ScriptCommand; callers such as expectation
// and with_button set them afterwards.
ScriptCommand script_command(std::string name, size_t min, size_t max, bool runs_frames, std::string usage,
                             std::function<void(ScriptContext&, const ScriptWords&)> run,
                             std::function<std::string(const ScriptWords&)> check) {
  ScriptCommand c;
  c.name = std::move(name);
  c.min = min;
  c.max = max;
  c.runs_frames = runs_frames;
  c.usage = std::move(usage);
  c.run = std::move(run);
  c.check = std::move(check);
  return c;
}

const std::vector<ScriptCommand>& script_commands() { return table(); }

void add_script_command(ScriptCommand c) {
  std::vector<ScriptCommand>& t = table();
  for (ScriptCommand& e : t)
    if (e.name == c.name) return void(e = std::move(c));
  t.push_back(std::move(c));
}

bool parse_screen_size(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos || x == 0 || x + 1 == s.size()) return false;
  long v[2];
  const std::string part[2] = {s.substr(0, x), s.substr(x + 1)};
  for (int i = 0; i < 2; ++i) {
    // Five digits at most keep stol from overflowing. A second x, as in 1x2x3, ends up in the
    // height and is refused as not being a digit.
    if (part[i].size() > 5 || part[i].find_first_not_of("0123456789") != std::string::npos) return false;
    v[i] = std::stol(part[i]);
    if (v[i] < 1 || v[i] > 16384) return false;
  }
  // Written only once both parts are good, so a refused size leaves the caller's values alone.
  w = int(v[0]);
  h = int(v[1]);
  return true;
}

bool parse_script(const std::string& text, const std::string& file, PlayScript& out, std::vector<std::string>& errors) {
  out.file = file;
  size_t before = errors.size(), more = 0;
  // The first kMaxReportedProblems problems, then a count of the rest, as for a scene file.
  auto problem = [&](int n, const std::string& why) {
    if (errors.size() - before < kMaxReportedProblems) errors.push_back(one_line(file + ":" + std::to_string(n) + ": " + why));
    else ++more;
  };
  int n = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    // The last line needs no newline at its end; the end of the text closes it.
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++n;
    ScriptLine sl;
    sl.line = n;
    std::string why;
    if (!split_words(line, sl.words, why)) {
      problem(n, why);
      // A faulty line is dropped and reading goes on, so one pass reports the problems of the
      // whole script.
      continue;
    }
    if (sl.words.empty()) continue;
    // The lines accepted so far are passed along because the place of "platform" and "seed"
    // depends on them. Lines already in out when the call starts count too.
    if (why = line_problem(sl.words, out.lines); !why.empty()) {
      problem(n, why);
      continue;
    }
    out.lines.push_back(std::move(sl));
    if (end == text.size()) break;
  }
  if (more > 0) errors.push_back(one_line(file) + ": and " + std::to_string(more) + " more problems");
  // Compares with the count at the start, so errors that the caller had already collected do not
  // make this script fail.
  return errors.size() == before;
}

std::vector<std::string> run_script(Engine& w, const PlayScript& s, const ScriptHooks& hooks) {
  if (hooks.inspector) return Runner(w, s, hooks).run();
  // Used when the caller brings no inspector. It lives in this scope, as does the copy of the
  // hooks that points to it, because the Runner keeps only a reference to the hooks while it runs.
  Inspector own(w);
  ScriptHooks h = hooks;
  h.inspector = &own;
  return Runner(w, s, h).run();
}

}  // namespace taman
