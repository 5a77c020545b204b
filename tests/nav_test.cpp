// Page sets and their buttons, and the swipe view, driven through scenes and
// play scripts: wrap rules, the stored page, the page number, hiding at the
// ends, and the swipe view's windows and easing.
#include <gtest/gtest.h>

#include "harness.h"
#include "scene_builder.h"
#include "nav/nav.h"

namespace taman::test {
namespace {


// A page set "Set" of `n` pages P0.. with the given nav_menu fields, a result
// object "Hasil" (hidden) and a label "Nomor".
std::string page_set(int n, const std::string& fields) {
  std::string pages;
  for (int i = 0; i < n; ++i)
    pages += std::string(i ? "," : "") + R"({"id":"p)" + std::to_string(i) + R"(","name":"P)" + std::to_string(i) + "\"}";
  return R"({"id":"set","name":"Set","components":[{"type":"nav_menu","hasil":"hasil","nomor":"nomor")" + fields +
         R"(}],"children":[)" + pages + R"(]},
    {"id":"hasil","name":"Hasil","active":false},
    {"id":"nomor","name":"Nomor","components":[{"type":"text_label"}]})";
}

struct Open {
  int pages;
  const char* fields;
  int stored;  // -1: nothing stored
  int step;  // a set_active after the start; 0: none
  const char* want_page;   // the page active in the hierarchy, "" if none
  bool set_shown, hasil_shown;
  int urutan;
  int pos_materi;
};

TEST(Nav, PageSetsOpenStepAndWrapAndStoreThePage) {
  const Open cases[] = {
      {5, "", -1, 0, "P0", true, false, 0, 0},
      {5, "", 2, 0, "P2", true, false, 2, 2},
      {3, "", 7, 0, "P0", true, false, 0, 0},                 // the stored page past the end wraps to 0
      {3, R"(,"no_reapet":true)", 7, 0, "", false, true, 0, 0},  // ... or gives way to hasil at once
      {5, R"(,"no_perf":true,"urutan":2)", 4, 0, "P2", true, false, 2, 4},  // never reads nor writes
      {5, R"(,"urutan":1)", 2, 0, "P3", true, false, 3, 3},     // the stored page is added to the editor page
      {5, "", 4, 1, "P0", true, false, 0, 0},
      {5, R"(,"no_reapet":true)", 4, 1, "", false, true, 4, 4},
      {5, R"(,"no_reapet":true)", -1, -1, "P4", true, false, 4, 4},
      {5, "", 1, 9, "P0", true, false, 0, 0},  // a big step past the end
      {5, "", 1, -9, "P4", true, false, 4, 4},
  };
  for (const Open& c : cases) {
    SCOPED_TRACE(std::string(c.fields) + " stored " + std::to_string(c.stored) + " step " + std::to_string(c.step));
    Harness h(scene(page_set(c.pages, c.fields)));
    if (c.stored >= 0) h.world->store().set_int("pos_materi", c.stored);
    h.start();
    if (c.step) h.world->find_all("Set")[0]->get<nav_menu>()->set_active(c.step);
    h.frames(1);
    std::string shown;
    for (int i = 0; i < c.pages; ++i) {
      Object* p = h.world->find_all("P" + std::to_string(i))[0];
      if (p->active()) shown += p->name();
    }
    EXPECT_EQ(shown, c.want_page);
    Object* set = h.world->find_all("Set")[0];
    EXPECT_EQ(set->active(), c.set_shown);
    EXPECT_EQ(h.world->find_all("Hasil")[0]->active(), c.hasil_shown);
    auto* m = set->get<nav_menu>();
    EXPECT_EQ(m->urutan, c.urutan);
    // Exactly one page has its own flag on, also on a hidden set.
    int own = 0;
    for (Object* p : set->children()) own += p->active_self();
    EXPECT_EQ(own, 1);
    const StoreValue* v = h.world->store().find("pos_materi");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->i, c.pos_materi);
  }
}

TEST(Nav, ThePageNumberAndButtonsThatHideAtTheEnds) {
  // "kanan" steps both sets; its hiding follows the first (5 pages) only.
  auto button = [](const std::string& name, int step, const std::string& x) {
    return R"({"id":")" + name + R"(","name":")" + name + R"(","position":[)" + x +
           R"(,-3,0],"components":[{"type":"sprite"},{"type":"box_collider_2d"},{"type":"nav_control","nav_menu":["set","set2"],"kontrol":)" +
           std::to_string(step) + "}]}";
  };
  Harness h(scene(page_set(5, "") + "," + button("kanan", 1, "3") + "," + button("kiri", -1, "-3") + "," +
                  button("lain", 1, "0") + R"(,
    {"id":"set2","name":"Set2","components":[{"type":"nav_menu","no_perf":true}],"children":[{"id":"q0","name":"Q0"},{"id":"q1","name":"Q1"}]})"));
  h.start();
  auto fails = h.play(R"(
    expect text Nomor "1 / 5"
    expect enabled kiri sprite false
    expect enabled kiri box_collider_2d false
    expect enabled kanan sprite true
    tap kanan
    expect text Nomor "2 / 5"
    expect active Q1 true
    expect enabled kiri sprite true
    tap kanan
    tap kanan
    tap kanan
    expect text Nomor "5 / 5"
    expect active Q0 true
    expect enabled kanan sprite false
    expect enabled kanan box_collider_2d false
    tap kanan
    expect text Nomor "5 / 5"
    tap lain
    expect text Nomor "1 / 5"
    expect active Q1 true
    expect enabled lain sprite true
    tap kiri  # hidden on the first page: its collider is off, the release goes nowhere
    expect text Nomor "1 / 5"
    expect enabled lain sprite true
    expect store pos_materi int 0
  )");
  EXPECT_TRUE(fails.empty()) << ::testing::PrintToString(fails);
}

// A scroll view over `n` pages of 4 × 4 side by side, with its bar "Bar",
// the swipe view on the content and a label "Nomor".
std::string swipe_scene(int n) {
  std::string pages;
  for (int i = 0; i < n; ++i)
    pages += std::string(i ? "," : "") + R"({"id":"p)" + std::to_string(i) + R"(","name":"P)" + std::to_string(i) +
             R"(","position":[)" + std::to_string(4 * i) + R"(,0,0],"components":[{"type":"sprite","size":[4,4,0]}]})";
  return scene(R"(
    {"id":"view","name":"View","components":[{"type":"scroll_view","width":4,"height":4,"content":"pages","vertical":false,
       "horizontal_scrollbar":"bar"}],
     "children":[{"id":"pages","name":"Pages","components":[{"type":"swipe_control","nomor":"nomor","scrollbar":"bar"}],
       "children":[)" + pages + R"(]}]},
    {"id":"bar","name":"Bar","position":[0,-3,0],"components":[{"type":"scroll_bar","width":4,"height":0.5}]},
    {"id":"nomor","name":"Nomor","position":[0,3,0],"components":[{"type":"text_label"}]})");
}

TEST(Nav, TheSwipeViewSnapsToTheWindowThatHoldsWhereItWasLetGo) {
  struct Case {
    int pages;
    float let_go;
    float goal;
    const char* number;
  } cases[] = {
      {5, 0.6f, 0.5f, "3 / 5"}, {5, 0.63f, 0.75f, "4 / 5"}, {5, 0.1f, 0.0f, "1 / 5"}, {2, 0.45f, 0.0f, "1 / 2"},
      {2, 0.55f, 1.0f, "2 / 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pages) + " pages let go at " + std::to_string(c.let_go));
    Harness h(swipe_scene(c.pages));
    h.start();
    ScrollBar* bar = h.find("Bar")->get<ScrollBar>();
    // Held: the view records the bar and does not move it.
    h.world->input().pointer = {640, 700, 0};
    h.world->input().pointer_down = true;
    h.frames(1);
    bar->set_value(c.let_go);
    h.frames(3);
    EXPECT_EQ(bar->value, c.let_go);
    EXPECT_EQ(h.find("Pages")->get<swipe_control>()->scroll_pos, c.let_go);
    h.world->input().pointer_down = false;
    h.frames(1);
    // One easing step: 30 % of the way.
    EXPECT_FLOAT_EQ(bar->value, c.let_go + (c.goal - c.let_go) * 0.3f);
    h.frames(120);
    EXPECT_NEAR(bar->value, c.goal, 1e-6);
    EXPECT_NEAR(h.find("Pages")->position().x, -4 * (c.pages - 1) * c.goal, 1e-4);
    EXPECT_EQ(h.find("Pages")->get<swipe_control>()->scroll_pos, c.let_go);  // the easing leaves it
    h.frames(1);
    EXPECT_EQ(h.find("Nomor")->get<TextLabel>()->text, c.number);
  }
}

TEST(Nav, SwipeButtonsOnePageAndBeforeTheFirstFrame) {
  {
    Harness h(swipe_scene(5));
    // Before the first frame there are no page positions: next() does nothing.
    h.start();  // (runs the first frame; the calls below come before the second)
    auto* s = h.find("Pages")->get<swipe_control>();
    swipe_control fresh;
    fresh.next();
    EXPECT_EQ(fresh.posisi, 0);
    EXPECT_EQ(fresh.scroll_pos, 0);
    fresh.prev();
    EXPECT_EQ(fresh.posisi, 0);
    auto expect = [&](const char* script) {
      auto fails = h.play(script);
      EXPECT_TRUE(fails.empty()) << ::testing::PrintToString(fails);
    };
    expect("expect field Pages swipe_control.pos [0,0.25,0.5,0.75,1]\n");
    s->prev();
    EXPECT_EQ(s->posisi, 0);
    s->next();
    s->next();
    EXPECT_EQ(s->scroll_pos, 0.5f);
    expect("wait 2s\nexpect text Nomor \"3 / 5\"\nexpect position Pages -8 0\n");
    for (int i = 0; i < 3; ++i) s->next();
    expect("wait 2s\nexpect text Nomor \"5 / 5\"\nexpect field Pages swipe_control.posisi 4\n");
    s->prev();
    expect("wait 2s\nexpect text Nomor \"4 / 5\"\n");
    EXPECT_EQ(s->posisi, 3);
  }
  {
    Harness h(swipe_scene(1));
    h.start();
    h.find("Bar")->get<ScrollBar>()->value = 0.4f;
    h.frames(30);
    auto* s = h.find("Pages")->get<swipe_control>();
    ASSERT_EQ(s->pos.size(), 1u);
    EXPECT_TRUE(std::isnan(s->pos[0]));
    EXPECT_EQ(h.find("Nomor")->get<TextLabel>()->text, "1 / 1");
    s->next();
    s->prev();
    EXPECT_EQ(s->posisi, 0);
  }
}

TEST(Nav, EmptyPageSetsAreContentErrorsAndHarmlessAtRunTime) {
  Harness h(scene(R"(
    {"id":"set","name":"Set","components":[{"type":"nav_menu","nomor":"nomor"}]},
    {"id":"nomor","name":"Nomor","components":[{"type":"text_label"}]},
    {"id":"kanan","name":"kanan","components":[{"type":"nav_control","nav_menu":[]}]},
    {"id":"swipe","name":"Swipe","components":[{"type":"swipe_control","nomor":"nomor","scrollbar":"bar"}]},
    {"id":"bar","name":"Bar","components":[{"type":"scroll_bar"}]})"));
  h.world->run_checks_on_load = false;
  EXPECT_EQ(scene_errors(*h.world, h.scenes_.at("s")),
            (std::vector<std::string>{
                "t.json: /objects/1/components/0: object \"Set\", component nav_menu: a page set needs at least one page (a child object)",
                "t.json: /objects/3/components/0/nav_menu: object \"kanan\", component nav_control, field nav_menu: a button named \"kanan\" needs at least one page set",
                "t.json: /objects/3/components/0: object \"kanan\", component nav_control: a button named \"kanan\" needs a sprite on its object",
                "t.json: /objects/3/components/0: object \"kanan\", component nav_control: a button named \"kanan\" needs a box_collider_2d on its object",
                "t.json: /objects/4/components/0: object \"Swipe\", component swipe_control: a swipe view needs at least one page (a child object)",
            }));
  h.start();
  h.frames(2);
  h.find("Set")->get<nav_menu>()->set_active(1);
  h.find("Swipe")->get<swipe_control>()->next();
  auto fails = h.play("wait 1f\nexpect text Nomor \"0 / 0\"\nexpect store pos_materi missing\n");
  EXPECT_TRUE(fails.empty()) << ::testing::PrintToString(fails);
}

}  // namespace
}  // namespace taman::test
