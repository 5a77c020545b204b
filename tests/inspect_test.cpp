// The inspector's model: values as text, edits by text, and saving the
// changes into the scene file so that only the changed members change and a
// reload gives the same scene.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/scene_reload.h"
#include "app/session.h"
#include "platform/inspect.h"
#include "platform/playscript.h"
#include "platform/sprite.h"
#include "platform/world.h"
#include "platform/engine.h"

namespace taman::test {
namespace {

namespace fs = std::filesystem;

// Opens a session on a scene written to a temporary folder, changes it through an Inspector and
// checks both the live objects and the saved file. Each test builds its own App, which writes the
// files, loads the scene and runs one frame before objects are looked up by name. Edits go in as
// text, and a save carries them into s.json. The scene text is also the expected result: the save
// tests compare the file with it, either unchanged or after two replacements, so its spacing and
// member order count. The script test reaches the same inspector through parse_script and
// run_script.
const char* kScene = R"({
  "$schema": "../taman.schema.json",
  "objects": [
    {"id": "cam", "name": "cam", "position": [0, 0, -10], "components": [{"type": "camera"}]},
    {
      "id": "box",
      "name": "Box",
      "comment": "kept as written",
      "components": [
        {"type": "sprite", "size": [2, 1], "color": [0, 1, 0, 1]},
        {"type": "box_collider_2d", "size": [2, 1]}
      ],
      "children": [
        {"name": "Lid", "position": [0, 1], "components": [{"type": "sprite", "order": 3}]},
        {"name": "Note", "components": [{"type": "text_label", "text": "hi"}]}
      ]
    },
    {"id": "btn", "name": "Btn", "position": [4, 0], "components": [{"type": "button"}]}
  ]
}
)";

// Owns the temporary folder and the session opened on it. The memory store option is set, and the
// two JSON files are written before the session opens.
struct App {
  fs::path dir;
  std::unique_ptr<Session> s;
  explicit App(const char* scene = kScene) {
    // mkdtemp writes the chosen name over the X's in place, so the template must be a writable
    // array and not a string literal.
    char tmpl[] = "/tmp/taman-inspect-XXXXXX";
    dir = mkdtemp(tmpl);
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the session reads it.
    std::ofstream(dir / "app.json") << R"({"id": "t", "first_scene": "s", "scenes": {"s": "s.json"}})";
    std::ofstream(dir / "s.json") << scene;
    SessionOptions o;
    o.app_dir = dir.string();
    o.memory_store = true;
    std::vector<std::string> early;
    s = open_session(o, early);
    world().load_scene("s");
    Engine::of(world()).frame();
  }
  ~App() {
    // The session goes before the folder it was opened on. The error_code form of remove_all
    // reports a failed removal without throwing out of the destructor.
    s.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  World& world() { return *s->world; }
  // Takes the first match, which is enough because the names in the scene differ. Pointers from
  // before a reload belong to the old scene, so look the object up again afterwards.
  Object* find(const std::string& name) { return Engine::of(world()).find_all(name).at(0); }
  // Reads the file anew on each call, so a test sees what the last save left on disk.
  std::string file() {
    std::ifstream in(dir / "s.json");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(Inspector, DumpShowsThePathTheKeysAndEveryFieldWithItsDescription) {
  App a;
  Inspector in(a.world());
  const std::vector<std::string> d = in.dump(*a.find("Lid"));
  ASSERT_GE(d.size(), 4u);
  EXPECT_EQ(d[0], "object \"Box/Lid\"");
  EXPECT_EQ(d[1], "  object");
  // Compares whole lines, so the indent, the value and the description after the # must all match.
  auto has = [&](const std::string& line) { return std::find(d.begin(), d.end(), line) != d.end(); };
  EXPECT_TRUE(has("    position = [0, 1, 0]  # local position relative to the parent, in world units: [x, y] or [x, y, z]"));
  EXPECT_TRUE(has("    scale = [1, 1, 1]  # local scale relative to the parent: [x, y] or [x, y, z] (default [1, 1, 1])"));
  EXPECT_TRUE(has("  sprite"));
  EXPECT_TRUE(has("    order = 3  # draw order among sprites at the same depth; higher is drawn on top"));
  EXPECT_TRUE(has("    shape = \"rect\"  # shape drawn when no image is named: rect, circle or rounded"));
  // The tree: hierarchy order, children under their parents; collapsing hides them.
  auto names = [&] {
    std::string s;
    // Two spaces for each level: Lid, at depth 1, becomes "  Lid". The tree is asked for on each
    // call, so the second call shows the collapsed state.
    for (const InspectRow& r : in.tree()) s += std::string(size_t(r.depth) * 2, ' ') + r.name + "\n";
    return s;
  };
  EXPECT_EQ(names(), "cam\nBox\n  Lid\n  Note\nBtn\n");
  in.toggle_collapsed(*a.find("Box"));
  EXPECT_EQ(names(), "cam\nBox\nBtn\n");
}

// Edits by text: a value that does not load leaves the field as it was.
TEST(Inspector, EditsTakeTextAndRefuseWhatIsNotAValue) {
  App a;
  Inspector in(a.world());
  Object& lid = *a.find("Lid");
  // Taken before the edits and read after them, so the edits have to change this component in
  // place.
  auto* sp = lid.get<Sprite>();
  struct Case {
    std::string what, text;
    bool ok;
    std::string problem;
  };
  // The cases run in order on one object. A key is either "component.field" or a bare key of the
  // object itself, and a list of numbers may be parted by spaces or commas.
  const Case cases[] = {
      {"sprite.order", "7", true, ""},
      {"sprite.shape", "circle", true, ""},
      {"sprite.color", "#FF0000", true, ""},
      {"sprite.size", "3 4", true, ""},
      {"position", "1, 2", true, ""},
      {"active", "false", true, ""},
      {"sprite.order", "seven", false, "expected a whole number, got a string"},
      {"sprite.shape", "oval", false, "unknown name \"oval\"; expected one of rect, circle, rounded"},
      {"name", "x", false, "an object has no key \"name\" that can be set"},
      {"button.color", "1", false, "\"Box/Lid\" has no button component"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + " " + c.text);
    // Starts empty for each case, so an accepted edit must also leave it empty.
    std::string problem;
    EXPECT_EQ(in.edit(lid, c.what, c.text, problem), c.ok);
    EXPECT_EQ(problem, c.problem);
  }
  // Still 7 from the first case: the later "seven" was refused and did not touch it. In the same
  // way the shape stays Circle after "oval".
  EXPECT_EQ(sp->order, 7);
  EXPECT_EQ(sp->shape, Shape::Circle);
  EXPECT_EQ(sp->color.g, 0);
  EXPECT_EQ(sp->size.y, 4);
  EXPECT_EQ(lid.local_position().y, 2);
  EXPECT_FALSE(lid.active());
}

TEST(Inspector, SaveWritesOnlyTheChangedMembersAndAReloadGivesTheSameScene) {
  App a;
  Inspector in(a.world());
  SceneReloader reloader{std::chrono::milliseconds(0)};
  reloader.poll(Engine::of(a.world()));
  // Tells the reloader which file the inspector itself wrote, so that the polls after the save do
  // not count it as a change to load.
  in.on_saved = [&](const std::string& path) { reloader.written(path); };
  Object& box = *a.find("Box");
  Object& lid = *a.find("Lid");
  std::string problem;
  ASSERT_TRUE(in.edit(box, "sprite.order", "5", problem)) << problem;         // a new member
  ASSERT_TRUE(in.edit(box, "sprite.color", "1 0 0 1", problem)) << problem;   // replaced
  ASSERT_TRUE(in.edit(lid, "sprite.order", "0", problem)) << problem;         // back to the default: left out
  // move takes a world position, while the file holds the local one. Box's position plus the
  // offset is therefore saved as just the offset, [0.5, -1.25, 0].
  in.move(lid, box.position() + Vec3{0.5f, -1.25f, 0});                       // an object without an id
  std::vector<std::string> problems;
  ASSERT_TRUE(in.save(problems)) << joined(problems);
  EXPECT_EQ(in.unsaved(), 0u);
  // Begins as the original text, so everything outside the two replacements must come back byte
  // for byte, including "$schema" and the "comment" member.
  std::string want = kScene;
  // The ASSERT leaves only this lambda, not the test. The text to replace must be present, or the
  // expectation would silently stay as it was.
  auto sub = [&](const std::string& from, const std::string& to) {
    size_t at = want.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    want.replace(at, from.size(), to);
  };
  // A changed member keeps its place, and a new one goes after the existing ones.
  sub(R"({"type": "sprite", "size": [2, 1], "color": [0, 1, 0, 1]})", R"({"type": "sprite", "size": [2, 1], "color": [1, 0, 0, 1], "order": 5})");
  sub(R"({"name": "Lid", "position": [0, 1], "components": [{"type": "sprite", "order": 3}]})",
      R"({"name": "Lid", "position": [0.5, -1.25, 0], "components": [{"type": "sprite"}]})");
  EXPECT_EQ(a.file(), want);

  // The hot reload takes the write as read; another write loads again.
  for (int i = 0; i < 3; ++i) reloader.poll(Engine::of(a.world()));
  EXPECT_EQ(reloader.reloads(), 0u);

  // The live state after the edits, kept as text because the reload below replaces the objects.
  const std::string before = joined(in.dump(box)) + joined(in.dump(lid));
  ASSERT_TRUE(Engine::of(a.world()).load_scene_now("s"));
  Engine::of(a.world()).frame();
  EXPECT_EQ(joined(in.dump(*a.find("Box"))) + joined(in.dump(*a.find("Lid"))), before);
}

// A change that the file cannot take stops the save before anything is written.
TEST(Inspector, SaveRefusesChangesTheFileCannotHoldAndWritesNothing) {
  struct Case {
    const char* name;
    // Makes the one change that the save must refuse; the Inspector it gets is the one that is
    // saved afterwards.
    std::function<void(App&, Inspector&)> change;
    std::string problem;
  };
  const Case cases[] = {
      {"a copy made while the scene ran",
       [](App& a, Inspector& in) {
         // The copy has the same name as its source, but no entry in the file that a position
         // could be written to.
         Object* copy = a.world().instantiate(*a.find("Btn"), nullptr);
         in.move(*copy, {1, 1, 0});
       },
       "s.json: object \"Btn\" is not in the scene file (it was made while the scene ran)"},
      {"a reference to an object without an id",
       [](App& a, Inspector& in) {
         std::string p;
         // The edit itself succeeds, since the path finds Note in the running scene. Only the save
         // fails, because Note has no id to write as the target.
         ASSERT_TRUE(in.edit(*a.find("Btn"), "button.on_click",
                             R"([{"target": "Box/Note", "component": "text_label", "op": "set_text", "arg": "x"}])", p))
             << p;
       },
       "s.json: object \"Btn\", component button, field on_click: refers to \"Box/Note\", which has no id in the scene file"},
      {"a player that keeps the app's files as they are",
       [](App& a, Inspector& in) {
         in.saving = false;
         in.move(*a.find("Btn"), {1, 1, 0});
       },
       "this player does not write the app's files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new App for each case, so a refused change is not still pending in the next one.
    App a;
    Inspector in(a.world());
    c.change(a, in);
    std::vector<std::string> problems;
    EXPECT_FALSE(in.save(problems));
    EXPECT_EQ(joined(problems), c.problem + "\n");
    EXPECT_EQ(a.file(), kScene);
  }
}

// A script drives the same inspector: a tap in it selects, `inspect set` and
// `inspect save` change the file, `dump` prints what the panel shows.
TEST(Inspector, AScriptSelectsSetsSavesAndDumps) {
  App a;
  PlayScript ps;
  std::vector<std::string> errors;
  // The first tap comes before "inspect open" and is meant to fail. The steps after it must still
  // run, since the checks below depend on the set, the save and the dump.
  ASSERT_TRUE(parse_script("inspect tap \"Btn\"\ninspect open\ninspect tap \"Btn\"\ninspect selected \"Btn\"\n"
                           "inspect set button.interactable false\ninspect save\ndump\n",
                           "t.play", ps, errors));
  ScriptHooks hooks;
  hooks.frame = [&] { Engine::of(a.world()).frame(); };
  std::vector<std::string> said;
  hooks.say = [&](const std::string& l) { said.push_back(l); };
  // The whole list of failures: one line for the early tap, so the "inspect selected" step passed.
  EXPECT_EQ(joined(run_script(Engine::of(a.world()), ps, hooks)), "t.play:1: the inspector is not open (inspect open)\n");
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said[1], "object \"Btn\"");
  EXPECT_NE(std::find(said.begin(), said.end(),
                      "    interactable = false  # the button takes clicks; when false it is drawn greyed and calls nothing"),
            said.end())
      << joined(said);
  // The component had no such member before, so the save adds it within the same line and leaves
  // the rest of the object alone.
  EXPECT_NE(a.file().find(R"({"id": "btn", "name": "Btn", "position": [4, 0], "components": [{"type": "button", "interactable": false}]})"),
            std::string::npos)
      << a.file();
}

// After a reload the selection is the object of the same path in the new scene.
TEST(Inspector, TheSelectionFollowsAReload) {
  App a;
  Inspector in(a.world());
  in.select(a.find("Lid"));
  ASSERT_TRUE(Engine::of(a.world()).load_scene_now("s"));
  // The old Lid is gone by now, so this must be the new object and not the pointer that was
  // selected.
  Object* now = in.selected();
  ASSERT_TRUE(now);
  EXPECT_EQ(now, a.find("Lid"));
}

}  // namespace
}  // namespace taman::test
