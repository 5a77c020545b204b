#pragma once
// Records: plain structs used as field values, such as an animator's states
// and their keyframes. A record type lists its keys once, in
//   static void record(RecordDecl<R>& d);  // d.doc(name, line), then its keys
// and is loaded (with located errors), saved, copied (references remapped)
// and described in the schema from that one list. std::optional members are
// keys that may be left out: unset, they are saved as nothing.
#include <optional>

#include "reflect.h"

namespace taman {

struct RecordField : FieldMeta {
  std::function<bool(void*, const json&, LoadCtx&)> load;
  std::function<void(const void*, json&)> save_to;  // null for an unset optional key
  std::function<void(void*, const void*, const CopyCtx&)> copy;
};

struct RecordInfo {
  std::string name;  // names the record's definition in the schema
  std::string doc;
  std::vector<RecordField> fields;
  const RecordField* field(std::string_view n) const {
    for (const auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
};

template <class R>
class RecordDecl {
 public:
  explicit RecordDecl(RecordInfo& r) : r_(r) {}
  template <class F>
  RecordDecl& field(const char* name, F R::*m, const char* desc) {
    return add(name, m, false, desc);
  }
  // A string key that names a file of the app or a scene.
  template <class F>
  RecordDecl& field(const char* name, F R::*m, TextKind k, const char* desc) {
    static_assert(std::is_same_v<F, std::string> || std::is_same_v<F, std::optional<std::string>> ||
                      std::is_same_v<F, std::vector<std::string>>,
                  "only strings and lists of strings name files or scenes");
    add(name, m, false, desc);
    r_.fields.back().text_kind = k;
    return *this;
  }
  // A key that must be written.
  template <class F>
  RecordDecl& required(const char* name, F R::*m, const char* desc) {
    return add(name, m, true, desc);
  }
  // The record's name (its schema definition is record_NAME) and one line about it.
  RecordDecl& doc(const char* name, const char* d) {
    r_.name = name;
    r_.doc = d;
    return *this;
  }

 private:
  template <class F>
  RecordDecl& add(const char* name, F R::*m, bool required, const char* desc) {
    using Tr = FieldTraits<F>;
    RecordField f;
    f.template fill<F>(name, required, desc);
    f.load = [m](void* r, const json& j, LoadCtx& ctx) { return Tr::load(j, static_cast<R*>(r)->*m, ctx); };
    f.save_to = [m](const void* r, json& out) { Tr::save(static_cast<const R*>(r)->*m, out); };
    f.copy = [m](void* d, const void* s, const CopyCtx& cc) {
      Tr::copy(static_cast<R*>(d)->*m, static_cast<const R*>(s)->*m, cc);
    };
    r_.fields.push_back(std::move(f));
    return *this;
  }
  RecordInfo& r_;
};

template <class R>
concept RecordType = requires(RecordDecl<R>& d) { R::record(d); };

// Non-template halves of the record traits (record.cpp). `fresh` is a
// default record the values are read into; the caller keeps it only on success.
bool load_record(const RecordInfo& ri, void* fresh, const json& j, LoadCtx& ctx);
void save_record(const RecordInfo& ri, const void* r, json& out);

template <RecordType R>
struct FieldTraits<R, void> {
  static constexpr Kind kind = Kind::Record;
  static const RecordInfo* record() {
    static const RecordInfo info = [] {
      RecordInfo ri;
      RecordDecl<R> d(ri);
      R::record(d);
      return ri;
    }();
    return &info;
  }
  static bool load(const json& j, R& v, LoadCtx& c) {
    R tmp{};
    if (!load_record(*record(), &tmp, j, c)) return false;
    v = std::move(tmp);
    return true;
  }
  static void save(const R& v, json& out) { save_record(*record(), &v, out); }
  static void copy(R& d, const R& s, const CopyCtx& cc) {
    for (const RecordField& f : record()->fields) f.copy(&d, &s, cc);
  }
};

template <class T>
struct FieldTraits<std::optional<T>, void> {
  static constexpr Kind kind = FieldTraits<T>::kind;
  static constexpr bool nullable = true;
  static const RecordInfo* record() { return record_of<T>(); }
  static bool load(const json& j, std::optional<T>& v, LoadCtx& c) {
    if (jv::is_null(j)) return v.reset(), true;
    T tmp{};
    if (!FieldTraits<T>::load(j, tmp, c)) return false;
    v = std::move(tmp);
    return true;
  }
  static void save(const std::optional<T>& v, json& out) {
    if (v) FieldTraits<T>::save(*v, out);
    else jv::set_null(out);
  }
  static void copy(std::optional<T>& d, const std::optional<T>& s, const CopyCtx& cc) {
    if (!s) return d.reset();
    T tmp{};
    FieldTraits<T>::copy(tmp, *s, cc);
    d = std::move(tmp);
  }
};

}  // namespace taman
