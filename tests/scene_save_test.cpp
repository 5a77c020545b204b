// Saving is the inverse of loading: a scene loaded, saved and loaded again
// saves to the same text, references are written as ids and bound calls keep
// their argument.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "harness.h"
#include "platform/files.h"
#include "platform/physics2d.h"
#include "toolkit/switches.h"
#include "platform/engine.h"

namespace taman::test {
namespace {

namespace fs = std::filesystem;
const fs::path kDemo = fs::path(TAMAN_SOURCE_DIR) / "content" / "demo";

// Builds the text as a staged scene, saves it and discards it again.
std::string load_and_save(World& w, const std::string& text, const std::string& file) {
  SceneBuild b = build_scene(w, text, file, false);
  EXPECT_EQ(b.errors, std::vector<std::string>{}) << file;
  std::string saved = save_scene_text(b.roots);
  discard_scene(w, b.roots);
  return saved;
}

TEST(SceneSave, EveryDemoSceneSavesAndLoadsBackTheSame) {
  register_all();
  AppInfo app;
  std::vector<std::string> problems;
  ASSERT_TRUE(load_app(kDemo.string(), app, problems)) << problems.front();
  Store store;
  Engine w(app, store);
  ASSERT_FALSE(app.scene_order.empty());
  for (const std::string& name : app.scene_order) {
    std::string text, problem;
    ASSERT_TRUE(read_app_file(app.dir, app.scenes.at(name), kMaxSceneFileBytes, "scene file", text, problem)) << problem;
    std::string once = load_and_save(w, text, name);
    std::string twice = load_and_save(w, once, name + " (saved)");
    EXPECT_EQ(once, twice) << name;
    // Every id of the file is kept: references written as ids resolve to the same objects.
    nlohmann::json in = nlohmann::json::parse(text), out = nlohmann::json::parse(once);
    std::function<void(const nlohmann::json&, std::vector<std::string>&)> ids = [&](const nlohmann::json& objs,
                                                                                  std::vector<std::string>& acc) {
      for (const auto& o : objs) {
        if (o.contains("id")) acc.push_back(o["id"]);
        if (o.contains("children")) ids(o["children"], acc);
      }
    };
    std::vector<std::string> a, b;
    ids(in["objects"], a);
    ids(out["objects"], b);
    for (const std::string& id : a) EXPECT_NE(std::find(b.begin(), b.end(), id), b.end()) << name << ": " << id;
  }
}

TEST(SceneSave, ReferencesAreIdsAndBoundCallsKeepTheirArgument) {
  Harness h(R"({"objects":[
    {"id":"lbl","name":"Label","components":[{"type":"text_label","text":"hi"}]},
    {"name":"Plain","tag":"pos","layer":3,"active":false,"position":[1,2,3],"scale":[2,2,1],"children":[
      {"name":"Kid","components":[{"type":"sprite","enabled":false,"order":4}]}]},
    {"id":"btn","name":"Go","components":[{"type":"button","on_click":[
      {"target":"lbl","component":"text_label","op":"set_text","arg":"clicked"}]}]},
    {"id":"pic","name":"Pic","components":[{"type":"box_collider_2d"},
      {"type":"set_box","obj_active":["pic"],"obj_nonactive":[]}]}]})");
  SceneBuild b = build_scene(*h.world, h.scenes_.at("s"), "s.json", false);
  ASSERT_EQ(b.errors, std::vector<std::string>{});
  nlohmann::json s = nlohmann::json::parse(save_scene_text(b.roots));
  discard_scene(*h.world, b.roots);
  const auto& objs = s["objects"];
  EXPECT_EQ(objs[0], nlohmann::json::parse(R"({"id":"lbl","name":"Label","components":[{"type":"text_label","text":"hi"}]})"));
  EXPECT_EQ(objs[1], nlohmann::json::parse(R"({"name":"Plain","tag":"pos","layer":3,"active":false,
    "position":[1,2,3],"scale":[2,2,1],"children":[{"name":"Kid","components":[{"type":"sprite","enabled":false,"order":4}]}]})"));
  EXPECT_EQ(objs[2]["components"][0]["on_click"],
            nlohmann::json::parse(R"([{"target":"lbl","component":"text_label","op":"set_text","arg":"clicked"}])"));
  EXPECT_EQ(objs[3]["components"][1]["obj_active"], nlohmann::json::parse(R"(["pic"])"));
}

// A referenced object without an id gets one made from its name, unique in the file.
TEST(SceneSave, AReferencedObjectWithoutAnIdGetsOne) {
  Harness h(R"({"objects":[
    {"id":"Go","name":"Taken"},
    {"name":"Go","components":[{"type":"box_collider_2d"}]},
    {"name":"Switch","components":[{"type":"set_box","obj_active":[],"obj_nonactive":[]}]}]})");
  h.start();
  // Point the switch at the object with no id, as a component may at run time.
  Object* go = h.world->hierarchy()[1];
  ASSERT_EQ(go->name(), "Go");
  h.find("Switch")->get<set_box>()->obj_active = {CompRef<BoxCollider2D>(go->get<BoxCollider2D>())};
  std::vector<Object*> roots;
  for (Object* o : h.world->hierarchy())
    if (!o->parent()) roots.push_back(o);
  nlohmann::json s = nlohmann::json::parse(save_scene_text(roots));
  EXPECT_EQ(s["objects"][0]["id"], "Go");
  EXPECT_EQ(s["objects"][1]["id"], "Go~2");
  EXPECT_EQ(s["objects"][2]["components"][0]["obj_active"], nlohmann::json::parse(R"(["Go~2"])"));
  // And the saved text loads back with the reference in place.
  SceneBuild b = build_scene(*h.world, s.dump(), "saved.json", false);
  ASSERT_EQ(b.errors, std::vector<std::string>{});
  discard_scene(*h.world, b.roots);
}

}  // namespace
}  // namespace taman::test
