// The engine's hook order, timed tasks, handles, copies, deferred loads and
// find by name, driven through scene text.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"
#include "platform/registry.h"
#include "platform/engine.h"

namespace taman::test {
namespace {

// Runs small scenes written as JSON text through the engine and checks what its hooks, handles and
// lookups do. Components of type recorder append each hook call to the shared log below, which the
// fixture empties before each test. A test builds a Harness from scene text, calls start, which
// already runs one frame, then steps more frames and compares the log or looks objects up. The log
// is global, so tests that care only about later events clear it again after start.
std::vector<std::string> g_log;

// Records every hook it gets as "label:hook".
class Recorder : public Component {
 public:
  std::string label;
  ObjRef other;
  std::vector<ObjRef> list;
  // Scene text fills this with an object's id, as in "peer":"b", and the handle then yields that
  // object's Recorder.
  CompRef<Recorder> peer;
  int count = 0;     // private state
  float wait_s = 0;  // a task started on each activation when > 0

  static void declare(Decl<Recorder>& d) {
    d.field("label", &Recorder::label).field("other", &Recorder::other).field("list", &Recorder::list);
    d.field("peer", &Recorder::peer).field("wait_s", &Recorder::wait_s);
    // Declared as state and not as a field: a copied object starts again from 0, while the fields
    // above carry their values over.
    d.state("count", &Recorder::count);
    d.op("poke", &Recorder::poke);
  }
  void rec(const std::string& h) { g_log.push_back(label + ":" + h); }
  void poke(int n) { rec("poke" + std::to_string(n)); }
  void on_create() override { rec("create"); }
  void on_enable() override {
    rec("enable");
    // The lambda holds a bare this, so the task must not outlive the component's active time. Each
    // activation queues a new wait, which the task test relies on.
    if (wait_s > 0) wait(wait_s, [this] { rec("task"); });
  }
  void start() override { rec("start"); }
  void update() override {
    ++count;
    // Only the first two updates are logged while count keeps rising, so long runs of frames don't
    // swell the log. A test that expects a third "update" entry would fail.
    if (count <= 2) rec("update");
  }
  void on_disable() override { rec("disable"); }
  void on_destroy() override { rec("destroy"); }
  void pointer_down() override { rec("down"); }
  void pointer_held() override { rec("held"); }
  void pointer_up() override { rec("up"); }
};

// Tries to replace the scene from scene text inside its first update.
class Replacer : public Component {
 public:
  static void declare(Decl<Replacer>&) {}
  void update() override {
    if (tried_) return;
    // Set before the call, so there is one attempt however many frames follow.
    tried_ = true;
    // Engine means the platform's class here because the fixture of the same name is declared
    // further down. Moving this class below the fixture would change what the name refers to.
    g_log.push_back(Engine::of(world()).load_scene_text("other", R"({"objects":[]})") ? "replaced" : "refused");
  }

 private:
  bool tried_ = false;
};

struct Reg {
  Reg() {
    register_all();
    add_test_type<Recorder>("recorder");
    add_test_type<Replacer>("replacer");
  }
};

// The id doubles as the label, so log entries can be matched to objects. extra is pasted in after
// the label and must begin with a comma: recorder_obj("a", R"(,"wait_s":0.5)") ends its component
// with "label":"a","wait_s":0.5. children is a comma-separated run of whole objects. Nothing is
// escaped, so a quote in an id would break the JSON.
std::string recorder_obj(const std::string& id, const std::string& extra = "", const std::string& children = "") {
  return R"({"id":")" + id + R"(","components":[{"type":"recorder","label":")" + id + "\"" + extra + "}]" +
         (children.empty() ? "" : ",\"children\":[" + children + "]") + "}";
}

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    // A function static, so the types are registered once per process, before the first Harness
    // reads a scene that names them.
    static Reg reg;
    g_log.clear();
  }
};

TEST_F(Engine, HookOrderOnLoadAndFrames) {
  Harness h((R"({"objects":[)" + recorder_obj("a", "", recorder_obj("b")) + "," + recorder_obj("c") + "]}"));
  h.start();
  h.frames(1);
  // Create and enable run as a pair for each object, parent before child, and all pairs precede
  // the first start. Updates come twice because start ran one frame and frames(1) the second.
  std::vector<std::string> want = {"a:create", "a:enable", "b:create", "b:enable", "c:create", "c:enable",
                                   "a:start",  "b:start",  "c:start",  "a:update", "b:update", "c:update",
                                   "a:update", "b:update", "c:update"};
  EXPECT_EQ(g_log, want);
}

TEST_F(Engine, TasksEndOnDeactivateAndDestroyAndRestartFresh) {
  Harness h((R"({"objects":[)" + recorder_obj("a", R"(,"wait_s":0.5)") + "," + recorder_obj("b", R"(,"wait_s":0.5)") + "]}"));
  h.start();
  h.frames(10);
  h.find("a")->set_active(false);
  h.world->destroy(h.find("b"));
  // Longer than the 30 frames a 0.5 s wait takes, so a task that had survived would show up in the
  // log.
  h.frames(40);
  auto count = [](const std::string& s) { return std::count(g_log.begin(), g_log.end(), s); };
  EXPECT_EQ(count("a:task"), 0);
  EXPECT_EQ(count("b:task"), 0);
  EXPECT_EQ(count("b:destroy"), 1);
  // Reactivation starts a fresh, full wait.
  h.world->find_all("a")[0]->set_active(true);
  // At 60 frames a second 0.5 s is 30 frames, so 29 must not be enough. The 11 frames before the
  // deactivation don't count: a wait that resumed would fire within these 29.
  h.frames(29);
  EXPECT_EQ(count("a:task"), 0);
  h.frames(1);
  EXPECT_EQ(count("a:task"), 1);
}

TEST_F(Engine, HandlesEmptyAfterDestroyAtEndOfFrame) {
  Harness h((R"({"objects":[)" + recorder_obj("a", R"(,"other":"b","peer":"b")") + "," + recorder_obj("b") + "]}"));
  h.start();
  auto* a = h.find("a")->get<Recorder>();
  ObjRef b = h.find("b");
  ASSERT_TRUE(a->other && a->peer && b);
  h.world->destroy(b.get());
  EXPECT_TRUE(b);  // still there until the frame ends
  h.frames(1);
  EXPECT_FALSE(b);
  EXPECT_FALSE(a->other);
  EXPECT_FALSE(a->peer);
  EXPECT_EQ(h.find("b"), nullptr);
}

TEST_F(Engine, CopyRemapsInternalReferencesAndKeepsExternalOnes) {
  // root -> child; root's recorder points at its child (internal) and at x (external).
  Harness h((R"({"objects":[)" + recorder_obj("root", R"(,"other":"child","peer":"child","list":["child","x"])", recorder_obj("child")) +
                       "," + recorder_obj("x") + "]}"));
  h.start();
  Object* root = h.find("root");
  // A value the copy could not have by chance, so the 0 checked below shows that state was not
  // copied.
  root->get<Recorder>()->count = 99;
  g_log.clear();
  Object* copy = h.world->instantiate(*root, nullptr);
  auto* rc = copy->get<Recorder>();
  Object* cchild = copy->child(0);
  EXPECT_EQ(rc->other.get(), cchild);
  EXPECT_EQ(rc->peer.get(), cchild->get<Recorder>());
  EXPECT_EQ(rc->list[0].get(), cchild);
  EXPECT_EQ(rc->list[1].get(), h.find("x"));
  EXPECT_EQ(rc->count, 0) << "private state starts fresh";
  // instantiate runs create and enable before it returns, while start waits for the next frame.
  // The labels are copied too, so the copy logs under the original's names.
  EXPECT_EQ(g_log, (std::vector<std::string>{"root:create", "root:enable", "child:create", "child:enable"}));
  h.frames(1);
  EXPECT_EQ(g_log[4], "root:start");
}

TEST_F(Engine, DeferredLoadKeepsPersistentObjectsAndLastRequestWins) {
  Harness h({{"one", R"({"objects":[)" + recorder_obj("keep") + "," + recorder_obj("gone") + "]}"},
             {"two", R"({"objects":[)" + recorder_obj("new2") + "]}"},
             {"three", R"({"objects":[)" + recorder_obj("new3") + "]}"}},
            "one");
  h.start();
  h.world->persist(h.find("keep"));
  h.world->load_scene("two");
  h.world->load_scene("three");
  // A refused request leaves the pending one in place: "three" still loads at the end of the
  // frame.
  h.world->load_scene("nowhere");  // refused with a log line
  EXPECT_EQ(h.world->scene_name(), "one");
  h.frames(1);
  EXPECT_EQ(h.world->scene_name(), "three");
  EXPECT_NE(h.find("keep"), nullptr);
  EXPECT_EQ(h.find("gone"), nullptr);
  EXPECT_EQ(h.find("new2"), nullptr);
  EXPECT_NE(h.find("new3"), nullptr);
  ASSERT_FALSE(h.log_lines().empty());
  EXPECT_NE(h.log_lines()[0].find("\"nowhere\" is not a scene"), std::string::npos);
}

// Hooks walk the scene, so scene text replaces it only between frames.
TEST_F(Engine, SceneTextIsNotLoadedInsideAFrame) {
  Harness h(R"({"objects":[{"id":"r","components":[{"type":"replacer"}]},)" + recorder_obj("stays") + "]}");
  h.start();
  h.frames(2);
  // Searched for, not compared whole, because the recorder writes its own hooks to the same log.
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "refused"), g_log.end());
  EXPECT_NE(h.find("stays"), nullptr);
  ASSERT_FALSE(h.log_lines().empty());
  EXPECT_NE(h.log_lines().back().find("from inside a frame"), std::string::npos);
}

TEST_F(Engine, ObjectsMovedOutOfADestroyedTreeSurviveAndMovedInGoWithIt) {
  Harness h((R"({"objects":[)" + recorder_obj("p", "", recorder_obj("kept") + "," + recorder_obj("moved") + "," + recorder_obj("stays")) + "," +
             recorder_obj("q", "", recorder_obj("joins")) + "]}"));
  h.start();
  Object *p = h.find("p"), *kept = h.find("kept"), *moved = h.find("moved");
  // Destruction takes effect at the end of the frame, so the raw pointers stay usable for the
  // moves below, though find already skips the whole tree.
  h.world->destroy(p);
  EXPECT_EQ(h.find("kept"), nullptr) << "goes with its parent until it leaves";
  h.world->persist(kept);               // out to the root
  moved->set_parent(h.find("q"));       // out under a living parent
  h.find("joins")->set_parent(p);       // into the dying tree
  EXPECT_EQ(h.find("stays"), nullptr) << "goes with its parent";
  EXPECT_EQ(h.find("joins"), nullptr) << "now goes with its new parent";
  h.frames(1);
  // find_all also returns inactive objects, so a size of 0 shows the object is gone and not merely
  // hidden from find.
  EXPECT_EQ(h.world->find_all("p").size(), 0u);
  EXPECT_EQ(h.world->find_all("stays").size(), 0u);
  EXPECT_EQ(h.world->find_all("joins").size(), 0u);
  ASSERT_NE(h.find("kept"), nullptr);
  ASSERT_NE(h.find("moved"), nullptr);
  EXPECT_EQ(h.find("moved")->parent(), h.find("q"));
  EXPECT_TRUE(h.find("kept")->persistent());
}

TEST_F(Engine, FindByNameSeesActiveObjectsInCreationOrder) {
  Harness h((R"({"objects":[{"id":"p","name":"dup","active":false},{"id":"q","name":"dup"},{"id":"r","name":"dup"}]})"));
  h.start();
  Object* q = h.find("dup");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(h.world->find_all("dup").size(), 3u);
  // find_all gives p, q, r in creation order, inactive p included, so the first active match is at
  // index 1.
  EXPECT_EQ(q, h.world->find_all("dup")[1]);
  q->set_name("renamed");
  // With q renamed, "dup" is left to p and r, and index 1 is now r.
  EXPECT_EQ(h.find("dup"), h.world->find_all("dup")[1]);
  EXPECT_EQ(h.find("renamed"), q);
}

TEST_F(Engine, PointerPressHeldReleaseReachTheTopmostCollider) {
  // Two overlapping boxes; "front" is nearer the camera (smaller z).
  Harness h((R"({"objects":[
    {"id":"cam","position":[0,0,-10],"components":[{"type":"camera","size":5}]},
    {"id":"front","position":[0,0,-1],"components":[{"type":"recorder","label":"front"},{"type":"box_collider_2d","size":[2,2]}]},
    {"id":"back","position":[0.5,0,0],"components":[{"type":"recorder","label":"back"},{"type":"box_collider_2d","size":[2,2]}]}]})"));
  h.start();
  g_log.clear();
  // The press lands at the centre of a 1280x720 screen, world (0,0), inside both boxes: front
  // spans x from -1 to 1, back from -0.5 to 1.5. The two waited frames give the two "held"
  // entries. The release at 10 10 is off both boxes, yet "up" still goes to the object that took
  // the press.
  auto fails = h.play("press 640 360\nwait 2f\nrelease 10 10\n");
  EXPECT_TRUE(fails.empty());
  std::vector<std::string> ptr;
  for (auto& l : g_log)
    if (l.find(":update") == std::string::npos) ptr.push_back(l);
  EXPECT_EQ(ptr, (std::vector<std::string>{"front:down", "front:held", "front:held", "front:up"}));
}

}  // namespace
}  // namespace taman::test
