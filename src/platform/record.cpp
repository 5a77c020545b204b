/*
 * Reads and writes a record's fields by walking its declared list, without knowing the C++ struct:
 * the FieldTraits templates for records pass a void pointer and the RecordInfo. Loading takes two
 * passes, first the keys present in the JSON, then the required keys that are absent.
 */
#include "record.h"

#include <nlohmann/json.hpp>

#include "escape.h"

namespace taman {

namespace {
std::string key_list(const RecordInfo& ri) {
  std::string out;
  for (const auto& f : ri.fields) out += (out.empty() ? "\"" : ", \"") + f.name + "\"";
  return out;
}
}  // namespace

bool load_record(const RecordInfo& ri, void* fresh, const json& j, LoadCtx& ctx) {
  if (!j.is_object()) {
    ctx.error("expected an object with the keys " + key_list(ri) + ", got " + jv::type_name(j));
    return false;
  }
  const std::string base = ctx.sub;
  bool ok = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "comment" || k == "$comment") continue;
    ctx.sub = base + "/" + pointer_token(k);
    const RecordField* f = ri.field(k);
    if (!f) {
      ctx.error("unknown key " + quoted_value(k) + "; expected one of " + key_list(ri));
      ok = false;
      continue;
    }
    // The load stands before `&& ok` so that it still runs, and reports, after an earlier key
    // failed.
    ok = f->load(fresh, *it, ctx) && ok;
  }
  // Back at the record itself, so a missing key is not reported under the last key read.
  ctx.sub = base;
  for (const RecordField& f : ri.fields)
    if (f.required && !j.contains(f.name)) {
      ctx.error("the key \"" + f.name + "\" is missing");
      ok = false;
    }
  return ok;
}

void save_record(const RecordInfo& ri, const void* r, json& out) {
  out = json::object();
  for (const RecordField& f : ri.fields) {
    json v;
    f.save_to(r, v);
    // An unset optional key is left out, but a null from a field that is not nullable is written.
    if (f.nullable && v.is_null()) continue;
    out[f.name] = std::move(v);
  }
}

}  // namespace taman
