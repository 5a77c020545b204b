#pragma once
// An app is a folder: app.json names the app's id, its scenes (name -> file),
// the first scene, the settings store's file name, the names of layers and
// the simulated ad service's settings.
#include <map>
#include <span>
#include <string>
#include <vector>

#include "ads.h"

namespace taman {

struct AppInfo {
  std::string dir;          // the app folder
  std::string id;
  std::string title;
  std::string first_scene;
  std::string store_file = "settings.db";
  std::string orientation;  // "landscape", "portrait" or empty (either): the web manifest's
  std::map<std::string, std::string> scenes;  // name -> file, relative to dir
  std::vector<std::string> scene_order;       // as listed in app.json
  AdConfig ads;                               // the simulated ad service ("ads")
  // The publisher's credit line and web address ("publisher": {"credit", "web"}),
  // shown by the partner row of the credits list.
  std::string publisher_credit, publisher_web;
  std::map<std::string, int> layers;          // layer name -> number 0..31, as scenes may name them
  std::string scene_path(const std::string& name) const;  // empty if no such scene
};

// The keys of app.json, listed once: the loader refuses any other key and
// `taman schema --app` describes these.
struct AppKey {
  const char* name;
  const char* schema;  // the value's JSON Schema, as JSON text
  const char* desc;    // one line for app authors
  bool required = false;
};
std::span<const AppKey> app_keys();
// Keys of the "ads" section; its own "comment" keys aside.
std::span<const AppKey> app_ad_keys();

// Reads DIR/app.json. On failure returns false and fills `errors` with lines.
bool load_app(const std::string& dir, AppInfo& out, std::vector<std::string>& errors);
// The same for the text of app.json, read from `file` of folder `dir`.
bool parse_app(const std::string& dir, const std::string& file, const std::string& text, AppInfo& out,
               std::vector<std::string>& errors);

}  // namespace taman
