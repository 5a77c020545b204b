/*
 * Reads an app folder's app.json into an AppInfo and reports what is wrong with it as one-line
 * messages that point at the place in the file. load_app fetches the text and parse_app does the
 * rest: it walks the top-level keys, goes on after a bad value so that one run reports as much as
 * it can, and then checks the id, the store file and the first scene. The ads section goes through
 * a check shared by the whole program, which has to be set before an app is parsed to have an
 * effect.
 */
#include "app.h"

#include <filesystem>
#include <tuple>
#include <nlohmann/json.hpp>

#include "files.h"
#include "json_text.h"
#include "escape.h"
#include "scene_file.h"
#include "suggest.h"

namespace taman {

// An unknown scene name gives an empty string, so callers can tell it from a path.
std::string AppInfo::scene_path(const std::string& name) const {
  auto it = scenes.find(name);
  if (it == scenes.end()) return {};
  return (std::filesystem::path(dir) / it->second).string();
}

namespace {

// The schema texts are not evaluated by parse_app, which has its own tests for the same limits; a
// changed limit must be changed in both places. A key listed here without a branch in parse_app is
// accepted and ignored, as "comment" is.
constexpr AppKey kAppKeys[] = {
    {"id", R"({"type": "string", "minLength": 1, "not": {"enum": [".", ".."]}, "pattern": "^[^/\\u0000-\\u001f\\u007f]*$"})",
     "the app's id, without '/'; names the per-user data folder of the settings store", true},
    {"title", R"({"type": "string"})", "the window title"},
    {"first_scene", R"({"type": "string", "minLength": 1})", "the scene loaded at the start; a name listed in scenes", true},
    {"store_file", R"({"type": "string", "minLength": 1, "not": {"const": ".."}, "pattern": "^[^/\\u0000-\\u001f\\u007f]*$"})",
     "the settings store's file name, a plain file name (default settings.db)"},
    {"scenes", R"j({"type": "object", "additionalProperties": {"type": "string", "not": {"pattern": "^(/|[.][.](/|$))"}}})j",
     "scene name -> scene file, relative to the app folder and inside it"},
    {"layers", R"({"type": "object", "propertyNames": {"minLength": 1},
       "additionalProperties": {"type": "integer", "minimum": 0, "maximum": 31}})",
     "layer name -> layer number (0 to 31), so that scenes may name layers"},
    {"publisher", R"({"type": "object", "additionalProperties": false, "properties": {
       "credit": {"type": "string", "description": "the publisher's credit line"},
       "web": {"type": "string", "description": "the publisher's web address"}}})",
     "the publisher's credit line and web address, shown and opened by the credits list's partner row"},
    {"ads", R"({"$ref": "#/$defs/ads"})", "the simulated ad service's settings"},
    {"orientation", R"({"enum": ["landscape", "portrait"]})",
     "the screen orientation the installed web app asks the device for (its manifest); none: either"},
    {"$schema", R"({"type": "string"})", "the schema an editor validates the file with; ignored"},
    {"comment", R"({"type": "string"})", "a note for people; ignored"},
    {"$comment", R"({"type": "string"})", "a note for people; ignored"},
};

}  // namespace

bool is_app_key(std::span<const AppKey> keys, const std::string& k) {
  for (const AppKey& a : keys)
    if (k == a.name) return true;
  return false;
}

std::string unknown_key(std::span<const AppKey> keys, const std::string& k) {
  std::vector<std::string_view> names;
  for (const AppKey& a : keys) names.push_back(a.name);
  return "unknown key " + quoted_value(k) + did_you_mean(k, names);
}

std::span<const AppKey> app_keys() { return kAppKeys; }

namespace {
// The check lives inside the function so that it is constructed on first use; it can thus be set
// even while other files' static objects are still being initialised.
AdsSectionCheck& ads_check() {
  static AdsSectionCheck check;
  return check;
}

// The publisher's credit line and web address.
void read_publisher(const nlohmann::ordered_json& v, AppInfo& out, const AppError& err) {
  if (!v.is_object()) return err("/publisher", "expected an object with \"credit\" and \"web\" strings");
  for (auto p = v.begin(); p != v.end(); ++p) {
    if (p.key() != "credit" && p.key() != "web") {
      err("/publisher/" + p.key(), "unknown key " + quoted_value(p.key()));
    } else if (!p->is_string()) {
      err("/publisher/" + p.key(), "expected a string");
    } else {
      (p.key() == "credit" ? out.publisher_credit : out.publisher_web) = p->get<std::string>();
    }
  }
}

// The "ads" section: kept as written for the ad service, which checks it.
void read_ads(const nlohmann::ordered_json& v, AppInfo& out, const AppError& err) {
  if (!v.is_object()) return err("/ads", "expected an object");
  // With no check set, the section is stored unchecked. It is also stored when the check reports
  // errors; those make parse_app return false through the error count.
  if (ads_check()) ads_check()(v, err);
  out.ads = v;
}
}  // namespace

void set_ads_section_check(AdsSectionCheck check) { ads_check() = std::move(check); }

bool load_app(const std::string& dir, AppInfo& out, std::vector<std::string>& errors) {
  namespace fs = std::filesystem;
  std::string file = (fs::path(dir) / "app.json").string();
  std::string text, problem;
  if (!read_app_file(dir, "app.json", kMaxSceneFileBytes, "app file", text, problem)) {
    errors.push_back(one_line(file + ": " + problem));
    return false;
  }
  return parse_app(dir, file, text, out, errors);
}

// Appends to errors and returns true if it added none. Text that is not a JSON object leaves out
// untouched; after that point out is reset, and on failure it holds whatever could be read.
bool parse_app(const std::string& dir, const std::string& file, const std::string& text, AppInfo& out,
               std::vector<std::string>& errors) {
  namespace fs = std::filesystem;
  // Ordered, so that scene_order keeps the order of app.json.
  nlohmann::ordered_json j;
  std::string bad_json;
  if (!parse_json_text(text, file, j, bad_json)) {
    errors.push_back(std::move(bad_json));
    return false;
  }
  // The caller's list may already hold messages, so success is judged by growth: 2 before and 2
  // after is a success.
  size_t before = errors.size();
  auto err = [&](const std::string& ptr, const std::string& what) {
    errors.push_back(one_line(file + ": " + shown_pointer(ptr) + ": " + what));
  };
  if (!j.is_object()) {
    err("", "expected an object");
    return false;
  }
  // Clears what an earlier parse left, so that keys missing from this file get their defaults.
  out = {};
  out.dir = dir;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const auto& v = it.value();
    if (k == "id" || k == "title" || k == "first_scene" || k == "store_file") {
      if (!v.is_string()) {
        err("/" + pointer_token(k), "expected a string");
        continue;
      }
      std::string s = v.get<std::string>();
      if (k == "id") out.id = s;
      else if (k == "title") out.title = s;
      else if (k == "first_scene") out.first_scene = s;
      else out.store_file = s;
    } else if (k == "scenes") {
      if (!v.is_object()) {
        err("/scenes", "expected an object of scene name -> file");
        continue;
      }
      for (auto s = v.begin(); s != v.end(); ++s) {
        if (!s->is_string()) {
          err("/scenes/" + pointer_token(s.key()), "expected a file name");
          continue;
        }
        // The path is normalised as text, so the file need not exist: "a/../menu.json" is kept as
        // "menu.json", while "a/../../menu.json" becomes "../menu.json" and is refused.
        fs::path p(s->get<std::string>());
        // Scene files stay inside the app folder.
        if (p.is_absolute() || p.lexically_normal().string().rfind("..", 0) == 0) {
          err("/scenes/" + pointer_token(s.key()), "the scene file must lie inside the app folder");
          continue;
        }
        // The map and the order list are filled together, after the checks, so a refused scene is
        // in neither.
        out.scenes[s.key()] = p.lexically_normal().string();
        out.scene_order.push_back(s.key());
      }
    } else if (k == "ads") {
      read_ads(v, out, err);
    } else if (k == "orientation") {
      // The type is tested first because get<std::string>() throws on a value that is not a
      // string.
      if (!v.is_string() || (v.get<std::string>() != "landscape" && v.get<std::string>() != "portrait"))
        err("/orientation", "expected \"landscape\" or \"portrait\"");
      else out.orientation = v.get<std::string>();
    } else if (k == "publisher") {
      read_publisher(v, out, err);
    } else if (k == "layers") {
      if (!v.is_object()) {
        err("/layers", "expected an object of layer name -> number (0 to 31)");
        continue;
      }
      for (auto l = v.begin(); l != v.end(); ++l) {
        // Reads the number as long long so that 4294967296 is refused and not cut down to layer 0
        // by a 32-bit int. A value written as 3.0 is no integer here and is refused too.
        if (!l->is_number_integer() || l->get<long long>() < 0 || l->get<long long>() > 31) {
          err("/layers/" + pointer_token(l.key()), "expected a layer number (0 to 31)");
          continue;
        }
        if (l.key().empty()) {
          err("/layers/", "a layer name must not be empty");
          continue;
        }
        out.layers[l.key()] = l->get<int>();
      }
    } else if (!is_app_key(kAppKeys, k)) {
      err("/" + pointer_token(k), unknown_key(kAppKeys, k));
    }
  }
  // These checks wait until the loop is done because keys may come in any order, and a missing key
  // shows only at the end.
  if (out.id.empty()) err("/id", "the app needs an id");
  if (out.id.find('/') != std::string::npos || out.id == "." || out.id == "..")
    err("/id", "the id must not contain '/'");
  if (fs::path(out.store_file).has_parent_path() || out.store_file.empty() || out.store_file == "..")
    err("/store_file", "the store file name must be a plain file name");
  // Both name a file or folder: a NUL would cut the name short, a newline make a name no one can type.
  for (const auto& [ptr, name, what] : {std::tuple{"/id", &out.id, "the id"}, {"/store_file", &out.store_file, "the store file name"}})
    for (size_t i = 0; i < name->size(); ++i)
      if (const unsigned char c = (unsigned char)(*name)[i]; c < 0x20 || c == 0x7F) {
        // The character is compared as unsigned, so the bytes of non-ASCII letters, 0x80 and up,
        // do not count as below 0x20.
        err(ptr, std::string(what) + " must not hold control characters (" + quoted_value(*name) + " holds " +
                     printable(std::string(1, char(c))) + ")");
        // Leaves only the loop over this name's characters: one message per name, and the other
        // name is still checked.
        break;
      }
  // A first scene whose own entry was refused above is reported here as well, since it never got
  // into scenes.
  if (out.first_scene.empty()) err("/first_scene", "the app needs a first scene");
  else if (!out.scenes.count(out.first_scene)) err("/first_scene", quoted_value(out.first_scene) + " is not in scenes");
  return errors.size() == before;
}

}  // namespace taman
