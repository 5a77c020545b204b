// Screen fit through the real player's --size, orientation at start and on a
// release, the content errors of the shell's screen components, and the touch
// broadcast when a handler destroys what it touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "harness.h"
#include "platform/registry.h"
#include "run_taman.h"
#include "temp_dir.h"

namespace taman::test {
namespace {

// Every row of the table, started at that screen size: 1.8 or more keeps the
// editor's size (5 in the demo); a portrait or square screen is below 1.4.
// The settings page, as the one page that keeps a portrait screen.
TEST(ShellScreen, EachAspectRowThroughThePlayersSize) {
  const struct {
    const char* size;
    const char* want;
  } rows[] = {{"1024x768", "6.64"}, {"1500x1000", "5.92"}, {"1280x800", "5.55"}, {"151x100", "5.55"},
              {"1000x600", "5.32"}, {"170x100", "5.2"},    {"1280x720", "5"},    {"1440x720", "5"},
              {"2000x1000", "5"}, {"720x1280", "6.64"}, {"1000x1000", "6.64"}};
  TempDir dir("taman-screen-rows");
  const std::string script = dir / "rows.play";
  for (const auto& r : rows) {
    SCOPED_TRACE(r.size);
    std::ofstream(script) << "load \"settings\"\nexpect field \"Main Camera\" camera.size " << r.want << "\n";
    Output run = run_taman("play " + std::string(TAMAN_SOURCE_DIR "/content/demo --quiet --size ") + r.size +
                        " --script " + script);
    EXPECT_EQ(run.status, 0) << run.out;
  }
}

// Every page of the demo fits 4:3 to 16:9: each camera carries a screen.
TEST(ShellScreen, EveryDemoCameraFitsTheScreen) {
  AppInfo app;
  std::vector<std::string> errors;
  ASSERT_TRUE(load_app(std::string(TAMAN_SOURCE_DIR "/content/demo"), app, errors));
  for (const auto& name : app.scene_order) {
    std::ifstream in(app.scene_path(name));
    const auto doc = nlohmann::json::parse(in);
    std::vector<const nlohmann::json*> todo;
    for (const auto& o : doc["objects"]) todo.push_back(&o);
    while (!todo.empty()) {
      const nlohmann::json& o = *todo.back();
      todo.pop_back();
      bool camera = false, screen = false;
      for (const auto& c : o.value("components", nlohmann::json::array())) {
        camera |= c["type"] == "camera";
        screen |= c["type"] == "screen";
      }
      EXPECT_EQ(camera, camera && screen) << name << ": " << o.value("name", "");
      if (auto k = o.find("children"); k != o.end())
        for (const auto& child : *k) todo.push_back(&child);
    }
  }
}

const char* kCam = R"({"id":"cam","name":"Main Camera","position":[0,0,-10],"components":[{"type":"camera","size":5}]})";

TEST(ShellScreen, OrientationAtStartOrOnARelease) {
  const struct {
    bool lanscape, onstart;
    const char* after_start;  // the orientation trace after the first frames, "" for none
    int w, h;                 // the screen after the start
  } cases[] = {{false, true, "portrait", 720, 1280},
               {true, true, "landscape", 1280, 720},
               {false, false, "", 1280, 720},
               {true, false, "", 1280, 720}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lanscape ? "landscape" : "portrait") + (c.onstart ? " onstart" : ""));
    Harness h(std::string(R"({"objects":[)") + kCam + R"(,
      {"name":"Putar","components":[{"type":"box_collider_2d","size":[2,2]},
        {"type":"orientation","lanscape":)" + (c.lanscape ? "true" : "false") + R"(,"onstart":)" +
              (c.onstart ? "true" : "false") + "}]}]}");
    h.start();
    h.frames(1);
    EXPECT_EQ(h.world->trace().count("orientation"), *c.after_start ? 1u : 0u);
    if (*c.after_start) { EXPECT_TRUE(h.world->trace().has("orientation", c.after_start)); }
    EXPECT_EQ(h.world->screen_width(), c.w);
    EXPECT_EQ(h.world->screen_height(), c.h);
    // A press alone does nothing; its release rotates.
    EXPECT_TRUE(h.play("press Putar").empty());
    EXPECT_EQ(h.world->trace().count("orientation"), *c.after_start ? 1u : 0u);
    EXPECT_TRUE(h.play("release").empty());
    EXPECT_EQ(h.world->trace().count("orientation"), *c.after_start ? 2u : 1u);
    EXPECT_EQ(h.world->screen_height() > h.world->screen_width(), !c.lanscape);
  }
}

TEST(ShellScreen, TheComponentsTheirObjectMustCarry) {
  Harness h(R"({"objects":[]})");
  const struct {
    const char* type;
    const char* line;
  } cases[] = {
      {"screen", "t.json: /objects/0/components/0: object \"A\", component screen: needs a camera on its object"},
      {"multitouch", "t.json: /objects/0/components/0: object \"A\", component multitouch: needs a camera on its object"},
      {"scrollup", "t.json: /objects/0/components/0: object \"A\", component scrollup: needs a scroll_view on its object"},
  };
  for (const auto& c : cases) {
    auto errors = scene_errors(*h.world, std::string(R"({"objects":[{"name":"A","components":[{"type":")") + c.type + "\"}]}]}");
    EXPECT_EQ(errors, std::vector<std::string>{c.line});
  }
  EXPECT_TRUE(scene_errors(*h.world, R"({"objects":[{"name":"A","components":[{"type":"camera"},{"type":"screen"},
      {"type":"multitouch","touchInputMask":[0]}]}]})").empty());
}

// A handler that destroys its object: the next frames' exits skip it.
class Popper : public Component {
 public:
  static void declare(Decl<Popper>& d) { d.message("OnTouchDown", &Popper::down); }
  void down(Vec3) { world().destroy(&object()); }
};

TEST(ShellScreen, AnObjectDestroyedByItsTouchIsLeftOut) {
  register_all();
  registry().add<Popper>("popper");
  Harness h(std::string(R"({"objects":[{"name":"Main Camera","position":[0,0,-10],"components":[{"type":"camera","size":5},
      {"type":"multitouch","touchInputMask":[0]}]},
    {"name":"Balon","components":[{"type":"sphere_collider","radius":1},{"type":"popper"},{"type":"touch_glow"}]}]})"));
  h.start();
  auto fails = h.play("touch 1 began Balon\ntouch 1 moved 10 10\ntouch 1 ended 10 10\n");
  EXPECT_TRUE(fails.empty()) << ::testing::PrintToString(fails);
  EXPECT_EQ(h.find("Balon"), nullptr);
  EXPECT_EQ(h.world->trace().count("touch"), 1u);  // the down only; no exit to a destroyed object
}

}  // namespace
}  // namespace taman::test
