#include "inspect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <nlohmann/json.hpp>

#include "camera.h"
#include "component.h"
#include "draw_list.h"
#include "files.h"
#include "format.h"
#include "json_text.h"
#include "escape.h"
#include "object_keys.h"
#include "physics2d.h"
#include "registry.h"
#include "scene_file.h"
#include "sprite.h"
#include "ui.h"
#include "world.h"
#include "engine.h"

namespace taman {

namespace fs = std::filesystem;

namespace {

// A value as a designer writes it: on one line, numbers in their shortest
// form (a float field's value as the float it is), ", " between entries.
std::string value_text(const json& v) {
  switch (v.type()) {
    case json::value_t::number_float: {
      double d = v.get<double>();
      float f = float(d);
      return double(f) == d ? format_number(f) : format_number(d);
    }
    case json::value_t::array: {
      std::string s = "[";
      for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + value_text(v[i]);
      return s + "]";
    }
    case json::value_t::object: {
      std::string s = "{";
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it, first = false)
        s += (first ? "" : ", ") + json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace) + ": " +
             value_text(it.value());
      return s + "}";
    }
    default:
      return v.dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

// Where the JSON value starting at `at` ends (one past its last byte).
size_t value_end(const std::string& t, size_t at) {
  if (at >= t.size()) return t.size();
  if (t[at] == '"') {
    for (size_t i = at + 1; i < t.size(); ++i) {
      if (t[i] == '\\') ++i;
      else if (t[i] == '"') return i + 1;
    }
    return t.size();
  }
  if (t[at] == '[' || t[at] == '{') {
    int depth = 0;
    for (size_t i = at; i < t.size(); ++i) {
      char c = t[i];
      if (c == '"') {
        i = value_end(t, i) - 1;
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if (c == ']' || c == '}') {
        if (--depth == 0) return i + 1;
      }
    }
    return t.size();
  }
  size_t i = at;
  while (i < t.size() && !std::strchr(",]} \t\r\n", t[i])) ++i;
  return i;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Edits of a scene file's text that touch only the member they change.
struct TextEdit {
  std::string& t;

  void replace(const std::string& pointer, const std::string& value) {
    size_t at = json_pointer_offset(t, pointer);
    t.replace(at, value_end(t, at) - at, value);
  }
  // Removes the member `key` of the object at `pointer`, with its comma.
  void erase(const std::string& pointer, const std::string& key) {
    size_t v = json_pointer_offset(t, pointer + "/" + pointer_token(key));
    size_t end = value_end(t, v);
    size_t k = v;
    while (k > 0 && t[k - 1] != ':') --k;  // back over the colon
    if (k > 0) --k;
    while (k > 0 && is_space(t[k - 1])) --k;
    if (k > 0 && t[k - 1] == '"') {  // back over the key's string
      --k;
      while (k > 0 && !(t[k - 1] == '"' && (k < 2 || t[k - 2] != '\\'))) --k;
      if (k > 0) --k;
    }
    size_t before = k;
    while (before > 0 && is_space(t[before - 1])) --before;
    if (before > 0 && t[before - 1] == ',') {
      t.erase(before - 1, end - (before - 1));
      return;
    }
    size_t after = end;  // the first member: its comma and the space up to the next
    while (after < t.size() && is_space(t[after])) ++after;
    if (after < t.size() && t[after] == ',') {
      ++after;
      while (after < t.size() && is_space(t[after])) ++after;
    }
    t.erase(k, after - k);
  }
  // Adds `"key": value` as the last member of the object at `pointer`, set
  // apart as its first member is.
  void insert(const std::string& pointer, const std::string& key, const std::string& value) {
    size_t open = json_pointer_offset(t, pointer);
    size_t close = value_end(t, open) - 1;
    size_t last = close;
    while (last > open && is_space(t[last - 1])) --last;
    std::string member = json(key).dump() + ": " + value;
    if (last == open + 1) {
      t.insert(last, member);
      return;
    }
    size_t first = open + 1;
    while (first < close && is_space(t[first])) ++first;
    std::string sep = t.substr(open + 1, first - open - 1);
    if (sep.find('\n') == std::string::npos) sep = " ";
    t.insert(last, "," + sep + member);
  }
};

// Reads names to objects for an edit: a path "A/B", else a name.
class EditCtx : public LoadCtx {
 public:
  explicit EditCtx(World& w) : w_(w) {}
  void error(const std::string& what) override {
    if (problem.empty()) problem = what;
  }
  Object* resolve(const std::string& name) override {
    std::string last = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    for (Object* o : Engine::of(w_).find_all(last))
      if (o->path() == name || last == name) return o;
    error("no object named " + quoted_value(name));
    return nullptr;
  }
  int layer_named(const std::string& name) override {
    auto it = w_.app().layers.find(name);
    return it == w_.app().layers.end() ? -1 : it->second;
  }
  std::string problem;

 private:
  World& w_;
};

// The text of an edit as the JSON value a field loads.
json edit_value(Kind kind, const std::string& text) {
  if (kind == Kind::String || kind == Kind::Enum) return text;
  json v = json::parse(text, nullptr, false);
  if (!v.is_discarded()) return v;
  if (kind == Kind::Vec3 || kind == Kind::Color) {  // "1, 2" or "1 2 3"
    std::string list = text;
    std::replace(list.begin(), list.end(), ' ', ',');
    std::string squeezed;
    for (char c : list)
      if (!(c == ',' && !squeezed.empty() && squeezed.back() == ',')) squeezed += c;
    while (!squeezed.empty() && squeezed.front() == ',') squeezed.erase(0, 1);
    while (!squeezed.empty() && squeezed.back() == ',') squeezed.pop_back();
    json l = json::parse("[" + squeezed + "]", nullptr, false);
    if (!l.is_discarded() && !squeezed.empty()) return l;
  }
  return text;  // a bare word: a name, a colour "#RRGGBB"
}

// The entry name an object of a scene file has: its name, else its id.
std::string entry_name(const json& e) {
  if (auto n = e.find("name"); n != e.end() && n->is_string()) return n->get<std::string>();
  if (auto n = e.find("id"); n != e.end() && n->is_string()) return n->get<std::string>();
  return {};
}

// Finds an entry by id anywhere in a list of object entries.
bool find_id(const json& list, const std::string& base, const std::string& id, std::string& out) {
  if (!list.is_array()) return false;
  for (size_t i = 0; i < list.size(); ++i) {
    const json& e = list[i];
    std::string p = base + "/" + std::to_string(i);
    if (auto n = e.find("id"); n != e.end() && n->is_string() && n->get<std::string>() == id) return out = p, true;
    if (auto c = e.find("children"); c != e.end() && find_id(*c, p + "/children", id, out)) return true;
  }
  return false;
}

// What an object key's value is, from its schema.
Kind key_kind(const ObjectKey& k) {
  std::string_view s = k.schema;
  if (s.find("vec3") != s.npos) return Kind::Vec3;
  if (s.find("boolean") != s.npos) return Kind::Bool;
  if (s.find("string") != s.npos) return Kind::String;
  if (s.find("layer") != s.npos) return Kind::Int;
  return Kind::Float;
}

// The value of an object key that a save leaves out, being a new object's:
// the one of its kind ("position" [0, 0, 0], "scale" [1, 1, 1], "active" true).
std::string new_object_value(Kind k, std::string_view key) {
  switch (k) {
    case Kind::Vec3: return key == "scale" ? "[1, 1, 1]" : "[0, 0, 0]";
    case Kind::Bool: return "true";
    case Kind::String: return "\"\"";
    default: return "0";
  }
}

// The scene file a save writes into: its name in the app, its text, and the
// text read as JSON (read again after each edit).
struct SceneText {
  std::string shown;
  std::string text;
  json file;
};

bool read_scene_text(World& w, SceneText& s, std::vector<std::string>& problems) {
  const AppInfo& app = w.app();
  auto it = app.scenes.find(w.scene_name());
  if (it == app.scenes.end()) return problems.push_back("no scene file to save into"), false;
  s.shown = it->second;
  std::string why;
  if (!read_app_file(app.dir, s.shown, kMaxSceneFileBytes, "scene file", s.text, why))
    return problems.push_back(s.shown + ": " + why), false;
  if (!parse_json_text(s.text, s.shown, s.file, why)) return problems.push_back(why), false;
  return true;
}

// The entries of the running scene's objects in its file.
class SceneEntries {
 public:
  SceneEntries(const json& file, const std::vector<Object*>& live_roots)
      : file_(file), list_(file.is_object() && file.contains("objects") ? &file.at("objects") : nullptr),
        live_roots_(live_roots) {}

  // The pointer of an object's entry: by its id, else by the names of it and
  // its parents (the n-th of equal names among siblings).
  bool entry_of(const Object& o, std::string& ptr) const {
    if (!list_) return false;
    if (!o.id().empty())  // an object kept from another scene may have an id this file uses too
      return find_id(*list_, "/objects", o.id(), ptr) && entry_name(file_.at(json::json_pointer(ptr))) == o.name();
    std::string base = "/objects";
    const json* siblings = list_;
    const std::vector<Object*>* live = &live_roots_;
    if (o.parent()) {
      if (!entry_of(*o.parent(), base)) return false;
      siblings = &file_.at(json::json_pointer(base)).at("children");
      base += "/children";
      live = &o.parent()->children();
    }
    if (!siblings->is_array()) return false;
    size_t rank = 0;
    for (const Object* s : *live) {
      if (s == &o) break;
      if (s->name() == o.name()) ++rank;
    }
    for (size_t i = 0; i < siblings->size(); ++i)
      if (entry_name((*siblings)[i]) == o.name() && rank-- == 0) return ptr = base + "/" + std::to_string(i), true;
    return false;
  }
  // The file names the object by an id (a reference can be saved).
  bool has_id(const Object& o) const {
    std::string ptr;
    return list_ && !o.id().empty() && find_id(*list_, "/objects", o.id(), ptr);
  }
  // The value at `ptr`, or null.
  const json* value_at(const std::string& ptr) const {
    return file_.contains(json::json_pointer(ptr)) ? &file_.at(json::json_pointer(ptr)) : nullptr;
  }

 private:
  const json& file_;
  const json* list_;
  const std::vector<Object*>& live_roots_;
};

// One value to write into the file: `key` of the object at `parent`.
struct Write {
  std::string parent, key;
  bool present;  // the saver writes the key (else a new object's value: left out)
  json value;
};

// The objects a field's value refers to.
std::vector<const Object*> referred(const Component& c, const FieldInfo& f) {
  std::vector<const Object*> refs;
  SavingRefs scope([&refs](const Object* r) {
    if (r) refs.push_back(r);
    return json(nullptr);
  });
  f.save(c);
  return refs;
}

// The write of one changed value, as the saver writes it now: an object key
// (component < 0) or a component's field. Adds a line to `problems` instead
// when the file has no entry for it or cannot name an object it refers to.
void plan_write(const std::string& shown, const SceneEntries& entries, const std::vector<Object*>& roots,
                const Object& o, int component, const std::string& field, std::vector<Write>& writes,
                std::vector<std::string>& problems) {
  const std::string where = quoted_value(o.path());
  std::string ptr;
  if (!entries.entry_of(o, ptr)) {
    problems.push_back(shown + ": object " + where + " is not in the scene file (it was made while the scene ran)");
    return;
  }
  const json entry = save_object_entry(roots, o);
  if (component < 0) {
    auto v = entry.find(field);
    writes.push_back({ptr, field, v != entry.end(), v != entry.end() ? *v : json()});
    return;
  }
  const Component& c = *o.components()[size_t(component)];
  const std::string cptr = ptr + "/components/" + std::to_string(component);
  const json* fe = entries.value_at(cptr);
  if (!fe || !fe->is_object() || fe->value(kComponentTypeKey, json()) != json(c.type().name)) {
    problems.push_back(shown + ": object " + where + ", component " + c.type().name +
                       " is not in the scene file (it was added while the scene ran)");
    return;
  }
  // Every object the value refers to must have an id in this file.
  bool named = true;
  for (const Object* r : referred(c, *c.type().field(field))) {
    if (!entries.has_id(*r)) {
      problems.push_back(shown + ": object " + where + ", component " + c.type().name + ", field " + field +
                         ": refers to " + quoted_value(r->path()) + ", which has no id in the scene file");
      named = false;
    }
  }
  if (!named) return;
  const json& ce = entry["components"][size_t(component)];
  auto v = ce.find(field);
  writes.push_back({cptr, field, v != ce.end(), v != ce.end() ? *v : json()});
}

// Makes each write in the text: the member's value replaced, added or
// removed. The text is read again after each, so that the next finds its place.
bool apply_writes(SceneText& s, const std::vector<Write>& writes, std::vector<std::string>& problems) {
  TextEdit ed{s.text};
  std::string why;
  for (const Write& wr : writes) {
    const bool there = s.file.at(json::json_pointer(wr.parent)).contains(wr.key);
    if (wr.present && there) ed.replace(wr.parent + "/" + pointer_token(wr.key), value_text(wr.value));
    else if (wr.present) ed.insert(wr.parent, wr.key, value_text(wr.value));
    else if (there) ed.erase(wr.parent, wr.key);
    if (!parse_json_text(s.text, s.shown, s.file, why))
      return problems.push_back(s.shown + ": the edited text does not read back (nothing was written): " + why), false;
  }
  return true;
}

// Replaces the scene's file by the new text: written beside it, then renamed
// over it, so that a failed write leaves the file as it was.
bool replace_scene_file(const std::string& app_dir, const SceneText& s, fs::path& path,
                        std::vector<std::string>& problems) {
  std::error_code ec;
  path = fs::canonical(fs::path(app_dir) / s.shown, ec);
  if (ec) return problems.push_back(s.shown + ": " + ec.message()), false;
  const fs::path tmp = path.string() + ".saving";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << s.text;
    out.close();
    if (!out) {
      fs::remove(tmp, ec);
      return problems.push_back(s.shown + ": cannot write " + tmp.filename().string()), false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return problems.push_back(s.shown + ": cannot replace the file: " + ec.message()), false;
  }
  return true;
}
}  // namespace

bool Inspector::Change::operator<(const Change& o) const {
  return std::tie(index, gen, component, field) < std::tie(o.index, o.gen, o.component, o.field);
}

Inspector::Inspector(World& w) : w_(w) {}

Object* Inspector::find_path(const std::string& path) {
  std::string last = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  Object* fallback = nullptr;
  for (Object* o : Engine::of(w_).find_all(last))
    if (!o->destroying() && o->path() == path) {
      if (o->active()) return o;
      if (!fallback) fallback = o;
    }
  return fallback;
}

void Inspector::follow() {
  if (Engine::of(w_).scene_serial() != serial_) {
    serial_ = Engine::of(w_).scene_serial();
    changes_.clear();  // the objects they were made on are gone
  }
  Object* o = sel_.get();
  if (o && o->destroying()) o = nullptr;
  if (!o && !sel_path_.empty()) {
    o = find_path(sel_path_);
    sel_ = ObjRef(o);
  }
  if (o) sel_path_ = o->path();
}

Object* Inspector::selected() {
  follow();
  return sel_.get();
}

void Inspector::select(Object* o) {
  sel_ = ObjRef(o);
  sel_path_ = o ? o->path() : std::string();
}

std::vector<InspectRow> Inspector::tree() {
  std::vector<InspectRow> rows;
  std::function<void(Object*, int)> walk = [&](Object* o, int depth) {
    if (o->destroying()) return;
    InspectRow r;
    r.object = ObjRef(o);
    r.depth = depth;
    r.has_children = o->child_count() > 0;
    r.collapsed = r.has_children && collapsed_.count(o->path());
    r.active = o->active();
    r.name = o->name();
    rows.push_back(std::move(r));
    if (rows.back().collapsed) return;
    for (Object* k : o->children()) walk(k, depth + 1);
  };
  for (Object* r : Engine::of(w_).roots()) walk(r, 0);
  return rows;
}

void Inspector::toggle_collapsed(const Object& o) {
  std::string p = o.path();
  if (!collapsed_.erase(p)) collapsed_.insert(p);
}

Object* Inspector::under(Vec3 screen) {
  CameraView cv = w_.camera_view();
  Vec3 wp = cv.screen_to_world({screen.x, screen.y, -cv.position.z});
  if (Object* o = Engine::of(w_).ui().hit(w_, wp)) return o;
  if (Engine::of(w_).physics().live_count())
    if (Object* o = Engine::of(w_).physics().pick(w_, wp)) return o;
  std::vector<DrawItem> items;
  collect_draw_items(w_, cv.position.z, items);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (it->look != Look::Sprite) continue;
    float x0, y0, x1, y1;
    if (screen_box(it->c->object(), x0, y0, x1, y1) && screen.x >= x0 && screen.x <= x1 && screen.y >= y0 &&
        screen.y <= y1)
      return &it->c->object();
  }
  return nullptr;
}

bool Inspector::screen_box(const Object& o, float& x0, float& y0, float& x1, float& y1) {
  CameraView cv = w_.camera_view();
  bool any = false;
  auto add = [&](Vec3 centre, float hw, float hh) {
    Vec3 a = cv.world_to_screen({centre.x - hw, centre.y - hh, centre.z});
    Vec3 b = cv.world_to_screen({centre.x + hw, centre.y + hh, centre.z});
    float ax = std::min(a.x, b.x), bx = std::max(a.x, b.x), ay = std::min(a.y, b.y), by = std::max(a.y, b.y);
    if (!(ax <= bx && ay <= by)) return;
    if (!any) x0 = ax, y0 = ay, x1 = bx, y1 = by;
    else x0 = std::min(x0, ax), y0 = std::min(y0, ay), x1 = std::max(x1, bx), y1 = std::max(y1, by);
    any = true;
  };
  const Vec3 s = o.lossy_scale();
  for (const auto& c : o.components()) {
    if (const Collider2D* col = as_collider2d(c.get())) {
      Collider2D::Bounds b = col->bounds();
      add({b.cx, b.cy, o.position().z}, b.hx, b.hy);
    } else if (const UiElement* e = as_ui(c.get())) {
      add(o.position(), std::fabs(e->width * s.x) / 2, std::fabs(e->height * s.y) / 2);
    } else if (c->type().caps.look == Look::Sprite) {
      const auto* sp = static_cast<const Sprite*>(c.get());
      add(o.position(), std::fabs(sp->size.x * s.x) / 2, std::fabs(sp->size.y * s.y) / 2);
    }
  }
  return any;
}

std::vector<InspectSection> Inspector::sections(const Object& o) {
  std::vector<InspectSection> out;
  InspectSection own;
  own.title = "object";
  own.enabled = o.active();
  json e = json::object();
  for (const ObjectKey& k : object_keys()) {
    if (k.role != ObjectKey::Role::Property || !k.save || !k.load || std::string_view(k.name) == "name") continue;
    k.save(o, e);
    InspectField f;
    f.name = k.name;
    f.desc = k.desc;
    f.kind = key_kind(k);
    auto it = e.find(k.name);
    f.value = it != e.end() ? value_text(*it) : new_object_value(f.kind, k.name);
    f.editable = true;
    if (f.kind == Kind::Bool) f.choices = {"false", "true"};
    own.fields.push_back(std::move(f));
  }
  InspectField world;
  world.name = "world position";
  world.value = value_text([&] { json j; save_vec3(o.position(), j); return j; }());
  world.desc = "where the object is in the world, its parents' transforms applied";
  world.kind = Kind::Vec3;
  own.fields.push_back(std::move(world));
  out.push_back(std::move(own));
  for (size_t i = 0; i < o.components().size(); ++i) {
    const Component& c = *o.components()[i];
    InspectSection s;
    s.component = int(i);
    s.title = c.type().name;
    s.enabled = c.enabled();
    for (const FieldInfo& fi : c.type().fields) {
      InspectField f;
      f.name = fi.name;
      f.value = value_text(fi.save(c));
      f.desc = fi.desc;
      f.kind = fi.kind;
      f.state = !fi.editor;
      f.editable = fi.editor;
      for (const EnumName& n : fi.enum_names)
        if (fi.kind == Kind::Enum) f.choices.push_back(n.name);
      if (fi.kind == Kind::Bool) f.choices = {"false", "true"};
      s.fields.push_back(std::move(f));
    }
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<std::string> Inspector::dump(const Object& o) {
  std::vector<std::string> lines;
  lines.push_back("object " + quoted_value(o.path()) + (o.active() ? "" : " (inactive)"));
  for (const InspectSection& s : sections(o)) {
    lines.push_back("  " + s.title + (s.component >= 0 && !s.enabled ? " (disabled)" : ""));
    for (const InspectField& f : s.fields)
      lines.push_back("    " + std::string(f.state ? "(state) " : "") + f.name + " = " + one_line(f.value) +
                      (f.desc.empty() ? "" : "  # " + f.desc));
  }
  return lines;
}

bool Inspector::edit(Object& o, const std::string& what, const std::string& text, std::string& problem) {
  auto dot = what.find('.');
  if (dot == std::string::npos) return edit(o, -1, what, text, problem);
  const TypeInfo* t = registry().find(what.substr(0, dot));
  for (size_t i = 0; t && i < o.components().size(); ++i)
    if (&o.components()[i]->type() == t) return edit(o, int(i), what.substr(dot + 1), text, problem);
  problem = quoted_value(o.path()) + " has no " + printable(what.substr(0, dot)) + " component";
  return false;
}

bool Inspector::edit(Object& o, int component, const std::string& field, const std::string& text,
                     std::string& problem) {
  EditCtx ctx(w_);
  if (component < 0) {
    const ObjectKey* k = object_key(field);
    if (!k || k->role != ObjectKey::Role::Property || !k->load || field == "name")
      return problem = "an object has no key " + quoted_value(field) + " that can be set", false;
    const std::string_view n = field;
    json v = edit_value(key_kind(*k), text);
    if (n == "active") {  // at run time through the engine, so that the hooks run
      if (!v.is_boolean()) return problem = "expected true or false", false;
      o.set_active(v.get<bool>());
    } else {
      json before = json::object();
      for (const ObjectKey& key : object_keys())
        if (key.name == n && key.save) key.save(o, before);
      if (!k->load(o, v, ctx) || !ctx.problem.empty()) {
        problem = ctx.problem.empty() ? "not a value of " + field : ctx.problem;
        return false;
      }
    }
    note(o, -1, field);
    return true;
  }
  if (component >= int(o.components().size())) return problem = "no such component", false;
  Component& c = *o.components()[size_t(component)];
  const FieldInfo* f = c.type().field(field);
  if (!f) return problem = c.type().name + " has no field " + quoted_value(field), false;
  if (!f->editor) return problem = c.type().name + "." + field + " is private state; it is shown, not set", false;
  json before = f->save(c);
  if (!f->load(c, edit_value(f->kind, text), ctx) || !ctx.problem.empty()) {
    EditCtx undo(w_);
    f->load(c, before, undo);
    problem = ctx.problem.empty() ? "not a value of " + field : ctx.problem;
    return false;
  }
  note(o, component, field);
  return true;
}

void Inspector::move(Object& o, Vec3 world) {
  o.set_position({world.x, world.y, o.position().z});
  note(o, -1, "position");
}

void Inspector::note(Object& o, int component, const std::string& field) {
  follow();
  changes_.insert({ObjRef(&o), o.index(), o.generation(), component, field});
}

bool Inspector::save(std::vector<std::string>& problems) {
  follow();
  if (changes_.empty()) return true;  // nothing to write: the file stays as it is
  if (!saving) return problems.push_back("this player does not write the app's files"), false;

  // 1. The current scene's file, read and parsed.
  SceneText scene;
  if (!read_scene_text(w_, scene, problems)) return false;

  // 2. Each change as a write into its object's entry; any problem stops the
  //    save before the text is touched.
  std::vector<Object*> roots;
  for (Object* r : Engine::of(w_).roots())
    if (!r->destroying()) roots.push_back(r);
  const SceneEntries entries(scene.file, Engine::of(w_).roots());
  std::vector<Write> writes;
  for (const Change& ch : changes_)
    if (const Object* o = ch.object.get(); o && !o->destroying())
      plan_write(scene.shown, entries, roots, *o, ch.component, ch.field, writes, problems);
  if (!problems.empty()) return false;

  // 3. The writes made in the text, each read back.
  if (!apply_writes(scene, writes, problems)) return false;

  // 4. The file replaced whole by the new text.
  fs::path path;
  if (!replace_scene_file(w_.app().dir, scene, path, problems)) return false;

  changes_.clear();
  w_.log("inspector: saved " + std::to_string(writes.size()) + " value(s) into " + scene.shown);
  if (on_saved) on_saved(path.string());
  return true;
}

}  // namespace taman
