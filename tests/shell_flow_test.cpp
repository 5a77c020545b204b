// Scene flow behaviour a play script of the demo cannot show: a loading
// screen switched off in its pause, a back key that targets its own scene,
// the scene setters, quitting, the platform markers on every platform, the
// first-run panel across real restarts and a reset, and the load-time checks.
#include <gtest/gtest.h>

#include "app/register_all.h"
#include "harness.h"
#include "scene_builder.h"
#include "platform/app.h"
#include "platform/registry.h"
#include "platform/scene_file.h"
#include "platform/settings_keys.h"
#include "shell/bukascene.h"
#include "shell/open_scene.h"
#include "shell/opening.h"
#include "platform/engine.h"

namespace taman::test {
namespace {


const std::string kEmpty = scene(R"({"id":"x","name":"Empty"})");

TEST(Loading, DeactivatedDuringThePauseNeverLoadsButKeepsTheDefaults) {
  Harness h({{"boot", scene(R"({"id":"l","name":"Loading","components":[{"type":"loading","load":"next","jeda":1}]})")},
             {"next", kEmpty}},
            "boot");
  h.start();
  h.frames(30);
  Object* l = h.find("Loading");
  l->set_active(false);
  h.frames(120);
  EXPECT_EQ(h.world->scene_name(), "boot");
  EXPECT_EQ(h.world->task_count(), 0u);
  const StoreValue* sound = h.store->find(keys::sound);
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->type, StoreType::Int);
  EXPECT_EQ(h.store->get_float(keys::volumeefek), 0.7f);
  // Switched on again, it does not start a second pause (start runs once).
  l->set_active(true);
  h.frames(120);
  EXPECT_EQ(h.world->scene_name(), "boot");
}

TEST(EscScene, LoadsOncePerPressEvenWhenItReloadsItsOwnScene) {
  // The new scene's esc_scene sees the key still held and must not load again.
  Harness h(scene(R"({"id":"e","name":"Esc","components":[{"type":"esc_scene","scene":"s"}]})"));
  h.start();
  auto failures = h.play("key back 10\nexpect traces scene 2\nkey back\nexpect traces scene 3\nwait 5f\nexpect traces scene 3");
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

// A button object that survives loads, so a later release on it can be seen.
struct SetterCase {
  const char* name;
  const char* component;                       // on the object "Btn", with a collider
  std::function<void(Object&)> call;           // the operation under test
  const char* scene_after_call;                // loaded by the call itself ("" if none)
  const char* field;                           // its scene field afterwards
  const char* field_value;
  const char* scene_after_release;             // loaded by a release on the object ("" if none)
};

class Setters : public ::testing::TestWithParam<SetterCase> {};

TEST_P(Setters, LoadWhatTheyShould) {
  const SetterCase& c = GetParam();
  std::string field = std::string(c.component) == "bukascene" ? "scene" : "scene_name";
  Harness h({{"a", scene(R"({"id":"b","name":"Btn","components":[{"type":"box_collider_2d","size":[2,2]},{"type":")" +
                         std::string(c.component) + R"(",")" + field + R"(":"b"}]})")},
             {"b", kEmpty}, {"c", kEmpty}},
            "a");
  h.start();
  Object* btn = h.find("Btn");
  h.world->persist(btn);
  c.call(*btn);
  h.frames(1);
  EXPECT_EQ(h.world->scene_name(), *c.scene_after_call ? c.scene_after_call : "a");
  auto failures = h.play(std::string("expect field Btn ") + c.component + "." + c.field + " \"" + c.field_value +
                         "\"\ntap 640 360\nwait 1f");
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
  if (*c.scene_after_release) {
    EXPECT_EQ(h.world->scene_name(), c.scene_after_release);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shell, Setters,
    ::testing::Values(
        SetterCase{"open_scene_baru_keeps_scene_name", "open_scene",
                   [](Object& o) { o.get<open_scene>()->open_scene_baru("c"); }, "c", "scene_name", "b", "b"},
        SetterCase{"open_loads_scene_name", "open_scene", [](Object& o) { o.get<open_scene>()->open(); }, "b",
                   "scene_name", "b", "b"},
        SetterCase{"set_scene_changes_the_next_release", "bukascene",
                   [](Object& o) { o.get<bukascene>()->set_scene("c"); }, "", "scene", "c", "c"},
        SetterCase{"setscenename_then_open_scene", "opening",
                   [](Object& o) {
                     o.get<opening>()->setscenename("c");
                     o.get<opening>()->open_scene();
                   },
                   "c", "scene_name", "c", "c"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(Quit, BothQuitComponentsQuitOnReleaseAndThroughTheirOperation) {
  for (const char* type : {"yes_exit", "exitapp"}) {
    for (bool by_op : {false, true}) {
      Harness h(scene(R"({"id":"q","name":"Quit","components":[{"type":"box_collider_2d","size":[2,2]},{"type":")" +
                      std::string(type) + R"("}]})"));
      h.start();
      if (by_op) {
        Object* q = h.find("Quit");
        const TypeInfo* t = registry().find(type);
        t->op("Quit")->call(*q->get(t), Arg{});
      } else {
        h.play("tap Quit");
      }
      EXPECT_TRUE(h.world->quit_requested()) << type << (by_op ? " by Quit()" : " by a release");
      EXPECT_TRUE(h.world->trace().has("quit", "")) << type;
    }
  }
}

// Records, at the first draw, whether the marked object was shown.
class FirstDraw : public Renderer {
 public:
  int draws = 0;
  bool shown_at_first = false;
  void draw(World& w) override {
    if (draws++ == 0) shown_at_first = w.find("Marked") != nullptr;
  }
};

struct MarkerCase {
  const char* type;
  Platform platform;
  bool shown;
};

class Markers : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(Markers, HideTheirObjectOnlyOnTheirPlatformBeforeTheFirstDraw) {
  const MarkerCase& c = GetParam();
  WorldOptions opt;
  opt.platform = c.platform;
  Harness h(scene(R"({"id":"m","name":"Marked","components":[{"type":")" + std::string(c.type) + R"("}]})"), opt);
  FirstDraw r;
  h.use_renderer(&r);
  h.start();
  h.frames(2);
  h.use_renderer(nullptr);
  EXPECT_EQ(r.shown_at_first, c.shown);
  Object* m = h.world->find_all("Marked").at(0);
  EXPECT_EQ(m->active_self(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, Markers,
    ::testing::Values(MarkerCase{"objandroid", Platform::Android, false}, MarkerCase{"objandroid", Platform::Desktop, true},
                      MarkerCase{"objandroid", Platform::Html, true}, MarkerCase{"objdesktop", Platform::Android, true},
                      MarkerCase{"objdesktop", Platform::Desktop, false}, MarkerCase{"objdesktop", Platform::Html, true},
                      MarkerCase{"objhtml", Platform::Android, true}, MarkerCase{"objhtml", Platform::Desktop, true},
                      MarkerCase{"objhtml", Platform::Html, false}, MarkerCase{"exitdisable", Platform::Android, true},
                      MarkerCase{"exitdisable", Platform::Desktop, true}, MarkerCase{"exitdisable", Platform::Html, false}),
    [](const auto& i) { return std::string(i.param.type) + "_" + platform_name(i.param.platform); });

// Records whether the marked object was drawn in any frame.
class AnyDraw : public Renderer {
 public:
  bool shown = false;
  void draw(World& w) override { shown = shown || w.find("Marked") != nullptr; }
};

// A marker, or a first-run panel seen before, inside a panel that a tap shows
// in the middle of a frame: hidden before that frame draws.
TEST(Markers, ShownInTheMiddleOfAFrameAreHiddenBeforeItIsDrawn) {
  for (const char* type : {"objandroid", "informasi_awal"}) {
    SCOPED_TRACE(type);
    Harness h(scene(R"({"id":"p","name":"Panel","active":false,"children":[
                         {"id":"m","name":"Marked","components":[{"type":")" + std::string(type) + R"("}]}]},
                       {"id":"b","name":"Show","components":[{"type":"box_collider_2d","size":[2,2]},
                         {"type":"set_act_nact","obj_active":["p"]}]})"));
    h.store->set_int("informasi_awal", 1);
    AnyDraw r;
    h.use_renderer(&r);
    h.start();
    auto fails = h.play("tap Show\nexpect active Panel true\nexpect active Marked false\nwait 2f");
    EXPECT_TRUE(fails.empty()) << ::testing::PrintToString(fails);
    h.use_renderer(nullptr);
    EXPECT_FALSE(r.shown);
  }
}

// Runs the demo from its loading screen to the menu with the given store, as
// one run of the app, and tells whether the welcome panel is shown.
bool welcome_shown_in_a_run(Store& store) {
  register_all();
  AppInfo app;
  std::vector<std::string> errors;
  EXPECT_TRUE(load_app(std::string(TAMAN_SOURCE_DIR "/content/demo"), app, errors));
  Engine w(app, store);
  w.load_scene(app.first_scene);
  for (int i = 0; i < 200 && w.scene_name() != "main"; ++i) w.frame();
  EXPECT_EQ(w.scene_name(), "main");
  w.frame();
  bool shown = w.find("Selamat Datang") != nullptr;
  store.commit();
  return shown;
}

TEST(InformasiAwal, ShownOnInstallHiddenOnLaterRunsShownAgainAfterTheReset) {
  Store store;
  EXPECT_TRUE(welcome_shown_in_a_run(store));
  EXPECT_EQ(store.get_int(keys::informasi_awal), 1);
  EXPECT_FALSE(welcome_shown_in_a_run(store));
  EXPECT_FALSE(welcome_shown_in_a_run(store));
  // The preference reset clears the store; the panel is seen once more.
  store.erase_all();
  store.commit();
  EXPECT_TRUE(welcome_shown_in_a_run(store));
  EXPECT_FALSE(welcome_shown_in_a_run(store));
}

TEST(InformasiAwal, TheKeyIsSharedSoOnlyTheFirstPanelEverShows) {
  std::string panel = R"({"id":"p","name":"Panel","components":[{"type":"informasi_awal"}]})";
  Harness h({{"a", scene(panel)}, {"b", scene(panel)}}, "a");
  h.start();
  EXPECT_TRUE(h.find("Panel"));
  h.play("load b");
  EXPECT_EQ(h.world->scene_name(), "b");
  EXPECT_FALSE(h.find("Panel"));
}

struct CheckCase {
  const char* name;
  std::string components;  // of the object "Obj"
  std::string error;       // a part of the first error line; empty: no problem
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class ShellChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ShellChecks, ReportSceneNamesThatNameNoScene) {
  const CheckCase& c = GetParam();
  Harness h({{"s", kEmpty}, {"menu", kEmpty}}, "s");
  std::string text = scene(R"({"id":"o","name":"Obj","components":[)" + c.components + "]}");
  const std::vector<std::string> errors = scene_errors(*h.world, text);
  if (c.error.empty()) {
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  } else {
    // The first line names the problem (a missing component may be followed by
    // a line about the then empty required reference).
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("t.json"), std::string::npos);
    EXPECT_NE(errors[0].find("object \"Obj\""), std::string::npos) << errors[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shell, ShellChecks,
    ::testing::Values(
        CheckCase{"loading_ok", R"({"type":"loading","load":"menu","jeda":2.5})", ""},
        CheckCase{"loading_unknown", R"({"type":"loading","load":"menuu"})",
                  "component loading, field load: \"menuu\" is not a scene of this app"},
        CheckCase{"loading_empty", R"({"type":"loading"})", "field load: the scene name is empty"},
        CheckCase{"esc_empty", R"({"type":"esc_scene"})", "field scene: the scene name is empty"},
        CheckCase{"open_scene_empty_ok", R"({"type":"open_scene"})", ""},
        CheckCase{"open_scene_unknown", R"({"type":"open_scene","scene_name":"x"})", "field scene_name: \"x\" is not"},
        CheckCase{"bukascene_unknown", R"({"type":"bukascene","scene":"x"})", "field scene: \"x\" is not"},
        CheckCase{"opening_empty_ok", R"({"type":"opening"})", ""},
        CheckCase{"opening_unknown", R"({"type":"opening","scene_name":"x"})", "field scene_name: \"x\" is not"}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace taman::test
