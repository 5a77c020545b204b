// Saving objects as scene-file JSON: the inverse of the loader. Object keys
// come from object_keys(), component fields from their declarations; a value
// equal to what a new object or component has is left out, as a designer
// would leave it out.
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "component.h"
#include "object_keys.h"
#include "scene_file.h"

namespace taman {

namespace {

class Saver {
 public:
  explicit Saver(const std::vector<Object*>& roots) : roots_(roots) {
    for (Object* r : roots) collect(r);
    // The ids objects had in their file, the first holder of each keeping it.
    for (const Object* o : order_)
      if (!o->id().empty() && used_.insert(o->id()).second) ids_[o] = o->id();
  }

  std::string text() {
    json objects = json::array();
    {
      SavingRefs scope([this](const Object* o) { return ref(o); });
      for (Object* r : roots_) objects.push_back(save(*r));
    }
    for (size_t i = 0; i < roots_.size(); ++i) add_ids(*roots_[i], objects[i]);
    return json{{"objects", std::move(objects)}}.dump(2) + "\n";
  }

  // One object's entry without its children and its id.
  json entry(const Object& o) {
    SavingRefs scope([this](const Object* r) { return ref(r); });
    return save(o, false);
  }

 private:
  void collect(const Object* o) {
    in_.insert(o);
    order_.push_back(o);
    for (const Object* k : o->children()) collect(k);
  }

  // A reference: the object's id; a referenced object without one gets one
  // made from its name. An object outside the saved trees cannot be named.
  json ref(const Object* o) {
    if (!o || !in_.count(o)) return nullptr;
    auto it = ids_.find(o);
    if (it != ids_.end()) return it->second;
    std::string base = o->name().empty() ? "object" : o->name(), id = base;
    for (int n = 2; !used_.insert(id).second; ++n) id = base + "~" + std::to_string(n);
    ids_[o] = id;
    return id;
  }

  const Component& fresh(const TypeInfo& t) {
    auto& c = fresh_[&t];
    if (!c) c = t.make();
    return *c;
  }

  json save(const Object& o, bool children = true) {
    json e = json::object();
    for (const ObjectKey& k : object_keys())
      if (k.save) k.save(o, e);
    if (!o.components().empty()) {
      json comps = json::array();
      for (const auto& c : o.components()) {
        const TypeInfo& t = c->type();
        json ce = {{kComponentTypeKey, t.name}};
        if (!c->enabled()) ce[kComponentEnabledKey] = false;
        const Component& d = fresh(t);
        for (const FieldInfo& f : t.fields) {
          if (!f.editor) continue;
          json v = f.save(*c);
          if (v != f.save(d)) ce[f.name] = std::move(v);
        }
        comps.push_back(std::move(ce));
      }
      e["components"] = std::move(comps);
    }
    if (children && o.child_count()) {
      json kids = json::array();
      for (const Object* k : o.children()) kids.push_back(save(*k));
      e["children"] = std::move(kids);
    }
    return e;
  }

  // Ids are written last: an object may be referenced after it was written.
  void add_ids(const Object& o, json& e) {
    if (auto it = ids_.find(&o); it != ids_.end()) e["id"] = it->second;
    for (size_t i = 0; i < o.child_count(); ++i) add_ids(*o.child(i), e["children"][i]);
  }

  const std::vector<Object*>& roots_;
  std::vector<const Object*> order_;
  std::unordered_set<const Object*> in_;
  std::unordered_map<const Object*, std::string> ids_;
  std::unordered_set<std::string> used_;
  std::unordered_map<const TypeInfo*, std::unique_ptr<Component>> fresh_;
};

}  // namespace

std::string save_scene_text(const std::vector<Object*>& roots) { return Saver(roots).text(); }

json save_object_entry(const std::vector<Object*>& roots, const Object& o) { return Saver(roots).entry(o); }

}  // namespace taman
