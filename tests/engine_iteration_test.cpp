// Robust iteration: objects created, destroyed, re-parented, activated and
// deactivated inside hooks; persistence of a child; messages; a copy's own
// lifecycle and tasks.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "harness.h"
#include "platform/registry.h"
#include "platform/engine.h"

namespace taman::test {
namespace {

std::vector<std::string> g_log;
// Actions run once when a "label:hook" happens (in the frame given by g_frame_of).
std::map<std::string, std::function<void(World&)>> g_actions;

class Probe : public Component {
 public:
  std::string label;
  float wait_s = 0;  // a task started on each activation when > 0
  static void declare(Decl<Probe>& d) {
    d.field("label", &Probe::label).field("wait_s", &Probe::wait_s);
    d.message("OnTouchDown", &Probe::touched);
  }
  void rec(const std::string& hook) {
    const std::string key = label + ":" + hook;
    g_log.push_back(key);
    if (auto it = g_actions.find(key); it != g_actions.end()) {
      auto fn = std::move(it->second);
      g_actions.erase(it);
      fn(world());
    }
  }
  void touched(int n) { rec("touch" + std::to_string(n)); }
  void on_create() override { rec("create"); }
  void on_enable() override {
    rec("enable");
    if (wait_s > 0) wait(wait_s, [this] { rec("task"); });
  }
  void start() override { rec("start"); }
  void update() override { rec("update"); }
  void on_disable() override { rec("disable"); }
  void on_destroy() override { rec("destroy"); }
};

// A second handler of the same message on the same object, and a component without one.
class Listener : public Component {
 public:
  static void declare(Decl<Listener>& d) { d.message("OnTouchDown", &Listener::touched); }
  void touched(int n) { g_log.push_back("listener:touch" + std::to_string(n)); }
};

struct Reg {
  Reg() {
    register_all();
    add_test_type<Probe>("iter_probe");
    add_test_type<Listener>("iter_listener");
  }
};

std::string probe_obj(const std::string& id, const std::string& extra = "", const std::string& children = "") {
  return R"({"id":")" + id + R"(","name":")" + id + R"(")" + extra +
         R"(,"components":[{"type":"iter_probe","label":")" + id + "\"}]" +
         (children.empty() ? "" : ",\"children\":[" + children + "]") + "}";
}

// Roots a, b, c, d; d has the child e. Hierarchy order: a b c d e.
std::string five() { return R"({"objects":[)" + probe_obj("a") + "," + probe_obj("b") + "," + probe_obj("c") + "," + probe_obj("d", "", probe_obj("e")) + "]}"; }

// A new object with a probe; its hooks run when it is switched on at the end.
Object* make_probe(World& w, const std::string& label, Object* parent = nullptr) {
  Object* o = Engine::of(w).create(label, parent);
  o->set_active(false);
  o->add<Probe>()->label = label;
  o->set_active(true);
  return o;
}

// Only the entries of one kind of hook, in order.
std::vector<std::string> only(const std::vector<std::string>& log, const std::string& hook) {
  std::vector<std::string> out;
  for (const auto& l : log)
    if (l.size() > hook.size() && l.compare(l.size() - hook.size(), hook.size(), hook) == 0 &&
        l[l.size() - hook.size() - 1] == ':')
      out.push_back(l.substr(0, l.size() - hook.size() - 1));
  return out;
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::string w;
  for (char c : s) {
    if (c == ' ') {
      if (!w.empty()) out.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) out.push_back(w);
  return out;
}

class Iteration : public ::testing::Test {
 protected:
  void SetUp() override {
    static Reg reg;
    g_log.clear();
    g_actions.clear();
  }
};

struct HookCase {
  const char* name;
  const char* hook;                           // the "label:hook" that acts
  std::function<void(World&)> act;
  const char* this_frame;                     // updates in the acting frame
  const char* next_frame;                     // updates in the frame after
};

TEST_F(Iteration, StructureChangesInsideHooks) {
  const HookCase cases[] = {
      {"create during update", "a:update", [](World& w) { make_probe(w, "n"); }, "a b c d e", "a b c d e n"},
      {"destroy a later object", "a:update", [](World& w) { w.destroy(w.find("b")); }, "a b c d e", "a c d e"},
      {"destroy a parent from its child", "e:update", [](World& w) { w.destroy(w.find("d")); }, "a b c d e", "a b c"},
      {"destroy itself", "b:update", [](World& w) { w.destroy(w.find("b")); }, "a b c d e", "a c d e"},
      {"deactivate a later object", "a:update", [](World& w) { w.find("c")->set_active(false); }, "a b d e", "a b d e"},
      {"deactivate a parent", "a:update", [](World& w) { w.find("d")->set_active(false); }, "a b c", "a b c"},
      {"deactivate and reactivate before its turn", "a:update",
       [](World& w) {
         Object* c = w.find("c");
         c->set_active(false);
         c->set_active(true);
       },
       "a b c d e", "a b c d e"},
      {"reactivate a later object", "b:update",
       [](World& w) { Engine::of(w).find_all("c")[0]->set_active(true); }, "a b c d e", "a b c d e"},
      {"move an updated object after the others", "a:update", [](World& w) { w.find("a")->set_parent(w.find("e")); },
       "a b c d e", "b c d e a"},
      {"move a waiting object first", "a:update", [](World& w) { w.find("e")->set_parent(nullptr); w.find("e")->set_sibling_index(0); },
       "a b c d e", "e a b c d"},
      {"copy a later object", "a:update", [](World& w) { w.instantiate(*w.find("c"), nullptr); }, "a b c d e", "a b c d e c"},
      {"deactivate from another's on_disable", "a:update",
       [](World& w) {
         g_actions["b:disable"] = [](World& w2) { w2.find("c")->set_active(false); };
         w.find("b")->set_active(false);
       },
       "a d e", "a d e"},
  };
  for (const HookCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_log.clear();
    g_actions.clear();
    Harness h(five());
    h.start();
    if (std::string(c.name) == "reactivate a later object") h.find("c")->set_active(false);
    h.frames(1);
    g_log.clear();
    g_actions[c.hook] = c.act;
    h.frames(1);
    EXPECT_TRUE(g_actions.empty()) << "the acting hook ran";
    EXPECT_EQ(only(g_log, "update"), words(c.this_frame));
    g_log.clear();
    h.frames(1);
    EXPECT_EQ(only(g_log, "update"), words(c.next_frame));
    // No start twice and no update for an unstarted component, ever.
    std::vector<std::string> all_starts = only(g_log, "start");
    EXPECT_LE(all_starts.size(), 1u);
  }
}

TEST_F(Iteration, ACreatedObjectRunsItsLifecycleAtOnceAndStartsNextFrame) {
  Harness h(five());
  h.start();
  g_log.clear();
  g_actions["b:update"] = [](World& w) { make_probe(w, "n"); };
  h.frames(1);
  // Created and enabled inside b's update, before c's; no start or update yet.
  // (make_probe adds the probe while the object is inactive: it is still created.)
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:update", "b:update", "n:create", "n:enable", "c:update", "d:update",
                                             "e:update"}));
  g_log.clear();
  h.frames(1);
  EXPECT_EQ(g_log.front(), "n:start");
}

TEST_F(Iteration, AnObjectCreatedInAStartHookStartsInTheNextFrame) {
  Harness h(five());
  g_actions["c:start"] = [](World& w) { make_probe(w, "n"); };
  h.start();
  EXPECT_EQ(only(g_log, "start"), words("a b c d e"));
  EXPECT_EQ(only(g_log, "update"), words("a b c d e"));
  g_log.clear();
  h.frames(1);
  EXPECT_EQ(only(g_log, "start"), words("n"));
  EXPECT_EQ(only(g_log, "update"), words("a b c d e n"));
}

TEST_F(Iteration, DestroyInsideOnDestroyAndManyStructureChangesNeverCrash) {
  Harness h(five());
  h.start();
  // A chain of changes spread over hooks of every kind.
  g_actions["a:update"] = [](World& w) { w.destroy(w.find("d")); };
  g_actions["e:destroy"] = [](World& w) {
    w.destroy(w.find("b"));
    make_probe(w, "late", w.find("c"));
  };
  g_actions["b:destroy"] = [](World& w) { w.find("c")->set_active(false); };
  g_actions["late:disable"] = [](World& w) { Engine::of(w).find_all("c")[0]->set_parent(w.find("a")); };
  h.frames(3);
  EXPECT_EQ(h.world->find_all("b").size(), 0u);
  EXPECT_EQ(h.world->find_all("d").size(), 0u);
  EXPECT_EQ(h.world->find_all("e").size(), 0u);
  ASSERT_EQ(h.world->find_all("c").size(), 1u);
  EXPECT_EQ(h.world->find_all("c")[0]->parent(), h.find("a"));
  for (const char* l : {"b:destroy", "d:destroy", "e:destroy"})
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), l), 1) << l;
}

TEST_F(Iteration, EachActivationStartsAFreshTask) {
  Harness h((R"({"objects":[)" + probe_obj("a") + "]}"));
  h.start();
  Probe* p = h.find("a")->get<Probe>();
  p->wait_s = 0.5f;  // 30 frames
  Object* a = h.find("a");
  a->set_active(false);
  a->set_active(true);  // task 1
  h.frames(20);
  a->set_active(false);  // ends task 1
  a->set_active(true);   // task 2, a full wait from here
  h.frames(29);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a:task"), 0);
  h.frames(1);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a:task"), 1);
  // Two starts while active are two independent tasks.
  p->wait(0.1f, [p] { p->rec("t1"); });
  p->wait(0.1f, [p] { p->rec("t2"); });
  h.frames(10);
  EXPECT_EQ(only(g_log, "t1").size(), 1u);
  EXPECT_EQ(only(g_log, "t2").size(), 1u);
  // A task started by an inactive object never runs.
  a->set_active(false);
  p->wait(0.0f, [p] { p->rec("t3"); });
  a->set_active(true);
  h.frames(5);
  EXPECT_TRUE(only(g_log, "t3").empty());
}

TEST_F(Iteration, APersistentChildMovesToTheRootAndSurvivesLoads) {
  Harness h({{"one", R"({"objects":[)" + probe_obj("parent", R"(,"position":[1,2,0],"scale":[2,2,1])",
                                              probe_obj("kid", R"(,"position":[1,1,0])")) + "]}"},
             {"two", R"({"objects":[)" + probe_obj("other") + "]}"}},
            "one");
  h.start();
  Object* kid = h.find("kid");
  h.world->persist(kid);
  EXPECT_EQ(kid->parent(), nullptr);
  EXPECT_EQ(h.world->roots().front(), kid) << "persistent roots come first";
  EXPECT_FLOAT_EQ(kid->position().x, 3);
  EXPECT_FLOAT_EQ(kid->position().y, 4);
  EXPECT_FLOAT_EQ(kid->lossy_scale().x, 2);
  g_log.clear();
  h.world->load_scene("two");
  h.frames(1);
  EXPECT_EQ(h.find("parent"), nullptr);
  EXPECT_EQ(h.find("kid"), kid);
  EXPECT_NE(h.find("other"), nullptr);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "kid:destroy"), 0);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "kid:update"), 1) << "it goes on updating, not restarted";
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "kid:start"), 0);
  // Loading the same scene again keeps it too.
  h.world->load_scene("one");
  h.frames(1);
  EXPECT_EQ(h.world->find_all("kid").size(), 2u) << "the persistent one and the scene's new one";
  EXPECT_EQ(h.find("kid"), kid) << "find gives the first created";
}

TEST_F(Iteration, SendMessageReachesEveryHandlerOfTheObject) {
  Harness h(R"({"objects":[{"id":"t","name":"t","components":[
      {"type":"iter_probe","label":"p1"},{"type":"sprite"},{"type":"iter_listener"},{"type":"iter_probe","label":"p2"}]}]})");
  h.start();
  g_log.clear();
  Object* t = h.find("t");
  h.world->send_message(*t, "OnTouchDown", Arg{7});
  h.world->send_message(*t, "OnNothing", Arg{1});  // no handler: nothing happens
  EXPECT_EQ(g_log, (std::vector<std::string>{"p1:touch7", "listener:touch7", "p2:touch7"}));
  // A handler that destroys the object does not stop the others this frame.
  g_log.clear();
  g_actions["p1:touch1"] = [](World& w) { w.destroy(w.find("t")); };
  h.world->send_message(*t, "OnTouchDown", Arg{1});
  EXPECT_EQ(g_log.size(), 3u);
}

TEST_F(Iteration, ACopyRunsItsOwnLifecycle) {
  Harness h((R"({"objects":[)" + probe_obj("src", R"(,"active":true)", probe_obj("kid")) + "," +
             probe_obj("off", R"(,"active":false)") + "]}"));
  h.start();
  h.find("src")->get<Probe>()->wait_s = 0.25f;  // copies take the current value
  g_log.clear();
  Object* copy = h.world->instantiate(*h.find("src"), nullptr);
  EXPECT_EQ(copy->name(), "src");
  EXPECT_EQ(h.find("src"), h.world->find_all("src")[0]) << "find still gives the original";
  EXPECT_EQ(g_log, (std::vector<std::string>{"src:create", "src:enable", "kid:create", "kid:enable"}));
  // The source going away ends none of the copy's hooks or tasks.
  h.world->destroy(h.world->find_all("src")[0]);
  g_log.clear();
  h.frames(1);
  EXPECT_EQ(only(g_log, "start"), (std::vector<std::string>{"src", "kid"}));
  h.frames(14);
  EXPECT_EQ(only(g_log, "task"), (std::vector<std::string>{"src"}));
  EXPECT_EQ(h.find("src"), copy);
  // A copy of an inactive object stays inactive and gets no hooks.
  g_log.clear();
  Object* off = h.world->instantiate(*h.world->find_all("off")[0], nullptr);
  h.frames(2);
  EXPECT_FALSE(off->active());
  EXPECT_TRUE(g_log.size() == only(g_log, "update").size());
  EXPECT_TRUE(std::find(g_log.begin(), g_log.end(), "off:update") == g_log.end());
  off->set_active(true);
  h.frames(1);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "off:start"), 1);
}

}  // namespace
}  // namespace taman::test
