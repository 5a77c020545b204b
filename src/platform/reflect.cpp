/*
 * Turns JSON into field values and back, for the field traits in the header, which see only a
 * forward-declared json type. The jv functions test, read and set single values; the load
 * functions build on them, report what is wrong through a LoadCtx and return false, and most of
 * the save functions write the same form back. While a list is read, ctx.sub is extended with the
 * entry's index and restored afterwards, so that errors point at the entry. References go through
 * ids or paths, and a binding is resolved to a live component and operation on loading, then moved
 * to the copied object by copy_binding.
 */
#include "reflect.h"

#include <climits>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "component.h"
#include "json_doc.h"
#include "escape.h"
#include "registry.h"
#include "suggest.h"

namespace taman {

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::Bool: return "bool";
    case Kind::Int: return "int";
    case Kind::Float: return "float";
    case Kind::String: return "string";
    case Kind::Vec3: return "3-vector";
    case Kind::Color: return "colour";
    case Kind::Enum: return "enumeration";
    case Kind::Object: return "object reference";
    case Kind::Component: return "component reference";
    case Kind::Binding: return "binding";
    case Kind::LayerMask: return "layer mask";
    case Kind::Array: return "list";
    case Kind::Record: return "record";
  }
  // Each enumerator returns above, so only a value outside the enumeration gets here.
  return "?";
}

const char* text_kind_folder(TextKind k) {
  switch (k) {
    case TextKind::Image: return "images";
    case TextKind::Sound: return "sounds";
    case TextKind::Video: return "videos";
    default: return nullptr;
  }
}

const char* text_kind_name(TextKind k) {
  switch (k) {
    case TextKind::Plain: return "text";
    case TextKind::Image: return "picture file";
    case TextKind::Sound: return "sound file";
    case TextKind::Video: return "video file";
    case TextKind::Scene: return "scene name";
  }
  return "?";
}

const char* arg_kind_name(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "none";
    case ArgKind::Bool: return "bool";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    case ArgKind::Vec3: return "3-vector";
  }
  return "?";
}

namespace jv {
bool is_bool(const json& j) { return j.is_boolean(); }
// Accepts 5.0 as well as 5. The bound of 9e15 lies just under 2^53, below which a double holds
// each whole number exactly, so the cast in get_int loses nothing.
bool is_int(const json& j) {
  if (j.is_number_integer()) return true;
  if (j.is_number_float()) {
    double d = j.get<double>();
    return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15;
  }
  return false;
}
bool is_number(const json& j) { return j.is_number(); }
bool is_string(const json& j) { return j.is_string(); }
bool is_array(const json& j) { return j.is_array(); }
bool is_object(const json& j) { return j.is_object(); }
bool get_bool(const json& j) { return j.get<bool>(); }
long long get_int(const json& j) {
  if (j.is_number_unsigned()) {
    auto u = j.get<unsigned long long>();
    // Unsigned values above LLONG_MAX would turn negative in the cast, so they stop at the maximum
    // and then fail a caller's range check.
    return u > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(u);
  }
  // The cast from a double is defined only for values that fit, so callers check is_int first.
  return j.is_number_integer() ? j.get<long long>() : static_cast<long long>(j.get<double>());
}
// A whole number written in a float's form or too large for 64 bits (2^64 and beyond).
bool is_large_whole(const json& j) {
  if (!j.is_number_float() || is_int(j)) return false;
  const double d = j.get<double>();
  return std::isfinite(d) && d == std::floor(d);
}
// Separates two errors: 1.5 is not a whole number, while 1e16 is one but out of range. `out` is
// written only on success.
bool get_int_in(const json& j, long long lo, long long hi, long long& out, LoadCtx& ctx) {
  if (!is_int(j) && !is_large_whole(j)) return ctx.error("expected a whole number, got " + type_name(j)), false;
  const bool large = is_large_whole(j);  // beyond 9e15 whatever the range: never cast to a 64-bit value
  const long long x = large ? 0 : get_int(j);
  if (large || x < lo || x > hi)
    return ctx.error("expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " +
                     j.dump()),
           false;
  out = x;
  return true;
}
bool get_float(const json& j, float& out, LoadCtx& ctx) {
  const double d = j.get<double>();
  // Checked before narrowing, because converting a double beyond the float range is undefined
  // behaviour.
  if (std::fabs(d) > double(std::numeric_limits<float>::max()))
    return ctx.error("expected a number from -3.4e38 to 3.4e38, got " + j.dump()), false;
  out = static_cast<float>(d);
  return true;
}
double get_number(const json& j) { return j.get<double>(); }
// Refers to the string inside `j`, so it is good only while `j` lives unchanged; a value that is
// not a string makes get_ref throw.
const std::string& get_string(const json& j) { return j.get_ref<const std::string&>(); }
size_t size(const json& j) { return j.size(); }
const json& at(const json& j, size_t i) { return j[i]; }
std::string type_name(const json& j) {
  // Comes before is_number, which is true for integers too. The name follows the stored form, so
  // 5.0 is called a float here although is_int takes it.
  if (j.is_number_integer()) return json_type_words(JsonType::Int);
  if (j.is_number()) return json_type_words(JsonType::Float);
  if (j.is_string()) return json_type_words(JsonType::String);
  if (j.is_boolean()) return json_type_words(JsonType::Bool);
  if (j.is_array()) return json_type_words(JsonType::Array);
  if (j.is_object()) return json_type_words(JsonType::Object);
  return json_type_words(JsonType::Null);
}
std::string dump(const json& j) { return j.dump(); }
bool is_null(const json& j) { return j.is_null(); }
void set_bool(json& out, bool b) { out = b; }
void set_int(json& out, long long v) { out = v; }
// JSON has no notation for infinity or NaN.
void set_float(json& out, float v) { out = std::isfinite(v) ? json(double(v)) : json(nullptr); }
void set_string(json& out, const std::string& s) { out = s; }
void set_array(json& out) { out = json::array(); }
void set_null(json& out) { out = nullptr; }
// The reference is good until the next append, which may move the list's entries.
json& push_null(json& arr) { return arr.emplace_back(nullptr); }
}  // namespace jv

namespace {
// Reads between `min` and `max` numbers into `out`, which must have room for `max`. Slots past the
// end of the list keep what the caller put there, which is how defaults for z and alpha work. A
// failure can leave `out` partly filled, so callers pass a local array.
bool load_floats(const json& j, float* out, size_t min, size_t max, const char* what, LoadCtx& ctx) {
  if (!j.is_array() || j.size() < min || j.size() > max) {
    ctx.error(std::string("expected ") + what + ", got " + jv::type_name(j) +
              (j.is_array() ? " of " + std::to_string(j.size()) : ""));
    return false;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      ctx.error(std::string("expected ") + what + "; entry " + std::to_string(i) + " is " + jv::type_name(j[i]));
      return false;
    }
    std::string base = ctx.sub;
    ctx.sub += "/" + std::to_string(i);
    const bool ok = jv::get_float(j[i], out[i], ctx);
    // Restored before the result is looked at, so a failed entry does not leave its index in the
    // pointer.
    ctx.sub = base;
    if (!ok) return false;
  }
  return true;
}
}  // namespace

bool load_vec3(const json& j, Vec3& out, LoadCtx& ctx) {
  // The zeros fill in for a missing z: [3, 4] loads as (3, 4, 0).
  float v[3] = {0, 0, 0};
  if (!load_floats(j, v, 2, 3, "a list of 2 or 3 numbers", ctx)) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

bool load_color(const json& j, Color& out, LoadCtx& ctx) {
  if (j.is_string()) {  // "#rrggbb" or "#rrggbbaa"
    const std::string& s = j.get_ref<const std::string&>();
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float ch[4] = {1, 1, 1, 1};
      bool ok = true;
      // Takes the two digits after position i as channel i / 2. For "#ff8000": i = 0 gives 255 /
      // 255 = 1, i = 2 gives 128 / 255, about 0.502, and i = 4 gives 0; i = 6 ends the loop, and
      // alpha keeps its 1.
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int a = hex(s[i + 1]), b = hex(s[i + 2]);
        if (a < 0 || b < 0) ok = false;
        else ch[i / 2] = float(a * 16 + b) / 255.0f;
      }
      if (ok) {
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
      }
    }
    ctx.error("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a], got " + quoted_value(s));
    return false;
  }
  // Alpha is 1 when the list has three numbers. Entries are stored as written, not limited to 0 to
  // 1.
  float v[4] = {1, 1, 1, 1};
  if (!load_floats(j, v, 3, 4, "a colour [r, g, b] or [r, g, b, a]", ctx)) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

bool load_layer(const json& j, int& out, LoadCtx& ctx) {
  // Too large numbers are let in as well, so that they get the range error and not the one about
  // the type.
  if (jv::is_int(j) || jv::is_large_whole(j)) {  // layers are the bits of a 32-bit mask
    long long n = 0;
    if (!jv::get_int_in(j, 0, 31, n, ctx)) return false;
    out = int(n);
    return true;
  }
  if (j.is_string()) {
    int n = ctx.layer_named(j.get_ref<const std::string&>());
    if (n < 0) return ctx.error("no layer is named " + quoted_value(j.get_ref<const std::string&>()) + " in app.json"), false;
    out = n;
    return true;
  }
  return ctx.error("expected a layer number (0 to 31) or a layer name, got " + jv::type_name(j)), false;
}

// Each entry sets one bit, so [0, 3] gives 1 + 8 = 9, a repeated layer changes nothing and an
// empty list gives a mask of no layers. A bad entry does not end the loop, so the others are still
// checked, but `out` then stays as it was.
bool load_layer_mask(const json& j, LayerMask& out, LoadCtx& ctx) {
  if (!j.is_array())
    return ctx.error("expected a list of layer numbers (0 to 31) or layer names, got " + jv::type_name(j)), false;
  LayerMask m;
  bool ok = true;
  const std::string base = ctx.sub;
  for (size_t i = 0; i < j.size(); ++i) {
    ctx.sub = base + "/" + std::to_string(i);
    int n = 0;
    if (load_layer(j[i], n, ctx)) m.bits |= 1u << n;
    else ok = false;
  }
  ctx.sub = base;
  if (ok) out = m;
  return ok;
}

// Writes numbers in rising order, also for layers that the scene gave by name: bits 9 become [0,
// 3].
void save_layer_mask(LayerMask m, json& out) {
  out = json::array();
  for (int n = 0; n < 32; ++n)
    if (m.has(n)) out.push_back(n);
}

void save_vec3(Vec3 v, json& out) { out = json::array({v.x, v.y, v.z}); }
void save_color(Color c, json& out) { out = json::array({c.r, c.g, c.b, c.a}); }

// The value must be a string or null, as get throws on other types. Null is returned both for a
// JSON null and for an id that does not resolve; the ObjRef traits tell them apart by looking at
// the JSON again.
Object* load_object_ref(const json& j, LoadCtx& ctx) {
  if (j.is_null()) return nullptr;
  return ctx.resolve(j.get<std::string>());
}

// `o` must not be null. A null `type` counts as not found and is reported as "no such component".
Component* find_component_of(Object* o, const TypeInfo* type, const char*, LoadCtx& ctx) {
  if (type)
    if (Component* c = o->get(type)) return c;
  ctx.error("object " + quoted_value(o->path()) + " has no " + (type ? type->name : std::string("such")) +
            " component");
  return nullptr;
}

// prev_ takes the old current_ before the body replaces it, so these objects nest: an inner one
// hides the outer until it is destroyed. They must end in reverse order of creation, as scoped
// locals do. current_ is a plain static, shared by all threads.
SavingRefs::SavingRefs(std::function<json(const Object*)> name) : name_(std::move(name)), prev_(current_) {
  current_ = this;
}
SavingRefs::~SavingRefs() { current_ = prev_; }
json SavingRefs::name(const Object* o) const { return name_(o); }

void save_object_ref(const ObjRef& r, json& out) {
  Object* o = r.get();
  // The naming function is also asked about a null object, so it must handle one.
  if (const SavingRefs* s = SavingRefs::current()) out = s->name(o);
  else out = o ? json(o->path()) : json(nullptr);
}

// Each step needs the one before: the target object, the component type, that component on the
// object, the operation of the type, and last the argument the operation takes. `out` is filled
// only at the end, so a failed load leaves the old binding whole.
bool load_binding(const json& j, Binding& out, LoadCtx& ctx) {
  if (!j.is_object()) return ctx.error("expected a binding {\"target\", \"component\", \"op\", \"arg\"}"), false;
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "target" && it.key() != "component" && it.key() != "op" && it.key() != "arg")
      return ctx.error("unknown key " + quoted_value(it.key()) + " in a binding" +
                       did_you_mean(it.key(), {"target", "component", "op", "arg"})), false;
  auto t = j.find("target"), c = j.find("component"), o = j.find("op");
  if (t == j.end() || !t->is_string() || c == j.end() || !c->is_string() || o == j.end() || !o->is_string())
    return ctx.error("a binding needs \"target\", \"component\" and \"op\" strings"), false;
  Object* obj = ctx.resolve(t->get<std::string>());
  if (!obj) return false;
  const TypeInfo* type = registry().find(c->get<std::string>());
  if (!type) return ctx.error(unknown_component(c->get<std::string>())), false;
  Component* comp = find_component_of(obj, type, nullptr, ctx);
  if (!comp) return false;
  const OpInfo* op = type->op(o->get<std::string>());
  if (!op) return ctx.error(unknown_operation(*type, o->get<std::string>())), false;
  Arg arg;
  auto a = j.find("arg");
  bool has = a != j.end();
  auto bad = [&] {
    ctx.error("operation " + op->name + " takes " + (op->arg == ArgKind::None ? "no argument" : std::string("a ") + arg_kind_name(op->arg)));
    return false;
  };
  // The argument is stored as exactly the type the operation declares. The call made by make_op
  // looks for that type in the variant and passes a default value if it finds another, so 3 for a
  // float operation must be stored as 3.0f, not as an int.
  switch (op->arg) {
    case ArgKind::None:
      // Even `"arg": null` is refused here, since the key is present.
      if (has) return bad();
      break;
    case ArgKind::Bool:
      if (!has || !a->is_boolean()) return bad();
      arg = a->get<bool>();
      break;
    case ArgKind::Int: {
      if (!has || !jv::is_int(*a)) return bad();
      long long x;
      if (!jv::get_int_in(*a, INT32_MIN, INT32_MAX, x, ctx)) return false;
      arg = static_cast<int>(x);
      break;
    }
    case ArgKind::Float: {
      if (!has || !a->is_number()) return bad();
      float f;
      if (!jv::get_float(*a, f, ctx)) return false;
      arg = f;
      break;
    }
    case ArgKind::String:
      if (!has || !a->is_string()) return bad();
      arg = a->get<std::string>();
      break;
    case ArgKind::Vec3: {
      Vec3 v;
      if (!has || !load_vec3(*a, v, ctx)) return bad();
      arg = v;
      break;
    }
  }
  out.target = ObjRef(obj);
  out.component = comp;
  out.op = op;
  out.arg = std::move(arg);
  // save_binding writes this name and so never has to follow the component pointer.
  out.component_type = type->name;
  return true;
}

void save_binding(const Binding& b, json& j) {
  j = json::object();
  save_object_ref(b.target, j["target"]);
  j["component"] = b.component_type;
  j["op"] = b.op ? b.op->name : "";
  std::visit(
      [&j](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        // Without an argument no key is written, because load_binding refuses one for an operation
        // that takes none.
        if constexpr (std::is_same_v<A, Vec3>) save_vec3(a, j["arg"]);
        else if constexpr (!std::is_same_v<A, std::monostate>) j["arg"] = a;
      },
      b.arg);
}

json FieldInfo::save(const Component& c) const {
  json out;
  save_to(c, out);
  return out;
}

// Copies everything first, then redirects the target if it lies in the copied tree; a target
// outside it stays shared with the source. The component is matched by position: the third one of
// the source object becomes the third one of its copy. The copy must therefore already have its
// components, in the same order, before bindings are copied.
void copy_binding(Binding& dst, const Binding& src, const CopyCtx& cc) {
  dst = src;
  Object* so = src.target.get();
  if (!so || !src.component) return;
  Object* to = cc.remap(so);
  if (to == so) return;
  const auto& sc = so->components();
  for (size_t i = 0; i < sc.size(); ++i)
    if (sc[i].get() == src.component) {
      dst.target = ObjRef(to);
      dst.component = to->components()[i].get();
      return;
    }
}

void Binding::invoke() const {
  // The target is tested first because `component` is valid only while the target is. An unset
  // binding, or one whose target is gone, does nothing.
  if (target.get() && component && op) op->call(*component, arg);
}

}  // namespace taman
