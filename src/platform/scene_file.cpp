#include "scene_file.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>

#include "files.h"
#include "json_text.h"
#include "escape.h"
#include "object_keys.h"
#include "record.h"
#include "registry.h"
#include "suggest.h"
#include "world.h"
#include "world_internal.h"
#include "engine.h"

namespace taman {

namespace {

// A component entry waiting for its field values. Its JSON pointer is made
// only when a problem is reported: object pointer + "/components/" + index.
constexpr int kMaxDepth = 200;  // levels of objects in a scene file
// Problems reported per file; the rest are counted in one last line, so a
// file full of errors costs memory and output in proportion to the limit.
constexpr size_t kMaxProblems = kMaxReportedProblems;  // budgets.h

struct Pending {
  Component* comp;
  JsonDoc::Value j;
  uint32_t obj_ptr;  // index into Loader::where_
  uint32_t index;    // in the object's "components" list
  Object* obj;
};

class Loader : public LoadCtx, public CheckCtx {
 public:
  Loader(World& w, std::string file, std::string_view text) : w_(w), file_(std::move(file)), text_(text) {}

  // The error context: where we are (object pointer, component index, key or
  // field name) is kept as parts and joined only here.
  void error(const std::string& what) override {
    if (room()) errors.push_back(located(what));
  }
  // The problem's line: file, JSON pointer, object path, component, field;
  // every piece of content in it escaped.
  SceneProblem located(const std::string& what) {
    SceneProblem p;
    p.file = file_;
    p.pointer = base_ >= 0 ? pointer_of(uint32_t(base_)) : std::string();
    if (comp_index_ >= 0) p.pointer += "/components/" + std::to_string(comp_index_);
    if (!key_.empty()) p.pointer += "/" + pointer_token(key_);
    if (!field_.empty()) p.pointer += "/" + pointer_token(field_);
    p.pointer += sub;
    std::string line = file_ + ": " + shown_pointer(p.pointer) + ": ";
    if (obj_) line += "object " + quoted_value(obj_->path()), p.object = obj_->path();
    if (comp_) line += ", component " + *comp_, p.component = *comp_;
    if (!field_.empty()) line += ", field " + cut_value(field_), p.field = field_;
    line += ": " + what;
    p.message = what;
    p.text = one_line(line);
    return p;
  }
  // A problem of the file as a whole, at `pointer`.
  void file_error(const std::string& pointer, const std::string& what) {
    if (room()) top_errors.push_back({file_, pointer, "", "", "", what, one_line(file_ + ": " + shown_pointer(pointer) + ": " + what)});
  }
  // Whether another problem line may be kept; counts the ones that may not.
  bool room() {
    if (top_errors.size() + errors.size() < kMaxProblems) return true;
    ++more;
    return false;
  }
  void error(const Component& c, const std::string& field, const std::string& what) override {
    at(c, field);
    error(what);
  }
  void error_at(const Component& c, const std::string& field, const std::string& sub_ptr,
                const std::string& what) override {
    at(c, field);
    sub = sub_ptr;
    error(what);
    sub.clear();
  }
  // A warning about the file's text, at `pointer`.
  void file_warning(const std::string& pointer, const std::string& what) {
    if (warnings.size() < kMaxProblems) {
      warnings.push_back({file_, pointer, "", "", "", what, one_line(file_ + ": " + shown_pointer(pointer) + ": warning: " + what), true});
    } else {
      ++more_warnings;
    }
  }
  void warning(const Component& c, const std::string& field, const std::string& what) override {
    at(c, field);
    if (warnings.size() < kMaxProblems) {
      warnings.push_back(located("warning: " + what));
      warnings.back().message = what;
      warnings.back().warning = true;
    } else {
      ++more_warnings;
    }
  }
  void at(const Component& c, const std::string& field) {
    base_ = -1;
    comp_index_ = -1;
    for (const Pending& p : pending_)
      if (p.comp == &c) {
        base_ = int32_t(p.obj_ptr);
        comp_index_ = int(p.index);
      }
    obj_ = &c.object();
    comp_ = &c.type().name;
    key_ = {};
    // A list entry comes as "list/2": the field, then the entry's pointer.
    const size_t slash = field.find('/');
    field_ = std::string_view(field).substr(0, slash);
    sub = slash == std::string::npos ? std::string() : field.substr(slash);
  }
  int layer_named(const std::string& name) override {
    auto it = w_.app().layers.find(name);
    return it == w_.app().layers.end() ? -1 : it->second;
  }
  Object* resolve(const std::string& id) override {
    auto it = ids_.find(id);
    if (it == ids_.end()) {
      std::vector<std::string_view> known;
      for (const auto& [k, n] : ids_) known.push_back(k);
      std::sort(known.begin(), known.end());
      error("no object has the id " + quoted_value(id) + did_you_mean(id, known));
      return nullptr;
    }
    return it->second.obj;
  }

  // Builds the object at index `index` of its parent's "children" (of the
  // file's "objects" when `parent_pi` is -1).
  Object* build_object(JsonDoc::Value j, int32_t parent_pi, uint32_t index, Object* parent, int depth = 1) {
    const uint32_t pi = uint32_t(where_.size());
    where_.push_back({parent_pi, index});
    at_object(pi, parent);
    if (where_.size() > Engine::of(w_).max_objects()) {
      if (where_.size() == Engine::of(w_).max_objects() + 1)
        file_error(pointer_of(pi), "the scene has more than " + std::to_string(Engine::of(w_).max_objects()) +
                                       " objects, the most a world holds");
      return nullptr;
    }
    if (!j.is_object()) {
      error(std::string("expected an object, got ") + j.type_words());
      return nullptr;
    }
    std::string name = "Object";
    if (JsonDoc::Value n = j.find("name"); n.valid()) {
      if (n.is_string()) name = n.str();
    } else if (JsonDoc::Value id = j.find("id"); id.valid() && id.is_string()) {
      name = id.str();
    }
    Object* o = SceneStaging::create(w_, std::move(name));
    o->parent_for_build(parent);
    obj_ = o;
    for (const JsonDoc::Entry m : j.members()) {
      const std::string_view k = m.key;
      const JsonDoc::Value v = m.value;
      at_object(pi, o);
      key_ = k;
      const ObjectKey* key = object_key(k);
      if (!key) {
        std::vector<std::string_view> names;
        for (const ObjectKey& ok : object_keys()) names.push_back(ok.name);
        error("unknown key " + quoted_value(k) + did_you_mean(k, names));
      } else if (key->load) {
        key->load(*o, v.to_json(), *this);
      } else if (key->role == ObjectKey::Role::Id) {
        if (!v.is_string() || v.str().empty()) {
          error("the id must be a non-empty string");
        } else if (auto [first, fresh] = ids_.emplace(v.str(), Named{o, pi}); !fresh) {
          error("duplicate id " + quoted_value(v.str()) + " (first given to " + where_is(first->second) + ")");
        } else {
          o->set_id(std::string(v.str()));
        }
      } else if (key->role == ObjectKey::Role::Components) {
        if (!v.is_array()) {
          error(std::string("expected a list, got ") + v.type_words());
          continue;
        }
        o->reserve_for_build(v.size(), 0);
        uint32_t i = 0;
        for (const JsonDoc::Value c : v.entries()) add_component(o, c, pi, i++);
      } else if (key->role == ObjectKey::Role::Children) {
        if (!v.is_array()) {
          error(std::string("expected a list, got ") + v.type_words());
          continue;
        }
        // A bound on nesting keeps every walk of the tree well inside the stack.
        if (depth >= kMaxDepth && v.size() != 0) {
          error("objects are nested more than " + std::to_string(kMaxDepth) + " levels deep");
          continue;
        }
        o->reserve_for_build(0, v.size());
        uint32_t i = 0;
        for (const JsonDoc::Value c : v.entries()) build_object(c, int32_t(pi), i++, o, depth + 1);
      }  // else a comment
    }
    return o;
  }

  void add_component(Object* o, JsonDoc::Value j, uint32_t pi, uint32_t index) {
    at_component(pi, index, o, nullptr);
    if (!j.is_object()) return error(std::string("expected a component object, got ") + j.type_words());
    const JsonDoc::Value t = j.find("type");
    if (!t.valid() || !t.is_string()) return error("a component needs a \"type\" string");
    const TypeInfo* type = registry().find(t.str());
    if (!type) return error(unknown_component(t.str()));
    Component* c = o->add(*type);
    pending_.push_back({c, j, pi, index, o});
  }

  void load_fields() {
    for (const Pending& p : pending_) {
      at_component(p.obj_ptr, p.index, p.obj, &p.comp->type().name);
      for (const JsonDoc::Entry m : p.j.members()) {
        const std::string_view k = m.key;
        field_ = k;
        sub.clear();
        if (k == kComponentTypeKey || is_comment_key(k)) continue;
        if (k == kComponentEnabledKey) {
          if (!m.value.is_boolean()) error(std::string("expected true or false, got ") + m.value.type_words());
          else p.comp->enabled_for_build(m.value.boolean());
          continue;
        }
        const FieldInfo* f = p.comp->type().field(k);
        if (!f) {
          std::vector<std::string_view> names;
          for (const FieldInfo& g : p.comp->type().fields)
            if (g.editor) names.push_back(g.name);
          error("unknown field" + did_you_mean(k, names));
          continue;
        }
        if (!f->editor) {
          error("is private state, not an editor-set field");
          continue;
        }
        f->load(*p.comp, m.value.to_json(), *this);
      }
    }
  }

  void check_required(bool run_checks) {
    for (const Pending& p : pending_) {
      at_component(p.obj_ptr, p.index, p.obj, &p.comp->type().name);
      for (const FieldInfo& f : p.comp->type().fields) {
        if (!f.required || !f.empty) continue;
        field_ = f.name;
        sub.clear();
        if (f.empty(*p.comp)) error("a required reference is not set");
      }
    }
    if (!run_checks) return;
    for (const Pending& p : pending_)
      for (const FieldInfo& f : p.comp->type().fields)
        if (f.editor && may_name(f)) check_names(*p.comp, f);
    for (const Pending& p : pending_) p.comp->check(*this);
    for (const Pending& p : pending_) idle_notes(p);
  }
  // The type's notes whose fields all keep the values of a new component.
  void idle_notes(const Pending& p) {
    const TypeInfo& t = p.comp->type();
    if (t.idle_notes.empty()) return;
    std::unique_ptr<Component>& fresh = fresh_[&t];
    if (!fresh) fresh = t.make();
    for (const IdleNote& n : t.idle_notes) {
      bool idle = true;
      for (const std::string& name : n.fields) {
        const FieldInfo* f = t.field(name);
        idle = idle && f && f->save(*p.comp) == f->save(*fresh);
      }
      if (!idle) continue;
      at_component(p.obj_ptr, p.index, p.obj, &t.name);
      if (notes.size() < kMaxProblems) {
        notes.push_back(located("note: " + n.note));
        notes.back().message = n.note;
        notes.back().note = true;
      }
    }
  }

  // Whether a field's values may hold a scene name or a file name.
  static bool may_name(const FieldInfo& f) {
    Kind k = f.kind == Kind::Array ? f.elem : f.kind;
    return k == Kind::Record || k == Kind::Binding || (k == Kind::String && f.text_kind != TextKind::Plain);
  }
  // Checks every scene name and file name in the field's value, binding
  // arguments and records included, at its place inside the value.
  void check_names(const Component& c, const FieldInfo& f) {
    const json v = f.save(c);
    walk_names(f, f.kind, v, "", [&](TextKind kind, const std::string& name, const std::string& sub) {
      std::string problem;
      if (kind == TextKind::Scene) {
        const auto& scenes = w_.app().scenes;
        if (scenes.count(name)) return;
        std::vector<std::string_view> names;
        for (const auto& s : w_.app().scene_order) names.push_back(s);
        problem = quoted_value(name) + " is not a scene of this app" + did_you_mean(name, names);
        if (nearest_names(name, names).empty()) problem += scene_list(names);
      } else if (!Engine::of(w_).check_file || Engine::of(w_).check_file(kind, name, problem)) {
        return;
      }
      error_at(c, f.name, sub, problem);
    });
  }
  // "; its scenes are \"a\", \"b\" and \"c\"" (the first ten, then how many more).
  static std::string scene_list(const std::vector<std::string_view>& names) {
    if (names.empty()) return "; the app has no scenes";
    std::string s = names.size() == 1 ? "; its one scene is " : "; its scenes are ";
    const size_t shown = std::min<size_t>(names.size(), 10);
    for (size_t i = 0; i < shown; ++i)
      s += std::string(i == 0 ? "" : i + 1 == shown && shown == names.size() ? " and " : ", ") + "\"" +
           printable(names[i]) + "\"";
    if (shown < names.size()) s += " and " + std::to_string(names.size() - shown) + " more";
    return s;
  }
  template <class F, class Fn>
  static void walk_names(const F& f, Kind k, const json& v, const std::string& sub, const Fn& fn) {
    switch (k) {
      case Kind::String:
        if (f.text_kind != TextKind::Plain && v.is_string() && !v.get_ref<const std::string&>().empty())
          fn(f.text_kind, v.get_ref<const std::string&>(), sub);
        break;
      case Kind::Array:
        if (v.is_array())
          for (size_t i = 0; i < v.size(); ++i) walk_names(f, f.elem, v[i], sub + "/" + std::to_string(i), fn);
        break;
      case Kind::Record:
        if (f.record && v.is_object())
          for (const RecordField& rf : f.record->fields)
            if (auto it = v.find(rf.name); it != v.end()) walk_names(rf, rf.kind, *it, sub + "/" + pointer_token(rf.name), fn);
        break;
      case Kind::Binding: {
        if (!v.is_object()) break;
        auto c = v.find("component"), o = v.find("op"), a = v.find("arg");
        if (c == v.end() || !c->is_string() || o == v.end() || !o->is_string() || a == v.end() || !a->is_string()) break;
        const TypeInfo* t = registry().find(c->get_ref<const std::string&>());
        const OpInfo* op = t ? t->op(o->get_ref<const std::string&>()) : nullptr;
        if (op && op->arg_kind != TextKind::Plain && !a->get_ref<const std::string&>().empty())
          fn(op->arg_kind, a->get_ref<const std::string&>(), sub + "/arg");
        break;
      }
      default: break;
    }
  }

  std::vector<SceneProblem> top_errors;  // of the file's own keys
  std::vector<SceneProblem> errors;      // of objects and components
  std::vector<SceneProblem> warnings;
  std::vector<SceneProblem> notes;  // of `taman check` only
  size_t more = 0, more_warnings = 0;   // problems and warnings past the limit
  std::vector<Object*> roots;

 private:
  // The JSON pointer of object `pi`, made from its parents' indices.
  std::string pointer_of(uint32_t pi) const {
    const Where& w = where_[pi];
    if (w.parent < 0) return "/objects/" + std::to_string(w.index);
    return pointer_of(uint32_t(w.parent)) + "/children/" + std::to_string(w.index);
  }
  struct Named {
    Object* obj;
    uint32_t pi;  // its index into where_
  };
  // "object \"PATH\" at line N": an object read already, found in the text.
  std::string where_is(const Named& n) const {
    int line = 0, col = 0;
    text_line_column(text_, json_pointer_offset(text_, pointer_of(n.pi)), line, col);
    return "object " + quoted_value(n.obj->path()) + " at line " + std::to_string(line);
  }
  void at_object(uint32_t pi, Object* o) {
    base_ = int32_t(pi);
    comp_index_ = -1;
    obj_ = o;
    comp_ = nullptr;
    key_ = {};
    field_ = {};
    sub.clear();
  }
  void at_component(uint32_t pi, uint32_t index, Object* o, const std::string* type) {
    at_object(pi, o);
    comp_index_ = int(index);
    comp_ = type;
  }

  World& w_;
  std::string file_;
  struct Where {
    int32_t parent;  // index into where_, or -1 for a root
    uint32_t index;  // among its parent's children (or the roots)
  };
  std::vector<Where> where_;  // one per object, in build order
  int32_t base_ = -1;         // the object being read, an index into where_
  int comp_index_ = -1;
  std::string_view key_, field_;  // the object key or component field being read
  const std::string* comp_ = nullptr;
  Object* obj_ = nullptr;
  std::string_view text_;  // the file's text, to place what a problem refers to
  std::unordered_map<std::string_view, Named> ids_;  // into the document, which outlives the loader
  std::vector<Pending> pending_;
  std::unordered_map<const TypeInfo*, std::unique_ptr<Component>> fresh_;  // a new one of each type, for its defaults
};

}  // namespace

namespace {
// A problem of the file as a whole, with no place inside it.
void whole_file_error(SceneBuild& out, const std::string& file, const std::string& what, std::string text) {
  out.errors.push_back(text);
  out.problems.push_back({file, "", "", "", "", what, std::move(text)});
}
}  // namespace

SceneBuild build_scene(World& w, const std::string& text, const std::string& file, bool run_checks) {
  SceneBuild out;
  JsonDoc doc;
  std::string bad_json;
  if (!parse_json_text(text, file, doc, bad_json)) {
    // "FILE:LINE:COLUMN: invalid JSON: ...", taken apart.
    const std::string rest = bad_json.substr(std::min(bad_json.size(), one_line(file).size() + 1));
    int line = 0, column = 0, used = 0;
    std::sscanf(rest.c_str(), "%d:%d: %n", &line, &column, &used);
    whole_file_error(out, file, rest.substr(size_t(used)), bad_json);
    out.problems.back().line = line;
    out.problems.back().column = column;
    return out;
  }
  Loader L(w, file, text);
  // Only the last of a key written twice counts: likely a slip, so said.
  for (const JsonDoc::Repeat& r : doc.repeats())
    L.file_warning(r.pointer, quoted_value(r.key) + " is written more than once in this object; the last one counts");
  L.more_warnings += doc.more_repeats();
  const JsonDoc::Value root = doc.root();
  if (!root.is_object()) {
    const std::string what = "a scene file holds a JSON object with an \"objects\" list";
    whole_file_error(out, file, what, one_line(file) + ": : " + what);
    return out;
  }
  for (const JsonDoc::Entry m : root.members()) {
    const std::string_view k = m.key;
    if (k == "objects") {
      if (!m.value.is_array()) {
        L.file_error("/objects", std::string("expected a list, got ") + m.value.type_words());
        continue;
      }
      L.roots.reserve(m.value.size());
      uint32_t i = 0;
      for (const JsonDoc::Value v : m.value.entries())
        if (Object* o = L.build_object(v, -1, i++, nullptr)) L.roots.push_back(o);
    } else if (k != "$schema" && !is_comment_key(k)) {
      L.file_error("/" + pointer_token(k), "unknown key " + quoted_value(k));
    }
  }
  L.load_fields();
  L.check_required(run_checks);
  std::vector<SceneProblem>& all = out.problems;
  all = std::move(L.top_errors);
  all.insert(all.end(), std::make_move_iterator(L.errors.begin()), std::make_move_iterator(L.errors.end()));
  if (L.more > 0) {
    const std::string what = "and " + std::to_string(L.more) + " more problems";
    all.push_back({file, "", "", "", "", what, one_line(file) + ": " + what});
  }
  for (const SceneProblem& p : all) out.errors.push_back(p.text);
  all.insert(all.end(), std::make_move_iterator(L.warnings.begin()), std::make_move_iterator(L.warnings.end()));
  if (L.more_warnings > 0) {
    const std::string what = "and " + std::to_string(L.more_warnings) + " more warnings";
    all.push_back({file, "", "", "", "", what, one_line(file) + ": " + what, true});
  }
  for (const SceneProblem& p : all)
    if (p.warning) out.warnings.push_back(p.text);
  all.insert(all.end(), std::make_move_iterator(L.notes.begin()), std::make_move_iterator(L.notes.end()));
  if (!out.errors.empty()) {
    SceneStaging::discard(w, L.roots);
    return out;
  }
  out.roots = std::move(L.roots);
  return out;
}

void discard_scene(World& w, const std::vector<Object*>& roots) { SceneStaging::discard(w, roots); }

// World's loading entry points live here, beside the loader they drive.

bool World::load_scene_text(const std::string& name, const std::string& text, const std::string& file) {
  // Hooks may be walking the current scene: it is replaced only between frames.
  if (in_frame_ && !applying_load_) {
    log("scene " + quoted_value(name) + " cannot replace the scene from inside a frame; staying in \"" + scene_name_ + "\"");
    return false;
  }
  SceneBuild b = build_scene(*this, text, file, run_checks_on_load);
  if (!b.errors.empty()) {
    for (const auto& e : b.errors) log(e);
    log("scene " + quoted_value(name) + " has errors and was not loaded; staying in \"" + scene_name_ + "\"");
    return false;
  }
  for (const auto& line : b.warnings) log(line);
  unload_scene();
  scene_name_ = name;
  ++scene_serial_;
  store_.checkpoint();
  record("scene", name);
  commit_staged(b.roots);
  return true;
}

bool World::load_scene_now(const std::string& name) {
  // Inside a hook the loop is walking the current scene: load at the next frame instead.
  if (in_frame_ && !applying_load_) {
    load_scene(name);
    return has_pending_;
  }
  if (scene_source) {
    std::string text, file;
    if (!scene_source(name, text, file)) {
      log("scene " + quoted_value(name) + " is not a scene of this app; staying in \"" + scene_name_ + "\"");
      return false;
    }
    return load_scene_text(name, text, file);
  }
  std::string path = app_.scene_path(name);
  if (path.empty()) {
    log("scene " + quoted_value(name) + " is not a scene of this app; staying in \"" + scene_name_ + "\"");
    return false;
  }
  std::string text, problem;
  if (!read_app_file(app_.dir, app_.scenes.at(name), kMaxSceneFileBytes, "scene file", text, problem)) {
    log(one_line(path) + ": " + problem);
    log("scene " + quoted_value(name) + " was not loaded; staying in \"" + scene_name_ + "\"");
    return false;
  }
  return load_scene_text(name, text, path);
}

}  // namespace taman
