// The score counter's texts, the answer comparison and the clock text as
// tables, and the score components' behaviour in small scenes.
#include <gtest/gtest.h>

#include <cmath>

#include "harness.h"
#include "scene_builder.h"
#include "platform/format.h"
#include "platform/scene_file.h"
#include "platform/settings_keys.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "score/answers.h"
#include "score/skor.h"
#include "score/skor_add.h"
#include "score/timer.h"

namespace taman::test {
namespace {


// With puzzle_bagan set, the score is shown scaled by 1.25 and cut to a whole number, otherwise as
// it is. So 40 shows "40" or "50", and 10 with the flag gives 12.5 and shows "12".
struct ScoreText {
  float score;
  bool puzzle_bagan;
  const char* shown;
};

TEST(Skor, TextForAScore) {
  // The row for 84 marks where the scaling stops being plain: 84 * 1.25 would be 105, yet the
  // expected text is "104". Up to 80 the plain product holds, and the next test relies on that
  // bound. Negative scores and fractions are listed too, so a change of number formatting shows up
  // here.
  const ScoreText cases[] = {
      {40, false, "40"}, {40, true, "50"},  {10, true, "12"},   {80, true, "100"}, {84, true, "104"},
      {0, false, "0"},   {0, true, "0"},    {-1, false, "-1"},  {-1, true, "-1"},  {20, false, "20"},
      {2.5f, false, "2.5"}, {0.1f, false, "0.1"}, {-0.5f, false, "-0.5"}, {1000000, false, "1000000"},
  };
  for (const auto& c : cases) {
    // scorebaru is an output argument. It starts at -7, a value that no row has as its score, so a
    // write in the rows without the flag would be noticed.
    float scorebaru = -7;
    EXPECT_EQ(skor::text_for(c.score, c.puzzle_bagan, scorebaru), c.shown) << c.score << " " << c.puzzle_bagan;
    if (!c.puzzle_bagan) {
      EXPECT_EQ(scorebaru, -7) << "scorebaru is kept outside \"puzzle bagan\"";
    }
  }
}

TEST(Skor, PercentOfEveryWholeScoreUpTo80IsTheWholePartOfTimes125) {
  // 1.25 has an exact binary form, so the expected product carries no rounding error before it is
  // cut: 7 gives 8.75 and shows "8". The loop ends at 80 because the rule differs above it, as the
  // row for 84 shows.
  for (int s = 0; s <= 80; ++s) {
    float scorebaru = 0;
    EXPECT_EQ(skor::text_for(float(s), true, scorebaru), std::to_string(int(std::trunc(s * 1.25)))) << s;
  }
}

// One comparison of an expected answer (key) with what a player typed.
struct Match {
  const char* key;
  const char* typed;
  bool same;
};

TEST(Answers, MatchIgnoresOnlyLetterCase) {
  // Spaces and accents count: "apel " and "CAFE" fail, while "CAFÉ" matches "Café", so case
  // folding has to reach beyond ASCII. In the last row the literal is split because the a would
  // otherwise be read as a further digit of the hex escape. That row also shows that a byte which
  // is not valid UTF-8 is compared as it stands.
  const Match cases[] = {
      {"Apel", "APEL", true},   {"Apel", "apel", true},     {"Apel", "aPeL", true},   {"Apel", "apel ", false},
      {"Apel", " Apel", false}, {"", "", true},             {"", " ", false},         {"Apel", "", false},
      {"é", "É", true},         {"Café", "CAFÉ", true},     {"Café", "CAFE", false},  {"Ñandú", "ñANDÚ", true},
      {"a,b", "A, B", false},   {"buah-buahan", "BUAH-BUAHAN", true}, {"Σοφία", "ΣΟΦΊΑ", true},
      {"\xff" "a", "\xff" "A", true},
  };
  for (const auto& c : cases) EXPECT_EQ(answer_matches(c.key, c.typed), c.same) << c.key << " / " << c.typed;
}

TEST(Answers, UpperCaseKeepsInvalidBytesAndLength) {
  EXPECT_EQ(to_upper_utf8("é"), "É");
  EXPECT_EQ(to_upper_utf8("a\xc3"), "A\xc3");     // a cut sequence is kept as it is
  // The length 3 is passed because a plain C string would end at the zero byte, and the b after it
  // would never be tested.
  EXPECT_EQ(to_upper_utf8(std::string("a\0b", 3)), std::string("A\0B", 3));
}

TEST(Timer, ClockText) {
  // Seconds are cut toward zero, not rounded: 9.99 shows "09", where rounding would give "10". A
  // clock that has run slightly past its end, at -0.01, still shows "00" without a minus sign.
  const struct {
    float menit, detik;
    const char* shown;
  } cases[] = {
      {5, 7.4f, "05 : 07"}, {12, 30, "12 : 30"}, {0, 0, "00 : 00"},   {0, -0.01f, "00 : 00"},
      {0, 59, "00 : 59"},   {1, 9.99f, "01 : 09"}, {10, 0, "10 : 00"}, {99, 10, "99 : 10"},
  };
  for (const auto& c : cases) EXPECT_EQ(timer::clock_text(c.menit, c.detik), c.shown) << c.menit << " " << c.detik;
}

// Grandparent "Page" with children A, B and the timer's holder (so the timer
// stays active after the switch).
std::string timer_scene(float menit, float detik) {
  // A starts active and B inactive, so a switch changes both flags. std::to_string writes a fixed
  // form such as 0.000000, which JSON reads as a number.
  return scene(R"({"id":"page","name":"Page","children":[{"id":"a","name":"A"},{"id":"b","name":"B","active":false},
    {"id":"h","name":"Holder","children":[{"id":"t","name":"Clock","components":[{"type":"text_label"},
    {"type":"timer","menit":)" + std::to_string(menit) + R"(,"detik":)" + std::to_string(detik) + "}]}]}]}");
}

// With both times at 0 the clock has already run out at the start, so the test sees just the
// switching and no countdown.
TEST(Timer, ZeroSwitchesOnTheSecondFrameAndAgainEverySecondFrame) {
  Harness h(timer_scene(0, 0));
  // The objects are looked up through find_all because it also returns inactive ones, and
  // active_self reads the object's own flag. Each call looks the object up anew.
  auto A = [&] { return h.world->find_all("A")[0]->active_self(); };
  auto B = [&] { return h.world->find_all("B")[0]->active_self(); };
  h.start();  // frame 1
  EXPECT_TRUE(A());
  EXPECT_FALSE(B());
  h.frames(1);  // frame 2
  EXPECT_FALSE(A());
  EXPECT_TRUE(B());
  EXPECT_EQ(h.find("Clock")->get<TextLabel>()->text, "00 : 00");
  // A is turned on again by hand to show that the switch is not a one-time event: frame 3 leaves A
  // alone and frame 4 turns it off again.
  h.world->find_all("A")[0]->set_active(true);
  h.frames(1);
  EXPECT_TRUE(A());
  h.frames(1);
  EXPECT_FALSE(A());
  EXPECT_EQ(h.find("Clock")->get<TextLabel>()->text, "00 : 00");
}

TEST(Timer, CountsOnlyWhileActiveAndSurvivesAMissingGrandparent) {
  Harness h(scene(R"({"id":"p","name":"P","children":[{"id":"t","name":"Clock","components":[{"type":"text_label"}]}]})"));
  h.start();
  // Built at run time, where no scene check ran: no grandparent, no label.
  Object* lone = h.world->create("Lone");
  // A timer added from code does not pass the content checks made when a scene is loaded, so it
  // has to cope by itself with a missing grandparent and label. Clock below has a label and a
  // parent, but no grandparent either.
  timer* bare = lone->add<timer>();
  timer* t = h.find("Clock")->add<timer>();
  t->detik = 2;
  // 30 frames take half a second off the 2 seconds, so one frame counts as 1/60 s. The tolerance
  // in the next check allows for the rounding of repeated float subtractions.
  h.frames(30);
  EXPECT_NEAR(t->detik, 1.5f, 1e-4);
  // Deactivating does not destroy the object, so the pointer t stays usable. The next 30 frames
  // must leave detik at 1.5.
  h.find("Clock")->set_active(false);
  h.frames(30);
  EXPECT_NEAR(t->detik, 1.5f, 1e-4);
  h.frames(10);
  EXPECT_EQ(bare->detik, 0);  // switching every second frame, with nothing to switch
  EXPECT_EQ(h.find("Lone"), lone);
}

// A counter, an adder with a collider, and an answer button.
const std::string kScoreScene = scene(R"(
  {"id":"c","name":"Counter","components":[{"type":"text_label"},{"type":"skor","score":5,"teks_after":" poin"}]},
  {"id":"add","name":"Adder","components":[{"type":"box_collider_2d","size":[2,2]},
     {"type":"skor_add","ondown":ONDOWN,"skor":"c","add_score":3}]},
  {"id":"in","name":"Answer","position":[4,0,0],"components":[{"type":"rich_text_input","width":2,"height":1}]},
  {"id":"go","name":"Next","position":[-4,0,0],"components":[{"type":"button","width":2,"height":1,
     "on_click":[{"target":"go","component":"tombol_lanjut","op":"lanjut","arg":"Kucing"}]},
     {"type":"tombol_lanjut","jawaban":"in","add_skor":"add"}]})");

std::string score_scene(bool ondown) {
  std::string s = kScoreScene;
  // The search is case-sensitive, so it skips the key "ondown" and finds the placeholder after it;
  // 6 is the placeholder's length. The scene is not valid JSON until this replacement is made.
  s.replace(s.find("ONDOWN"), 6, ondown ? "true" : "false");
  return s;
}

TEST(SkorAdd, ReleaseAddsOnlyWithOndownOperationsAlways) {
  for (bool ondown : {false, true}) {
    Harness h(score_scene(ondown));
    // A value left over from earlier play is stored before the first frame, and the counter must
    // overwrite it with its own 5.
    h.store->set_float(keys::score, 99);
    h.start();
    EXPECT_EQ(h.store->get_float(keys::score), 5) << "the counter's first frame replaces an older score";
    EXPECT_EQ(h.find("Counter")->get<TextLabel>()->text, "5 poin");
    // The tap presses and releases on the adder's collider. With ondown it adds add_score, 5 + 3 =
    // 8; without it the score stays 5.
    h.play("tap Adder");
    auto* c = h.find("Counter")->get<skor>();
    EXPECT_EQ(c->score, ondown ? 8 : 5);
    auto* a = h.find("Adder")->get<skor_add>();
    // The four direct calls below must work for both settings of ondown. Add_Score adds 3, the two
    // Add_Score_kondisi calls together add 3 and add_skor_baru adds its argument, -20: a change of
    // -14, so 8 becomes -6 and 5 becomes -9.
    float before = c->score;
    a->Add_Score();
    a->Add_Score_kondisi(false);
    a->Add_Score_kondisi(true);
    a->add_skor_baru(-20);
    EXPECT_EQ(c->score, before + 3 + 3 - 20);
    // The score field changes at once, but the label and the store are read after a further frame,
    // in which the counter passes its score on.
    h.frames(1);
    EXPECT_EQ(h.find("Counter")->get<TextLabel>()->text, format_number(before - 14) + " poin");
    EXPECT_EQ(h.store->get_float(keys::score), before - 14);
  }
}

// The adder's add_score is 3, so the steps of 20 come from the button's own rule and not from that
// field.
TEST(TombolLanjut, AddsExactly20PerMatchingCallAndNothingOtherwise) {
  Harness h(score_scene(false));
  h.start();
  // "kucing!" does not match "Kucing", so the first tap leaves 5. Typing nothing and then a
  // backspace removes the "!", and the answer matches apart from case: 25 after one tap, 45 after
  // the next. A repeated correct tap counts again.
  auto failures = h.play(R"(
type Answer "kucing!"
tap Next
expect text Counter "5 poin"
type Answer ""
backspace
tap Next
expect text Counter "25 poin"
tap Next
expect text Counter "45 poin"
expect store score float 45
)");
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST(Jawab, SwitchesOnThenOffOrLoadsTheScene) {
  std::string objs = R"(
    {"id":"in","name":"Answer","components":[{"type":"rich_text_input"}]},
    {"id":"on","name":"On","active":false}, {"id":"off","name":"Off"},
    {"id":"j","name":"J","components":[{"type":"jawab","input_jawaban":"in","objek_aktif":"on","objek_non_aktif":"off"}]},
    {"id":"k","name":"K","components":[{"type":"jawab","input_jawaban":"in","objek_aktif":"off","objek_non_aktif":"off"}]},
    {"id":"l","name":"L","components":[{"type":"jawab","input_jawaban":"in","open_scene":true,"scene":"next"}]})";
  // The scene "next" has to exist in the app, because a jawab with open_scene that names an
  // unknown scene is a content error.
  Harness h({{"s", scene(objs)}, {"next", scene(R"({"id":"x","name":"X"})")}}, "s");
  h.start();
  // The typed text is set directly, without input events. The argument of jawaban is the expected
  // answer it is compared with, so "ayam " fails on its trailing space and "AYAM" matches.
  h.find("Answer")->get<RichTextInput>()->text = "Ayam";
  h.find("J")->get<jawab>()->jawaban("ayam ");
  EXPECT_FALSE(h.world->find_all("On")[0]->active_self());
  h.find("J")->get<jawab>()->jawaban("AYAM");
  EXPECT_TRUE(h.world->find_all("On")[0]->active_self());
  EXPECT_FALSE(h.world->find_all("Off")[0]->active_self());
  // The same object in both: activated first, then deactivated.
  h.world->find_all("Off")[0]->set_active(true);
  h.find("K")->get<jawab>()->jawaban("ayam");
  EXPECT_FALSE(h.world->find_all("Off")[0]->active_self());
  // The new scene's name is checked after one more frame, since loading is requested here and
  // takes effect with the frame.
  h.find("L")->get<jawab>()->jawaban("Ayam");
  h.frames(1);
  EXPECT_EQ(h.world->scene_name(), "next");
}

TEST(Skor, UsesTheTextLabelElseTheRichTextLabel) {
  Harness h(scene(R"(
    {"id":"a","name":"Both","components":[{"type":"text_label"},{"type":"rich_text_label"},{"type":"skor","score":20}]},
    {"id":"b","name":"Rich","components":[{"type":"rich_text_label"},{"type":"skor","score":-1}]})"));
  h.start();
  EXPECT_EQ(h.find("Both")->get<TextLabel>()->text, "20");
  EXPECT_EQ(h.find("Both")->get<RichTextLabel>()->text, "");
  EXPECT_EQ(h.find("Rich")->get<RichTextLabel>()->text, "-1");
  // A counter added at run time without any label still stores its score.
  Object* o = h.world->create("Bare");
  // The score is set before the component's first frame. The other two counters hold 20 and -1 and
  // share the same store key, so reading 7 afterwards shows that the unlabelled counter wrote its
  // value.
  o->add<skor>()->score = 7;
  h.frames(2);
  EXPECT_EQ(h.store->get_float(keys::score), 7);
}

// One content check. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores; objects is JSON text placed after the camera in the scene.
struct CheckCase {
  const char* name;
  std::string objects;
  std::string error;  // a part of the first error line; empty: no problem
};

// GoogleTest finds this function by the argument's type, so it has to stay in the namespace of
// CheckCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class ScoreChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ScoreChecks, ReportContentErrorsAtLoad) {
  const CheckCase& c = GetParam();
  // The harness supplies the world to check against. Its scene list contains "next", which the
  // jawab cases use as a valid target, while "nxt" is missing from it.
  Harness h({{"s", scene(R"({"id":"x","name":"X"})")}, {"next", scene(R"({"id":"x","name":"X"})")}}, "s");
  const std::vector<std::string> errors = scene_errors(*h.world, scene(c.objects));
  if (c.error.empty()) {
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  } else {
    // The first line names the problem (a missing component may be followed by
    // a line about the then empty required reference).
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    // rfind with position 0 can match only at the start of the line, so this tests for a prefix:
    // the error has to begin with the file and the path into its objects.
    EXPECT_EQ(errors[0].rfind("t.json: /objects/", 0), 0u) << errors[0];
  }
}

const std::string kCounter = R"({"id":"c","name":"Counter","components":[{"type":"text_label"},{"type":"skor"}]})";
const std::string kInput = R"({"id":"in","name":"Answer","components":[{"type":"rich_text_input"}]})";
// LABEL stands directly before the timer with no comma between them, so its replacement must bring
// its own. G is the grandparent of Clock and has three children, which meets the timer's need for
// at least two.
const std::string kPanels = R"({"id":"g","name":"G","children":[{"id":"a","name":"A"},{"id":"b","name":"B"},
   {"id":"p","name":"P","children":[{"id":"t","name":"Clock","components":[LABEL{"type":"timer"}]}]}]})";

std::string panels(bool label) {
  std::string s = kPanels;
  // Without a label the placeholder is replaced by nothing, which leaves the timer as the sole
  // component and the array still valid JSON.
  s.replace(s.find("LABEL"), 5, label ? R"({"type":"text_label"},)" : "");
  return s;
}

// The failing cases set up the other references correctly, so the first error line is about the
// intended field. jawab_scene_ok leaves out both object references and passes because open_scene
// is true; without open_scene, a missing objek_non_aktif is reported. The two failing grandparent
// cases differ in depth: one has just P above Clock, the other has G with P as its single child.
INSTANTIATE_TEST_SUITE_P(
    Score, ScoreChecks,
    ::testing::Values(
        CheckCase{"skor_ok", kCounter, ""},
        CheckCase{"skor_rich_ok", R"({"id":"c","name":"C","components":[{"type":"rich_text_label"},{"type":"skor"}]})", ""},
        CheckCase{"skor_without_label", R"({"id":"c","name":"Counter","components":[{"type":"skor"}]})",
                  "object \"Counter\", component skor: the object has neither a text_label nor a rich_text_label"},
        CheckCase{"skor_add_ok", kCounter + R"(,{"id":"s","name":"Add","components":[{"type":"skor_add","skor":"c"}]})", ""},
        CheckCase{"skor_add_unset", R"({"id":"s","name":"Add","components":[{"type":"skor_add"}]})",
                  "component skor_add, field skor: a required reference is not set"},
        CheckCase{"skor_add_object_without_skor",
                  R"({"id":"n","name":"Plain"},{"id":"s","name":"Add","components":[{"type":"skor_add","skor":"n"}]})",
                  "field skor: object \"Plain\" has no skor component"},
        CheckCase{"tombol_lanjut_without_skor_add",
                  kInput + R"(,{"id":"n","name":"Plain"},{"id":"t","name":"T","components":[{"type":"tombol_lanjut","jawaban":"in","add_skor":"n"}]})",
                  "field add_skor: object \"Plain\" has no skor_add component"},
        CheckCase{"tombol_lanjut_without_input",
                  kCounter + R"(,{"id":"s","name":"Add","components":[{"type":"skor_add","skor":"c"}]},{"id":"t","name":"T","components":[{"type":"tombol_lanjut","add_skor":"s"}]})",
                  "component tombol_lanjut, field jawaban: a required reference is not set"},
        CheckCase{"jawab_switch_ok",
                  kInput + R"(,{"id":"j","name":"J","components":[{"type":"jawab","input_jawaban":"in","objek_aktif":"in","objek_non_aktif":"in"}]})", ""},
        CheckCase{"jawab_without_objects",
                  kInput + R"(,{"id":"j","name":"J","components":[{"type":"jawab","input_jawaban":"in","objek_aktif":"in"}]})",
                  "field objek_non_aktif: a required reference is not set"},
        CheckCase{"jawab_scene_ok",
                  kInput + R"(,{"id":"j","name":"J","components":[{"type":"jawab","input_jawaban":"in","open_scene":true,"scene":"next"}]})", ""},
        CheckCase{"jawab_unknown_scene",
                  kInput + R"(,{"id":"j","name":"J","components":[{"type":"jawab","input_jawaban":"in","open_scene":true,"scene":"nxt"}]})",
                  "field scene: \"nxt\" is not a scene of this app"},
        CheckCase{"jawab_input_of_wrong_kind",
                  R"({"id":"in","name":"Plain","components":[{"type":"text_input"}]},{"id":"j","name":"J","components":[{"type":"jawab","input_jawaban":"in","open_scene":true,"scene":"next"}]})",
                  "field input_jawaban: object \"Plain\" has no rich_text_input component"},
        CheckCase{"timer_ok", panels(true), ""},
        CheckCase{"timer_without_label", panels(false), "component timer: the object has no text_label"},
        CheckCase{"timer_without_grandparent",
                  R"({"id":"p","name":"P","children":[{"id":"t","name":"Clock","components":[{"type":"text_label"},{"type":"timer"}]}]})",
                  "object \"P/Clock\", component timer: the object needs a grandparent with at least two children"},
        CheckCase{"timer_grandparent_with_one_child",
                  R"({"id":"g","name":"G","children":[{"id":"p","name":"P","children":[{"id":"t","name":"Clock","components":[{"type":"text_label"},{"type":"timer"}]}]}]})",
                  "needs a grandparent with at least two children"}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace taman::test
