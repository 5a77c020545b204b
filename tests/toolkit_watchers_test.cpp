// Completion watchers, evaluated each frame.
#include <gtest/gtest.h>

#include "harness.h"
#include "scene_builder.h"
#include "platform/format.h"
#include "platform/engine.h"

namespace taman::test {
namespace {

// Appended to an object's fields to make it start inactive, hence the leading comma.
const std::string kOff = R"(,"active":false)";
// Hint objects: "Old" shown, "New" hidden.
const std::string kHints = obj("Old", "") + "," + obj("New", "", kOff);

class Watchers : public ::testing::Test {
 protected:
  void SetUp() override { register_all(); }
};

// The target count is compared for equality and is set to 0 by the switch itself. Two children
// against 3 do nothing for five frames. With T3 there are three, so the next frame hides Old,
// shows New and leaves jumlah_alat at 0. From then on the same comparison holds only when no child
// is left.
TEST_F(Watchers, CekAlatSwitchesOnTheFrameItHasTheCountThenWatchesForNoChildren) {
  Harness h(bare_scene(obj("Target", R"({"type":"cek_alat","jumlah_alat":3,"petunjuknonaktif":"Old","petunjukaktif":"New"})",
                      "", obj("T1", "") + "," + obj("T2", "")) +
                  "," + obj("T3", "") + "," + kHints));
  h.start();
  expect_ok(h.play("wait 5f\nexpect active Old true\nexpect active New false"));
  Object* target = h.find("Target");
  h.find("T3")->set_parent(target);
  expect_ok(h.play(R"(
    wait 1f
    expect active Old false
    expect active New true
    expect field Target cek_alat.jumlah_alat 0
  )"));
  // Now compared with 0: no switch while children remain, one on every frame without.
  Object* old_hint = h.world->find_all("Old")[0];
  // Puts the hint back by hand. It stays on for three frames because three children are not equal
  // to the new count of 0.
  old_hint->set_active(true);
  h.frames(3);
  EXPECT_TRUE(old_hint->active_self());
  while (target->child_count()) target->child(0)->set_parent(nullptr);
  // All children have been moved to the root by now, so 0 equals 0. Old is switched on before each
  // frame and found off after it, which shows that the switch is repeated and not done once.
  for (int i = 0; i < 3; ++i) {
    old_hint->set_active(true);
    h.frames(1);
    EXPECT_FALSE(old_hint->active_self()) << "frame " << i;
  }
}

// Both flags have to be on; one of them is not enough. The component only ever shows Go: when B1
// is switched off afterwards, Go stays on.
TEST_F(Watchers, CekBahanShowsTheButtonOnlyWhenBothAreActiveAndNeverHidesIt) {
  struct Case {
    bool b1, b2, shown;
  };
  for (const Case& c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                        Case{true, true, true}}) {
    SCOPED_TRACE(::testing::Message() << c.b1 << c.b2);
    // The watched objects sit under an inactive parent: their own flags count.
    Harness h(bare_scene(obj("W", R"({"type":"cek_bahan","bahan1":"B1","bahan2":"B2","tombol":"Go"})") + "," +
                    obj("Hidden", "", kOff,
                        obj("B1", "", c.b1 ? "" : kOff) + "," + obj("B2", "", c.b2 ? "" : kOff)) +
                    "," + obj("Go", "", kOff)));
    h.start();
    h.frames(2);
    // Go starts inactive, so it is fetched with find_all, as are B1 and B2 under their inactive
    // parent.
    Object* go = h.world->find_all("Go")[0];
    EXPECT_EQ(go->active_self(), c.shown);
    if (c.shown) {
      h.world->find_all("B1")[0]->set_active(false);
      h.frames(2);
      EXPECT_TRUE(go->active_self());
    }
  }
}

// Without children the statement "all are hidden" would be true of nothing at all, and a plain
// loop over the children would fire. The third case holds the component to the opposite: it needs
// at least one child.
TEST_F(Watchers, CekBajuFiresEveryFrameWhileAllChildrenAreHiddenAndNeverWithoutChildren) {
  struct Case {
    const char* name;
    std::string children;
    bool fires;
  };
  const Case cases[] = {
      {"all hidden", obj("C1", "", kOff) + "," + obj("C2", "", kOff), true},
      {"one shown", obj("C1", "", kOff) + "," + obj("C2", ""), false},
      {"no children", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(bare_scene(obj("Shirts", R"({"type":"cek_baju","objekactive":"New","objeknonactive":"Old"})", "",
                        c.children) +
                    "," + kHints));
    h.start();
    Object* fresh = h.world->find_all("New")[0];
    Object* old_hint = h.world->find_all("Old")[0];
    for (int i = 0; i < 3; ++i) {
      // Both hints are set to their unswitched state before each frame, so a firing watcher must
      // switch them anew each time, and an idle one leaves them exactly so.
      fresh->set_active(false);
      old_hint->set_active(true);
      h.frames(1);
      EXPECT_EQ(fresh->active_self(), c.fires) << "frame " << i;
      EXPECT_EQ(old_hint->active_self(), !c.fires) << "frame " << i;
    }
  }
}

// The score is compared exactly, without a tolerance. 10.000001f is stored as the float next above
// 10, about 10.00000095, and must not fire even though it differs from 10 by less than a
// millionth.
TEST_F(Watchers, JumlahActionFiresOnlyOnFramesWithTheExactScore) {
  struct Case {
    float score;
    bool fires;
  };
  for (const Case& c : {Case{10.0f, true}, Case{9.5f, false}, Case{10.5f, false}, Case{10.000001f, false}}) {
    SCOPED_TRACE(c.score);
    // The score travels through the scene's text, so format_number has to write enough digits to
    // give the same float back. Rounded to "10", the last case would fire.
    Harness h(bare_scene(obj("Score",
                        R"({"type":"text_label"},{"type":"skor","score":)" + format_number(c.score) +
                            R"(},{"type":"jumlah_action","nilai":10,"objek":"Star"})") +
                    "," + obj("Star", "", kOff)));
    h.start();
    h.frames(1);
    EXPECT_EQ(h.world->find_all("Star")[0]->active_self(), c.fires);
  }
}

// The watcher compares the score it finds on a frame and knows nothing of the scores in between.
// With nilai 8 the step from 7 to 10 is missed, so Star stays off.
TEST_F(Watchers, JumlahActionNeverFiresForAScorePassingOverTheValueAndRefiresWhileEqual) {
  // Each tap adds 3: 4, 7, 10, 13. 8 is passed over; 10 is held for a while.
  auto make = [](int nilai) {
    // The watcher sits on the same object as the skor it reads, while Add reaches that skor by
    // name and adds on the press.
    return bare_scene(obj("Score",
                     R"({"type":"text_label"},{"type":"skor","score":4},{"type":"jumlah_action","nilai":)" +
                         std::to_string(nilai) + R"(,"objek":"Star"})") +
                 "," + obj("Star", "", kOff) + "," +
                 obj("Add", R"({"type":"box_collider_2d"},{"type":"skor_add","ondown":true,"skor":"Score","add_score":3})",
                     R"(,"position":[3,0,0])"));
  };
  {
    Harness h(make(8));
    h.start();
    expect_ok(h.play("tap Add\ntap Add\ntap Add\nwait 3f\nexpect active Star false"));
  }
  {
    Harness h(make(10));
    h.start();
    // Two taps bring 4 to 10. Star is then switched off by hand and must be back one frame later,
    // since the score still equals the value.
    expect_ok(h.play("tap Add\ntap Add\nwait 1f\nexpect active Star true"));
    Object* star = h.world->find_all("Star")[0];
    star->set_active(false);
    h.frames(1);
    EXPECT_TRUE(star->active_self());
    expect_ok(h.play("tap Add"));
    // Star is still on from the time at 10, so it is cleared after the tap that brings 13. Staying
    // off for two frames shows that the firing has ended.
    star->set_active(false);
    h.frames(2);
    EXPECT_FALSE(star->active_self());
  }
}

// Star exists, so the missing skor next to the watcher is what the load has to reject. One trace
// entry must name the file, the object and the missing component.
TEST_F(Watchers, JumlahActionWithoutASkorIsAContentError) {
  Store store;
  Engine w(AppInfo{}, store);
  EXPECT_FALSE(w.load_scene_text("s", bare_scene(obj("Score", R"({"type":"jumlah_action","nilai":1,"objek":"Star"})") +
                                                "," + obj("Star", "")),
                                 "s.json"));
  bool named = false;
  for (const auto& e : w.trace().entries())
    named = named || (e.text.find("s.json") != std::string::npos && e.text.find("Score") != std::string::npos &&
                      e.text.find("skor") != std::string::npos);
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace taman::test
