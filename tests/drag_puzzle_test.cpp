// reset_drag, random_pos_puzzle and puzzle_selesai through scenes.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "drag/drag_objek.h"
#include "drag/puzzle.h"
#include "harness.h"
#include "scene_builder.h"
#include "platform/physics2d.h"
#include "platform/sprite.h"

namespace taman::test {
namespace {


json cam() { return json_obj("cam", {0, 0, -10}, {{{"type", "camera"}, {"size", 5}}}); }
// Keys in `drag` replace the defaults. Without "skor" among them, a correct drop makes the picture
// a child of its place; with it, the picture keeps its parent. new_z_Trans -1 puts a placed
// picture at z -1 from its place.
json picture(const std::string& id, Vec3 p, json drag = json::object(), bool reset = false) {
  json d = {{"type", "drag_objek"}, {"backspeed", 0.2}, {"new_z_Trans", -1}, {"target", {"Place"}},
            {"target_colider", false}, {"newScale_tempel", {1, 1, 1}}, {"newScale_drag", {1, 1, 1}}};
  d.update(drag);
  // The order matters: board() reaches the drag settings as components[2].
  json comps = {{{"type", "sprite"}}, box(), d};
  if (reset) comps.push_back({{"type", "reset_drag"}});
  return json_obj(id, p, comps);
}

class Puzzle : public ::testing::Test {
 protected:
  void SetUp() override { register_all(); }
  void run(const json& s, const std::string& script, WorldOptions opt = {}) {
    h = std::make_unique<Harness>(s.dump(), opt);
    h->start();
    auto f = h->play(script);
    std::string all;
    for (auto& l : f) all += l + "\n";
    EXPECT_TRUE(f.empty()) << all;
  }
  std::unique_ptr<Harness> h;
};

// A page holding a picture at `at` (under "Row") and its place at (3,0).
json page(Vec3 at) {
  // Row stands at x -1 so that local and world positions differ: a picture at local (-3,-1) is at
  // (-4,-1) in the world, and a reset that mixed the two would show.
  json row = json_obj("Row", {-1, 0, 0}, json::array(), {{"children", {picture("Pic", at, json::object(), true)}}});
  return {{"objects", {cam(), json_obj("Page", {0, 0, 0}, json::array(), {{"children", {row, json_obj("Place", {3, 0, 0}, {box(2, 2)})}}})}}};
}

TEST_F(Puzzle, ResetHidesForAMomentThenRestoresThePicture) {
  run(page({-3, -1, 0}), "");
  Object* pic = h->world->find_all("Pic")[0];
  EXPECT_FALSE(pic->get<Sprite>()->drawn());  // hidden at the start of the scene too
  h->frames(3);
  EXPECT_TRUE(pic->get<Sprite>()->drawn());
  // No counter is set, so this drop moves Pic from Row to Place, and the reset below has the
  // parent to undo as well as the position.
  EXPECT_TRUE(h->play("drag \"Pic\" \"Place\"\nwait 1s\nexpect position Place/Pic 3 0 -1").empty());
  EXPECT_FALSE(h->find("Place")->get<BoxCollider2D>()->enabled());
  // Showing the page again: hidden 0.05 s, then at rest under its first parent, draggable.
  Object* pg = h->find("Page");
  pg->set_active(false);
  // No frame runs between off and on, so the next check shows that the activation itself hides the
  // picture, not a later update.
  pg->set_active(true);
  EXPECT_FALSE(pic->get<Sprite>()->drawn());
  h->frames(2);  // 0.033 s
  EXPECT_FALSE(pic->get<Sprite>()->drawn());
  h->frames(2);
  EXPECT_TRUE(pic->get<Sprite>()->drawn());
  EXPECT_EQ(pic->parent()->name(), "Row");
  EXPECT_EQ(pic->local_position(), Vec3(-3, -1, 0));
  EXPECT_TRUE(pic->get<BoxCollider2D>()->enabled());
  EXPECT_TRUE(h->find("Place")->get<BoxCollider2D>()->enabled());
  auto* d = pic->get<drag_objek>();
  // dragging is true on a picture at rest that can be picked up and false on a placed one; it does
  // not mean that the picture is held.
  EXPECT_TRUE(d->dragging);
  EXPECT_FALSE(d->on_pos);
  EXPECT_EQ(d->target_active.get(), h->find("Place"));  // left as it was
}

// A rest position of (0,0,0) is the exception in the reset: the position is left alone, while size
// and box are still restored. The picture keeps (2,2,0) and its size goes from 3 back to 1.
TEST_F(Puzzle, ResetAtTheOriginIsNotMovedBack) {
  run(page({0, 0, 0}), "wait 5f");
  Object* pic = h->world->find_all("Pic")[0];
  pic->set_local_position({2, 2, 0});
  pic->set_local_scale({3, 3, 1});
  pic->get<BoxCollider2D>()->set_enabled(false);
  Object* pg = h->find("Page");
  pg->set_active(false);
  pg->set_active(true);
  h->frames(4);
  EXPECT_EQ(pic->local_position(), Vec3(2, 2, 0));
  EXPECT_EQ(pic->local_scale(), Vec3(1, 1, 1));
  EXPECT_TRUE(pic->get<BoxCollider2D>()->enabled());
}

TEST_F(Puzzle, DeactivatedDuringTheWaitStaysHiddenUntilShownAgain) {
  run(page({-3, -1, 0}), "wait 5f");
  Object* pic = h->world->find_all("Pic")[0];
  Object* pg = h->find("Page");
  pg->set_active(false);
  pg->set_active(true);
  h->frames(1);
  pg->set_active(false);
  // Ten frames are about 0.17 s, well past the 0.05 s wait begun by the earlier activation, so
  // that wait would have run out while the page was off.
  h->frames(10);
  pg->set_active(true);  // the object is shown again only by this activation's task
  EXPECT_FALSE(pic->get<Sprite>()->drawn());
  h->frames(4);
  EXPECT_TRUE(pic->get<Sprite>()->drawn());
}

json shuffled(int n) {
  json kids = json::array();
  // Piece i starts at x = 2i - 2 and z = i: three pieces take x -2, 0, 2 and z 0, 1, 2. z thus
  // serves as the number of the starting spot.
  for (int i = 0; i < n; ++i) kids.push_back(picture("P" + std::to_string(i), {float(i) * 2 - 2, 0, float(i)}));
  json parent = json_obj("Board", {0, 0, 0}, {{{"type", "random_pos_puzzle"}}}, {{"children", kids}});
  return {{"objects", {cam(), json_obj("Place", {0, 4, 0}, {box()}), parent}}};
}

TEST_F(Puzzle, ShuffleDealsEveryArrangementAlike) {
  std::map<std::string, int> seen;
  const int runs = 600;
  for (int seed = 0; seed < runs; ++seed) {
    WorldOptions opt;
    opt.seed = uint64_t(seed);
    run(shuffled(3), "", opt);
    std::string key;
    // The key lists the spots of P0, P1 and P2: "012" is the unchanged board, "201" means that P0
    // took the spot of P2.
    for (int i = 0; i < 3; ++i) key += std::to_string(int(h->find("P" + std::to_string(i))->position().z));
    ++seen[key];
  }
  ASSERT_EQ(seen.size(), 6u);  // the unchanged one included; z travels with x
  for (auto& [k, n] : seen) {
    // With 600 runs over six arrangements the standard deviation is about 9, so both limits lie
    // more than four deviations from 100. The seeds are fixed at 0 to 599.
    EXPECT_GT(n, 60) << k;  // 100 expected each; far outside chance otherwise
    EXPECT_LT(n, 140) << k;
  }
}

TEST_F(Puzzle, ShuffleComesBeforeThePiecesRecordTheirRest) {
  WorldOptions opt;
  opt.seed = 3;
  run(shuffled(1), "");
  EXPECT_EQ(h->find("P0")->position(), Vec3(-2, 0, 0));  // one child stays where it is
  for (uint64_t seed = 0; seed < 20; ++seed) {
    opt.seed = seed;
    run(shuffled(3), "wait 2f", opt);
    Object* p1 = h->find("P1");
    Vec3 rest = p1->position();
    // With P1 on its old spot, a rest recorded before the shuffle and one recorded after it look
    // the same, so another seed is tried.
    if (rest == Vec3(0, 0, 1)) continue;  // left in place by this shuffle
    // Dragged away and let go off every place: back to the shuffled spot.
    EXPECT_TRUE(h->play("drag \"P1\" 640 100\nwait 3s").empty());
    // Had the piece recorded its rest before the shuffle, it would glide to x 0, z 1 instead.
    EXPECT_NEAR(p1->position().x, rest.x, 1e-3);
    EXPECT_NEAR(p1->position().z, rest.z, 1e-3);
    return;
  }
  FAIL() << "no seed moved P1";
}

TEST_F(Puzzle, RandomWhenAllPositionsAreTakenDoesNothing) {
  run(shuffled(3), "wait 2f");
  Vec3 before = h->find("P0")->position();
  h->find("Board")->get<random_pos_puzzle>()->random(0);
  h->find("Board")->get<random_pos_puzzle>()->random(7);
  EXPECT_EQ(h->find("P0")->position(), before);
}

// A board of two pieces watched by puzzle_selesai.
json board(bool score, json finish) {
  json d = score ? json{{"skor", "Score"}, {"skor_tambah", 1}} : json::object();
  json watcher = {{"type", "puzzle_selesai"}, {"objek_aktif", {"Win"}}, {"objek_nonaktif", {"Hint"}}};
  watcher.update(finish);
  json pieces = {picture("A", {-4, -2, 0}, d), picture("B", {-2, -2, 0}, d)};
  json places = {json_obj("Place", {0, 2, 0}, {box(1.5, 1.5)}), json_obj("Place2", {3, 2, 0}, {box(1.5, 1.5)})};
  // B needs a place of its own, since the drop of A switches the box of Place off.
  pieces[1]["components"][2]["target"] = {"Place2"};
  // Tests address these objects by index: 5 is Board, 6 is Empty, which carries the same watcher
  // but has no children.
  return {{"objects",
           {cam(), json_obj("Score", {}, {{{"type", "skor"}}, {{"type", "text_label"}}}),
            json_obj("Win", {}, json::array(), {{"active", false}}), json_obj("Hint", {}),
            json_obj("Places", {}, json::array(), {{"children", places}}),
            json_obj("Board", {}, {watcher}, {{"children", pieces}}), json_obj("Empty", {}, {watcher})}}};
}

TEST_F(Puzzle, FinishedWhenEveryChildsBoxIsOff) {
  run(board(true, json::object()), R"(
    drag "A" "Place"
    expect active Win false
    drag "B" "Place2"
    expect active Win true
    expect active Hint false
  )");
  // Set again on every frame while finished.
  h->find("Win")->set_active(false);
  h->frames(1);
  EXPECT_TRUE(h->find("Win")->active());
  EXPECT_FALSE(h->find("Empty")->get<puzzle_selesai>()->selesai);  // no children: never finishes
  // A piece re-enabled: unfinished again, what was shown stays shown.
  h->find("A")->get<BoxCollider2D>()->set_enabled(true);
  h->frames(1);
  EXPECT_FALSE(h->find("Board")->get<puzzle_selesai>()->selesai);
  EXPECT_TRUE(h->find("Win")->active());
}

TEST_F(Puzzle, PiecesThatBecomeChildrenOfTheirPlacesNeverFinish) {
  // Without a counter each correct drop takes a child away from Board, from 2 to 1 to 0, and a
  // board with no children does not count as finished.
  run(board(false, json::object()), "drag \"A\" \"Place\"\ndrag \"B\" \"Place2\"\nwait 5f\nexpect active Win false");
  EXPECT_EQ(h->find("Board")->child_count(), 0u);
}

TEST_F(Puzzle, FinishedPuzzleLoadsTheNextScene) {
  json s = board(true, {{"pindah_scene", true}, {"nama_scene", "next"}});
  // Empty was given the same scene settings; they are turned off there so that only Board can ask
  // for the next scene.
  s["objects"][6]["components"][0]["pindah_scene"] = false;
  Harness hh({{"s", s.dump()}, {"next", R"({"objects":[]})"}}, "s");
  hh.start();
  auto f = hh.play("drag \"A\" \"Place\"\ndrag \"B\" \"Place2\"\nwait 2f\nexpect scene next");
  EXPECT_TRUE(f.empty()) << (f.empty() ? "" : f[0]);
}

TEST_F(Puzzle, ContentErrors) {
  struct Case {
    json scene;
    const char* what;
  };
  json no_box = board(true, json::object());
  no_box["objects"][5]["children"].push_back(json_obj("Deco", {}));
  json bad_scene = board(true, {{"pindah_scene", true}, {"nama_scene", "nowhere"}});
  // reset_drag needs a parent to return the picture to, and a picture at the top level of the
  // scene has none.
  json orphan = {{"objects", {cam(), picture("Pic", {}, json::object(), true)}}};
  const Case cases[] = {{no_box, "Deco"}, {bad_scene, "nowhere"}, {orphan, "parent"}};
  for (const Case& c : cases) {
    Harness hh(c.scene.dump());
    hh.start();
    EXPECT_EQ(hh.world->scene_name(), "") << c.what;
    bool named = false;
    for (const auto& l : hh.log_lines()) named = named || l.find(c.what) != std::string::npos;
    EXPECT_TRUE(named) << c.what;
  }
}

}  // namespace
}  // namespace taman::test
