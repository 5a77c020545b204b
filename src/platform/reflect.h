#pragma once
// The one declaration of a component type: its editor-set fields, private
// state, public operations and messages. The scene loader, the copier,
// bindings, the schema and the checker all read it.
#include <functional>
#include <memory>
#include <stdexcept>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "handle.h"
#include "hooks.h"
#include "escape.h"
#include "math.h"
#include "suggest.h"

namespace taman {

using json = nlohmann::json;
class Component;
struct TypeInfo;
struct RecordInfo;

enum class Kind { Bool, Int, Float, String, Vec3, Color, Enum, Object, Component, Binding, LayerMask, Array, Record };
const char* kind_name(Kind k);

// What a string field (or a list of them, or an operation's string argument)
// names. The loader checks a scene name against app.json; `taman check` checks
// that a named file exists under its folder and decodes.
enum class TextKind : uint8_t { Plain, Image, Sound, Video, Scene };
// The folder of the app a file kind lives in ("images", "sounds", "videos"), or null.
const char* text_kind_folder(TextKind k);
// A word for the schema and the docs: "picture file", "sound file", "video file", "scene name", "text".
const char* text_kind_name(TextKind k);

// The argument of an operation or message.
enum class ArgKind { None, Bool, Int, Float, String, Vec3 };
using Arg = std::variant<std::monostate, bool, int, float, std::string, Vec3>;
const char* arg_kind_name(ArgKind k);

// Reports problems while reading field values; the loader adds the file,
// pointer, object path, component and field to each message.
class LoadCtx {
 public:
  virtual ~LoadCtx() = default;
  virtual void error(const std::string& what) = 0;
  virtual Object* resolve(const std::string& id) = 0;
  // The number (0..31) of a layer named in the app, or -1.
  virtual int layer_named(const std::string& /*name*/) { return -1; }
  // The pointer of the value being read, relative to the field.
  std::string sub;
};

// Maps objects of a copied tree to their copies.
struct CopyCtx {
  std::unordered_map<const Object*, Object*> map;
  Object* remap(Object* o) const {
    auto it = map.find(o);
    return it == map.end() ? o : it->second;
  }
};

// A bound call: a UI or animation event calls an operation of a component.
struct Binding {
  ObjRef target;
  Component* component = nullptr;  // valid while target is
  const struct OpInfo* op = nullptr;
  Arg arg;
  std::string component_type;  // as written, for copying and inspection
  void invoke() const;
};

// Which layers a ray cast sees: bit n for layer n (0..31). In a scene file, a
// list of layer numbers or of names the app gives its layers.
struct LayerMask {
  uint32_t bits = 0;
  bool has(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer & 1u); }
  friend bool operator==(LayerMask a, LayerMask b) { return a.bits == b.bits; }
};

// Non-template helpers so that field traits need only json_fwd.
namespace jv {
bool is_bool(const json&);
bool is_int(const json&);
bool is_large_whole(const json&);  // whole, but beyond what is_int takes (2^64 and more)
bool is_number(const json&);
bool is_string(const json&);
bool is_array(const json&);
bool is_object(const json&);
bool get_bool(const json&);
// A whole number; one beyond the range of long long reads as its nearest end.
long long get_int(const json&);
// Reads a whole number in [lo, hi]; otherwise reports, with the range, and is false.
bool get_int_in(const json&, long long lo, long long hi, long long& out, LoadCtx& ctx);
double get_number(const json&);
// Reads a number that a float holds (beyond ±3.4e38 it does not); else reports.
bool get_float(const json&, float& out, LoadCtx& ctx);
const std::string& get_string(const json&);
size_t size(const json&);
const json& at(const json&, size_t);
std::string type_name(const json&);
std::string dump(const json&);
bool is_null(const json&);
// Setters that replace `out` (a float that is not finite is saved as null).
void set_bool(json& out, bool);
void set_int(json& out, long long);
void set_float(json& out, float);
void set_string(json& out, const std::string&);
void set_array(json& out);
void set_null(json& out);
// Appends a null to the list and returns it, to be set in place.
json& push_null(json& arr);
}  // namespace jv

bool load_vec3(const json& j, Vec3& out, LoadCtx& ctx);
bool load_color(const json& j, Color& out, LoadCtx& ctx);
void save_vec3(Vec3 v, json& out);
void save_color(Color c, json& out);
Object* load_object_ref(const json& j, LoadCtx& ctx);
// Finds the component of the given type on the object; reports a problem if absent.
Component* find_component_of(Object* o, const TypeInfo* type, const char* type_name, LoadCtx& ctx);
// A reference as a value: the referred object's path (for inspection), or,
// while a SavingRefs is alive, what it names the object (a saved scene: its id).
void save_object_ref(const ObjRef& r, json& out);
class SavingRefs {
 public:
  explicit SavingRefs(std::function<json(const Object*)> name);
  ~SavingRefs();
  SavingRefs(const SavingRefs&) = delete;
  SavingRefs& operator=(const SavingRefs&) = delete;
  static const SavingRefs* current() { return current_; }
  json name(const Object* o) const;

 private:
  std::function<json(const Object*)> name_;
  const SavingRefs* prev_;
  static inline const SavingRefs* current_ = nullptr;
};
bool load_binding(const json& j, Binding& out, LoadCtx& ctx);
void save_binding(const Binding& b, json& out);
// One layer: a number 0..31 or a name from the app's layers.
bool load_layer(const json& j, int& out, LoadCtx& ctx);
bool load_layer_mask(const json& j, LayerMask& out, LoadCtx& ctx);
void save_layer_mask(LayerMask m, json& out);
void copy_binding(Binding& dst, const Binding& src, const CopyCtx& cc);

// An enumeration usable as a field declares
//   std::span<const EnumName> enum_names(MyEnum);
// in its own namespace.
struct EnumName {
  const char* name;
  int value;
};

template <class T>
struct TypeTag {
  static inline const TypeInfo* info = nullptr;
};

// The component of type C on the object: by its registered type, or, for an
// interface type that is not registered itself, the first component that is one.
template <class C>
Component* find_component_as(Object* o, LoadCtx& ctx);

// Field traits: one specialisation per supported type. Any other type has no
// specialisation and fails to compile.
template <class T, class = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
  static constexpr Kind kind = Kind::Bool;
  static bool load(const json& j, bool& v, LoadCtx& c) {
    if (!jv::is_bool(j)) return c.error("expected true or false, got " + jv::type_name(j)), false;
    v = jv::get_bool(j);
    return true;
  }
  static void save(const bool& v, json& out) { jv::set_bool(out, v); }
  static void copy(bool& d, const bool& s, const CopyCtx&) { d = s; }
};
template <>
struct FieldTraits<int> {
  static constexpr Kind kind = Kind::Int;
  static bool load(const json& j, int& v, LoadCtx& c) {
    long long x;
    if (!jv::get_int_in(j, INT32_MIN, INT32_MAX, x, c)) return false;
    v = static_cast<int>(x);
    return true;
  }
  static void save(const int& v, json& out) { jv::set_int(out, v); }
  static void copy(int& d, const int& s, const CopyCtx&) { d = s; }
};
template <>
struct FieldTraits<float> {
  static constexpr Kind kind = Kind::Float;
  static bool load(const json& j, float& v, LoadCtx& c) {
    if (!jv::is_number(j)) return c.error("expected a number, got " + jv::type_name(j)), false;
    return jv::get_float(j, v, c);
  }
  static void save(const float& v, json& out) { jv::set_float(out, v); }
  static void copy(float& d, const float& s, const CopyCtx&) { d = s; }
};
template <>
struct FieldTraits<std::string> {
  static constexpr Kind kind = Kind::String;
  static bool load(const json& j, std::string& v, LoadCtx& c) {
    if (!jv::is_string(j)) return c.error("expected a string, got " + jv::type_name(j)), false;
    v = jv::get_string(j);
    return true;
  }
  static void save(const std::string& v, json& out) { jv::set_string(out, v); }
  static void copy(std::string& d, const std::string& s, const CopyCtx&) { d = s; }
};
template <>
struct FieldTraits<Vec3> {
  static constexpr Kind kind = Kind::Vec3;
  static bool load(const json& j, Vec3& v, LoadCtx& c) { return load_vec3(j, v, c); }
  static void save(const Vec3& v, json& out) { save_vec3(v, out); }
  static void copy(Vec3& d, const Vec3& s, const CopyCtx&) { d = s; }
};
template <>
struct FieldTraits<Color> {
  static constexpr Kind kind = Kind::Color;
  static bool load(const json& j, Color& v, LoadCtx& c) { return load_color(j, v, c); }
  static void save(const Color& v, json& out) { save_color(v, out); }
  static void copy(Color& d, const Color& s, const CopyCtx&) { d = s; }
};
template <>
struct FieldTraits<ObjRef> {
  static constexpr Kind kind = Kind::Object;
  static bool load(const json& j, ObjRef& v, LoadCtx& c) {
    if (!jv::is_string(j) && !jv::is_null(j)) return c.error("expected an object id, got " + jv::type_name(j)), false;
    Object* o = load_object_ref(j, c);
    if (!o && jv::is_string(j)) return false;
    v = ObjRef(o);
    return true;
  }
  static void save(const ObjRef& v, json& out) { save_object_ref(v, out); }
  static void copy(ObjRef& d, const ObjRef& s, const CopyCtx& cc) { d = ObjRef(cc.remap(s.get())); }
  static bool empty(const ObjRef& v) { return !v; }
};
template <>
struct FieldTraits<Binding> {
  static constexpr Kind kind = Kind::Binding;
  static bool load(const json& j, Binding& v, LoadCtx& c) { return load_binding(j, v, c); }
  static void save(const Binding& v, json& out) { save_binding(v, out); }
  static void copy(Binding& d, const Binding& s, const CopyCtx& cc) { copy_binding(d, s, cc); }
};

template <>
struct FieldTraits<LayerMask> {
  static constexpr Kind kind = Kind::LayerMask;
  static bool load(const json& j, LayerMask& v, LoadCtx& c) { return load_layer_mask(j, v, c); }
  static void save(const LayerMask& v, json& out) { save_layer_mask(v, out); }
  static void copy(LayerMask& d, const LayerMask& s, const CopyCtx&) { d = s; }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr Kind kind = Kind::Enum;
  static bool load(const json& j, E& v, LoadCtx& c) {
    if (jv::is_string(j)) {
      for (const auto& n : enum_names(E{}))
        if (jv::get_string(j) == n.name) return v = static_cast<E>(n.value), true;
      std::string names;
      std::vector<std::string_view> known;
      for (const auto& n : enum_names(E{})) names += std::string(names.empty() ? "" : ", ") + n.name, known.push_back(n.name);
      return c.error("unknown name " + quoted_value(jv::get_string(j)) + did_you_mean(jv::get_string(j), known) +
                     "; expected one of " + names), false;
    }
    if (jv::is_int(j)) {  // a stored value with no name (an unset field) is kept as it is
      long long x;
      if (!jv::get_int_in(j, INT32_MIN, INT32_MAX, x, c)) return false;
      v = static_cast<E>(x);
      return true;
    }
    return c.error("expected a name, got " + jv::type_name(j)), false;
  }
  static void save(const E& v, json& out) {
    for (const auto& n : enum_names(E{}))
      if (static_cast<int>(v) == n.value) return jv::set_string(out, n.name);
    jv::set_int(out, static_cast<int>(v));
  }
  static void copy(E& d, const E& s, const CopyCtx&) { d = s; }
  static std::vector<EnumName> names() {
    auto s = enum_names(E{});
    return {s.begin(), s.end()};
  }
};

template <class C>
struct FieldTraits<CompRef<C>> {
  static constexpr Kind kind = Kind::Component;
  static bool load(const json& j, CompRef<C>& v, LoadCtx& c) {
    if (jv::is_null(j)) return v = {}, true;
    if (!jv::is_string(j)) return c.error("expected an object id, got " + jv::type_name(j)), false;
    Object* o = load_object_ref(j, c);
    if (!o) return false;
    Component* comp = find_component_as<C>(o, c);
    if (!comp) return false;
    v = CompRef<C>(static_cast<C*>(comp));
    return true;
  }
  static void save(const CompRef<C>& v, json& out) { save_object_ref(v.object(), out); }
  static void copy(CompRef<C>& d, const CompRef<C>& s, const CopyCtx& cc);
  static bool empty(const CompRef<C>& v) { return !v; }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static constexpr Kind kind = Kind::Array;
  static constexpr Kind elem = FieldTraits<T>::kind;
  static bool load(const json& j, std::vector<T>& v, LoadCtx& c) {
    if (!jv::is_array(j)) return c.error("expected a list, got " + jv::type_name(j)), false;
    std::vector<T> out(jv::size(j));
    bool ok = true;
    std::string base = c.sub;
    for (size_t i = 0; i < out.size(); ++i) {
      c.sub = base + "/" + std::to_string(i);
      T tmp{};
      ok = FieldTraits<T>::load(jv::at(j, i), tmp, c) && ok;
      out[i] = std::move(tmp);
    }
    c.sub = base;
    if (ok) v = std::move(out);
    return ok;
  }
  static void save(const std::vector<T>& v, json& out) {
    jv::set_array(out);
    for (const T& e : v) FieldTraits<T>::save(e, jv::push_null(out));
  }
  static void copy(std::vector<T>& d, const std::vector<T>& s, const CopyCtx& cc) {
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
      T tmp{};
      FieldTraits<T>::copy(tmp, s[i], cc);
      d[i] = std::move(tmp);
    }
  }
};

// The record description of a record field or of a list of records (record.h).
template <class F>
const RecordInfo* record_of() {
  if constexpr (requires { FieldTraits<F>::record(); }) return FieldTraits<F>::record();
  else if constexpr (FieldTraits<F>::kind == Kind::Array) return record_of<typename F::value_type>();
  else return nullptr;
}
// Whether a value may be left unset (std::optional, in records).
template <class F>
constexpr bool nullable_of() {
  if constexpr (requires { FieldTraits<F>::nullable; }) return FieldTraits<F>::nullable;
  else return false;
}

// What a component's field or a record's key is, as the loader, the schema
// and the docs read it; filled from its C++ type by `FieldMeta::fill`.
struct FieldMeta {
  std::string name;
  Kind kind = Kind::Bool;
  Kind elem = Kind::Bool;               // element kind of an Array
  const TypeInfo** ref_type = nullptr;  // component type of a Component field (or its elements)
  const RecordInfo* record = nullptr;   // the keys of a Record field (or its elements)
  bool nullable = false;                // null stands for unset (an optional record key)
  std::vector<EnumName> enum_names;
  bool required = false;  // a reference that must be set in the scene; a record key that must be written
  TextKind text_kind = TextKind::Plain;  // what a string (or its elements) names
  std::string desc;       // one line for scene designers: meaning and unit

  template <class F>
  void fill(const char* field_name, bool is_required, const char* description) {
    static_assert(requires { FieldTraits<F>::kind; },
                  "a field is a bool, int, float, std::string, Vec3, Color, enum, ObjRef, CompRef<T>, Binding, "
                  "LayerMask, a record or a std::vector of these");
    using Tr = FieldTraits<F>;
    name = field_name;
    kind = Tr::kind;
    required = is_required;
    desc = description;
    record = record_of<F>();
    nullable = nullable_of<F>();
    if constexpr (Tr::kind == Kind::Array) {
      elem = Tr::elem;
      using E = typename F::value_type;
      if constexpr (Tr::elem == Kind::Component) ref_type = &TypeTag<typename E::element_type>::info;
      if constexpr (Tr::elem == Kind::Enum) enum_names = FieldTraits<E>::names();
    }
    if constexpr (Tr::kind == Kind::Component) ref_type = &TypeTag<typename F::element_type>::info;
    if constexpr (Tr::kind == Kind::Enum) enum_names = Tr::names();
  }
};

struct FieldInfo : FieldMeta {
  bool editor = true;     // false: private state, never loaded or copied
  bool replaced = false;  // the scene's value is replaced at run time (the schema says readOnly)
  std::function<bool(Component&, const json&, LoadCtx&)> load;
  std::function<void(Component&, const Component&, const CopyCtx&)> copy;
  std::function<void(const Component&, json&)> save_to;
  std::function<bool(const Component&)> empty;  // for references
  // The field's value in the component, as saved.
  json save(const Component& c) const;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const Arg&)> call;
  TextKind arg_kind = TextKind::Plain;  // what a string argument names
};

class UiElement;
class Collider2D;
class HasText;

// How the renderers draw a type: the class drawn that way, or one derived
// from it. A drawn class names its look once (`static constexpr Look look`).
enum class Look : uint8_t { None, Sprite, Label, RichLabel, Input, RichInput, Button, Image, Slider, ScrollBar, ScrollView, Video };

// What the engine's systems may do with a type, worked out at registration
// from its class (caps.h): each is empty when the type is not one. They turn
// a component into the base the system works with, without a dynamic test.
struct Caps {
  HasText* (*text)(Component*) = nullptr;          // has a text that play scripts read and `set_text` sets
  bool typed = false;                              // takes typed text while its object has the UI focus
  UiElement* (*ui)(Component*) = nullptr;          // a UI element: a rectangle, UI events, UI picking
  Collider2D* (*collider2d)(Component*) = nullptr; // a 2D collider: pointer picking and overlaps
  Look look = Look::None;                          // drawn, and how
};

// A component that does nothing a player would see or hear while every one of
// `fields` keeps its default value; `taman check` then says `note`.
struct IdleNote {
  std::vector<std::string> fields;
  std::string note;
};

struct TypeInfo {
  std::string name;
  std::string doc;
  std::vector<IdleNote> idle_notes;
  std::function<std::unique_ptr<Component>()> make;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<OpInfo> messages;
  uint32_t hooks = 0;
  Caps caps;

  const FieldInfo* field(std::string_view n) const {
    for (const auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const OpInfo* op(std::string_view n) const {
    for (const auto& o : ops)
      if (o.name == n) return &o;
    return nullptr;
  }
  const OpInfo* message(std::string_view n) const {
    for (const auto& o : messages)
      if (o.name == n) return &o;
    return nullptr;
  }
};

template <class A>
constexpr ArgKind arg_kind_of() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
  else if constexpr (std::is_same_v<D, Vec3>) return ArgKind::Vec3;
  else static_assert(sizeof(A) == 0, "an operation takes at most one bool, int, float, string or 3-vector");
}

template <class T>
class Decl {
 public:
  explicit Decl(TypeInfo& t) : t_(t) {}

  // An editor-set field, with its default taken from T's default constructor,
  // and one line that tells a scene designer its meaning and unit. The member
  // may belong to a base class of T.
  template <class F, class B>
    requires std::is_base_of_v<B, T>
  Decl& field(const char* name, F B::*m, const char* desc = "") {
    return add(name, static_cast<F T::*>(m), true, false, desc);
  }
  // A string field (or list of strings) that names a file of the app or a scene.
  template <class F, class B>
    requires std::is_base_of_v<B, T>
  Decl& field(const char* name, F B::*m, TextKind k, const char* desc) {
    static_assert(std::is_same_v<F, std::string> || std::is_same_v<F, std::vector<std::string>>,
                  "only strings and lists of strings name files or scenes");
    add(name, static_cast<F T::*>(m), true, false, desc);
    t_.fields.back().text_kind = k;
    return *this;
  }
  // A reference that the scene must set.
  template <class F, class B>
    requires std::is_base_of_v<B, T>
  Decl& required(const char* name, F B::*m, const char* desc = "") {
    static_assert(FieldTraits<F>::kind == Kind::Object || FieldTraits<F>::kind == Kind::Component ||
                      FieldTraits<F>::kind == Kind::Array,
                  "only references can be required");
    return add(name, static_cast<F T::*>(m), true, true, desc);
  }
  // Private state: starts fresh in every instance and every copy.
  template <class F, class B>
    requires std::is_base_of_v<B, T>
  Decl& state(const char* name, F B::*m) {
    return add(name, static_cast<F T::*>(m), false, false, "");
  }

  // Operations and messages; the function may belong to a base class of T.
  template <class B>
    requires std::is_base_of_v<B, T>
  Decl& op(const char* name, void (B::*fn)()) {
    t_.ops.push_back({name, ArgKind::None, [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class A, class B>
    requires std::is_base_of_v<B, T>
  Decl& op(const char* name, void (B::*fn)(A)) {
    t_.ops.push_back(make_op<A>(name, fn));
    return *this;
  }
  // An operation whose string argument names a file of the app or a scene.
  template <class B>
    requires std::is_base_of_v<B, T>
  Decl& op(const char* name, void (B::*fn)(std::string), TextKind k) {
    t_.ops.push_back(make_op<std::string>(name, fn));
    t_.ops.back().arg_kind = k;
    return *this;
  }
  template <class A, class B>
    requires std::is_base_of_v<B, T>
  Decl& message(const char* name, void (B::*fn)(A)) {
    t_.messages.push_back(make_op<A>(name, fn));
    return *this;
  }
  Decl& doc(const char* d) {
    t_.doc = d;
    return *this;
  }
  // Embeds a group of fields declared once: G is a base of T that declares
  // its members in `template <class T> static void declare_group(Decl<T>&, ...)`.
  template <class G, class... A>
    requires std::is_base_of_v<G, T>
  Decl& group(A&&... a) {
    G::declare_group(*this, std::forward<A>(a)...);
    return *this;
  }
  // A note for `taman check` when every one of `fields` (declared already)
  // keeps its default: "plays nothing: no clip is set".
  Decl& idle_unless(std::initializer_list<const char*> fields, const char* note) {
    IdleNote n{{}, note};
    for (const char* name : fields) {
      const FieldInfo* f = t_.field(name);
      if (!f || !f->editor) throw std::logic_error(t_.name + "'s note names \"" + name + "\", which is not a field of it");
      n.fields.emplace_back(name);
    }
    t_.idle_notes.push_back(std::move(n));
    return *this;
  }
  // The field just declared takes its value at run time: what a scene sets
  // is replaced (the schema marks it readOnly, so editors do not offer it first).
  Decl& replaced() {
    if (t_.fields.empty()) throw std::logic_error(t_.name + " marks a field replaced before declaring one");
    t_.fields.back().replaced = true;
    return *this;
  }
  // Replaces the description of a field declared already (one from a group,
  // where this type gives the field a narrower meaning).
  Decl& describe(const char* name, const char* desc) {
    for (auto& f : t_.fields)
      if (f.name == name) return f.desc = desc, *this;
    throw std::logic_error(t_.name + " describes \"" + name + "\", which it does not declare");
  }

 private:
  template <class A, class B>
  static OpInfo make_op(const char* name, void (B::*fn)(A)) {
    using D = std::remove_cvref_t<A>;
    return {name, arg_kind_of<A>(), [fn](Component& c, const Arg& a) {
              const D* v = std::get_if<D>(&a);
              (static_cast<T&>(c).*fn)(v ? *v : D{});
            }};
  }

  template <class F>
  Decl& add(const char* name, F T::*m, bool editor, bool required, const char* desc) {
    using Tr = FieldTraits<F>;
    FieldInfo f;
    f.template fill<F>(name, required, desc);
    f.editor = editor;
    f.load = [m](Component& c, const json& j, LoadCtx& ctx) { return Tr::load(j, static_cast<T&>(c).*m, ctx); };
    f.copy = [m](Component& d, const Component& s, const CopyCtx& cc) {
      Tr::copy(static_cast<T&>(d).*m, static_cast<const T&>(s).*m, cc);
    };
    f.save_to = [m](const Component& c, json& out) { Tr::save(static_cast<const T&>(c).*m, out); };
    if constexpr (Tr::kind == Kind::Object || Tr::kind == Kind::Component) {
      f.empty = [m](const Component& c) { return Tr::empty(static_cast<const T&>(c).*m); };
    } else if constexpr (Tr::kind == Kind::Array) {
      using E = typename F::value_type;
      if constexpr (FieldTraits<E>::kind == Kind::Object || FieldTraits<E>::kind == Kind::Component)
        f.empty = [m](const Component& c) {
          for (const auto& e : static_cast<const T&>(c).*m)
            if (!e) return true;
          return false;
        };
    }
    t_.fields.push_back(std::move(f));
    return *this;
  }

  TypeInfo& t_;
};

}  // namespace taman
