// set_perf, get_perf and del_perf through scenes and play scripts, and the
// reset's single store transaction.
#include <gtest/gtest.h>

#include "harness.h"
#include "scene_builder.h"
#include "platform/settings_keys.h"
#include "platform/engine.h"

namespace taman::test {
namespace {

// A tappable object at x = 4 carrying the given component.
std::string button(const std::string& comp) {
  // The component text is pasted after a comma, so it must hold at least one component as JSON; an
  // empty string would leave a trailing comma in the list.
  return obj("Btn", R"({"type":"box_collider_2d","size":[1,1,0]},)" + comp, R"(,"position":[4,0,0])");
}
// Two input fields for the scenes whose set_perf copies typed text. They start with "Ani" and "12"
// and sit at x = -4, away from the button at x = 4.
const std::string kFields = obj("Name", R"({"type":"text_input","text":"Ani","width":3})", R"(,"position":[-4,2,0])") +
                            "," +
                            obj("Class", R"({"type":"rich_text_input","text":"12","width":3})", R"(,"position":[-4,-2,0])");

class Prefs : public ::testing::Test {
 protected:
  // Runs before each test body, and so before a test builds its own harness or engine and loads a
  // scene.
  void SetUp() override { register_all(); }
};

// Both onstart and onup are set, yet the start writes just the lists with values given in the
// scene. The two lists that read input fields wait for the tap, so nama and absen are still
// missing before it.
TEST_F(Prefs, SetPerfAtStartWritesOnlyTheFixedLists) {
  Harness h(scene(button(R"({"type":"set_perf","onstart":true,"onup":true,"perf_int":["pos_materi"],"value_int":[3],)"
                         R"("perf_float":["f"],"value_float":[0.5],"perf_string":["s"],"value_string":["hi"],)"
                         R"("perf_string_field":["nama"],"value_field":["Name"],)"
                         R"("perf_string_tmp_field":["absen"],"value_tmp_field":["Class"]})") +
                  "," + kFields));
  h.start();
  expect_ok(h.play(R"(
    expect store pos_materi int 3
    expect store f float 0.5
    expect store s string hi
    expect store nama missing
    expect store absen missing
    tap "Btn"
    expect store nama string Ani
    expect store absen string 12
  )"));
}

// Typing adds to the text already in the field: "Ani" and "ta" give "Anita", "12" and "3" give
// "123". The release reads the fields afresh instead of reusing what the press saved.
TEST_F(Prefs, SetPerfOnPressAndReleaseWritesTwiceTheSecondTimeWithTheTextsAtRelease) {
  Harness h(scene(button(R"({"type":"set_perf","ondown":true,"onup":true,"perf_string_field":["nama"],)"
                         R"("value_field":["Name"],"perf_string_tmp_field":["absen"],"value_tmp_field":["Class"]})") +
                  "," + kFields));
  h.start();
  expect_ok(h.play(R"(
    press "Btn"
    expect store nama string Ani
    type "Name" "ta"
    type "Class" "3"
    release
    expect store nama string Anita
    expect store absen string 123
  )"));
}

// Lists are written from front to back, so k gets 1 and then 2, and s ends as "c". The key t
// between the two entries for s keeps its own value "b".
TEST_F(Prefs, ALaterDuplicateKeyWins) {
  Harness h(scene(button(R"({"type":"set_perf","onstart":true,"perf_int":["k","k"],"value_int":[1,2],)"
                         R"("perf_string":["s","t","s"],"value_string":["a","b","c"]})")));
  h.start();
  expect_ok(h.play("expect store k int 2\nexpect store s string c\nexpect store t string b"));
}

// A key without a value stops its list there and the rest of the trigger.
// The checker refuses such scenes; here the checks are off to see the run.
TEST_F(Prefs, AShortValueListStopsItsWriteAndTheRestOfItsTrigger) {
  struct Case {
    const char* name;
    const char* lists;
    const char* expects;
  };
  // The expectations follow the write order: floats, ints, strings, then the two field lists. In
  // the first case f1 is written, f2 has no value, and i is never reached although its own list is
  // complete. What was written before the stop stays in the store.
  const Case cases[] = {
      {"short float list: nothing after it", R"("perf_float":["f1","f2"],"value_float":[1],"perf_int":["i"],"value_int":[1])",
       "expect store f1 float 1\nexpect store f2 missing\nexpect store i missing"},
      {"short int list", R"("perf_float":["f"],"value_float":[1],"perf_int":["a","b","c"],"value_int":[1,2],)"
                         R"("perf_string":["s"],"value_string":["x"])",
       "expect store f float 1\nexpect store a int 1\nexpect store b int 2\nexpect store c missing\nexpect store s missing"},
      {"short field list", R"("perf_string_field":["n1","n2"],"value_field":["Name"],)"
                           R"("perf_string_tmp_field":["t"],"value_tmp_field":["Class"])",
       "expect store n1 string Ani\nexpect store n2 missing\nexpect store t missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(scene(button(std::string(R"({"type":"set_perf","onup":true,)") + c.lists + "}") + "," + kFields));
    h.world->run_checks_on_load = false;
    h.start();
    expect_ok(h.play(std::string("tap \"Btn\"\n") + c.expects));
    EXPECT_EQ(h.log_lines().size(), 1u);
    // The size check above does not end the test when it fails, so an empty log has to be ruled
    // out before its first line is read.
    if (!h.log_lines().empty()) {
      EXPECT_NE(h.log_lines()[0].find("\"Btn\""), std::string::npos) << h.log_lines()[0];
    }
  }
}

// A faulty scene must be refused by the load, and the trace must say where the fault is.
TEST_F(Prefs, CheckerReportsShortValueListsUnsetFieldsAndMistypedRegisteredKeys) {
  struct Case {
    const char* comp;
    const char* field;
  };
  // A list that is too short is reported by its own name, a bad entry by name and index from 0, as
  // in value_field/0. The sixth case sets teks, but fieldtext selects field as the target, so
  // field is the one reported. The last reads score as an integer while it is registered as
  // another type.
  const Case cases[] = {
      {R"({"type":"set_perf","perf_int":["a","b"],"value_int":[1]})", "value_int"},
      {R"({"type":"set_perf","perf_string_field":["a"],"value_field":[]})", "value_field"},
      {R"({"type":"set_perf","perf_string_field":["a"],"value_field":[null]})", "value_field/0"},
      {R"({"type":"set_perf","perf_string":["pos_materi"],"value_string":["3"]})", "perf_string/0"},
      {R"({"type":"get_perf","perf_name":"nama","String":true})", "teks"},
      {R"({"type":"get_perf","perf_name":"nama","String":true,"fieldtext":true,"teks":"Btn"})", "field"},
      {R"({"type":"get_perf","perf_name":"score","integer":true,"teks":"Btn"})", "perf_name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comp);
    Store store;
    Engine w(AppInfo{}, store);
    // Btn carries a text_label, so "teks":"Btn" in the cases points at a real label and does not
    // add a second fault.
    std::string text = scene(obj("Btn", std::string(R"({"type":"text_label"},)") + c.comp));
    EXPECT_FALSE(w.load_scene_text("s", text, "s.json"));
    bool named = false;
    // File, object and field must stand together in one entry; finding them spread over several
    // entries does not count.
    for (const auto& e : w.trace().entries())
      named = named || (e.text.find("s.json") != std::string::npos && e.text.find("Btn") != std::string::npos &&
                        e.text.find(c.field) != std::string::npos);
    EXPECT_TRUE(named);
  }
}

// String is looked at before integer, and without either the value is read as a float, so the
// Float flag changes nothing. A missing key shows as empty text or as 0, and 40.0 shows as 40
// without decimals.
TEST_F(Prefs, GetPerfReadsStringThenIntegerElseFloat) {
  struct Case {
    const char* flags;
    const char* shown;
  };
  const Case cases[] = {
      {R"("String":true,"integer":true)", "[Ani]"}, {R"("integer":true)", "[7]"},
      {R"("Float":true)", "[2.5]"},                 {"", "[2.5]"},
      {R"("String":true,"perf_name":"none")", "[]"}, {R"("integer":true,"perf_name":"none")", "[0]"},
      {R"("perf_name":"whole")", "[40]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The same key holds a different type per flag set, as a designer would store it.
    std::string flags = c.flags;
    // The flags come last so that a case can give perf_name a second time and replace "k" with its
    // own key. With no flags the comma is left out too, or the JSON would be invalid.
    Harness h(scene(obj("Label", std::string(R"({"type":"text_label"},{"type":"get_perf","teks":"Label",)") +
                                     R"("perf_name":"k","teksbefore":"[","teksafter":"]")" +
                                     (flags.empty() ? "" : "," + flags) + "}")));
    // Tests the flags in the same order as the component, so the case with both String and integer
    // stores text. This has to be done before the start, when get_perf reads the store.
    if (flags.find("String") != std::string::npos) h.store->set_string("k", "Ani");
    else if (flags.find("integer") != std::string::npos) h.store->set_int("k", 7);
    else h.store->set_float("k", 2.5f);
    h.store->set_float("whole", 40.0f);
    h.start();
    expect_ok(h.play(std::string("expect text Label \"") + c.shown + "\""));
  }
}

TEST_F(Prefs, GetPerfShowsTheLastScoreBetweenItsTexts) {
  Harness h(scene(obj("Label", R"({"type":"text_label"},{"type":"get_perf","teks":"Label","perf_name":"score",)"
                               R"("teksbefore":"Skor: ","teksafter":" bintang"})")));
  h.store->set_float(keys::score, 60.0f);
  h.start();
  expect_ok(h.play("expect text Label \"Skor: 60 bintang\""));
}

// All three targets are set in every case, so the flags alone decide: fieldtext before fieldtmp,
// and the label when neither is true. The two targets not chosen must stay empty.
TEST_F(Prefs, GetPerfWritesIntoTheFirstTargetItsFlagsSelect) {
  struct Case {
    const char* flags;
    const char* label;
    const char* input;
    const char* rich;
  };
  const Case cases[] = {
      {R"("fieldtext":true,"fieldtmp":true)", "", "Ani", ""},
      {R"("fieldtmp":true)", "", "", "Ani"},
      {R"("fieldtext":false)", "Ani", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Harness h(scene(obj("L", R"({"type":"text_label"})") + "," + obj("I", R"({"type":"text_input"})") + "," +
                    obj("R", R"({"type":"rich_text_input"})") + "," +
                    obj("G", std::string(R"({"type":"get_perf","teks":"L","field":"I","tmp_field":"R",)") +
                                 R"("perf_name":"nama","String":true,)" + c.flags + "}")));
    h.store->set_string(keys::nama, "Ani");
    h.start();
    expect_ok(h.play(std::string("expect text L \"") + c.label + "\"\nexpect text I \"" + c.input +
                     "\"\nexpect text R \"" + c.rich + "\""));
  }
}

// The label is filled on activation and does not follow the store. After the tap the store holds
// Budi while the label still shows Ani, until the object is switched off and on again.
TEST_F(Prefs, GetPerfShowsTheValueAsItWasWhenItsObjectBecameActive) {
  Harness h(scene(obj("Label", R"({"type":"text_label"},{"type":"get_perf","teks":"Label","perf_name":"nama","String":true})") +
                  "," + button(R"({"type":"set_perf","onup":true,"perf_string":["nama"],"value_string":["Budi"]})")));
  h.store->set_string(keys::nama, "Ani");
  h.start();
  expect_ok(h.play("tap Btn\nexpect store nama string Budi\nexpect text Label Ani"));
  Object* label = h.find("Label");
  label->set_active(false);
  label->set_active(true);
  expect_ok(h.play("expect text Label Budi"));
}

// Every key of the register plus one of a designer's own.
void fill_store(Store& s, bool with_carried) {
  for (const SettingsKey& k : settings_keys()) {
    // These three keys survive a reset. Leaving them out lets a test see what the reset does when
    // they were never stored.
    bool carried = std::string(k.name) == keys::nama || std::string(k.name) == keys::absen ||
                   std::string(k.name) == keys::volume_bgm;
    if (carried && !with_carried) continue;
    switch (k.type) {
      case StoreType::Int: s.set_int(k.name, 1); break;
      case StoreType::Float: s.set_float(k.name, 0.7f); break;
      case StoreType::String: s.set_string(k.name, std::string(k.name) + "-value"); break;
    }
  }
  s.set_string("jawaban", "kucing");
}

TEST_F(Prefs, ResetKeepsOnlyNameAttendanceAndMusicFlag) {
  for (bool with_carried : {true, false}) {
    SCOPED_TRACE(with_carried ? "carried keys stored" : "carried keys never stored");
    Harness h(scene(button(R"({"type":"del_perf","onup":true})")));
    fill_store(*h.store, with_carried);
    h.start();
    expect_ok(h.play("press Btn\nexpect store informasi_awal int 1\nrelease"));
    // Carried keys that were never stored do not stay missing: the reset writes them as empty text
    // and 0. The whole map is compared, so a leftover key fails the test as well.
    std::map<std::string, std::string> want = {{"absen", with_carried ? "absen-value" : ""},
                                               {"nama", with_carried ? "nama-value" : ""},
                                               {"volume_bgm", with_carried ? "1" : "0"}};
    std::map<std::string, std::string> got;
    for (const auto& [k, v] : h.store->values()) got[k] = v.text();
    EXPECT_EQ(got, want);
    // The map above holds values as text, which hides their types; the script checks that nama is
    // a string and volume_bgm an int.
    expect_ok(h.play("expect store nama string \"" + want["nama"] + "\"\nexpect store volume_bgm int " +
                     want["volume_bgm"]));
  }
}

TEST_F(Prefs, ResetTriggers) {
  struct Case {
    const char* flags;
    bool at_start, on_press, on_release;
  };
  const Case cases[] = {
      {R"("onstart":true)", true, false, false},
      {R"("ondown":true)", false, true, false},
      {R"("onup":true)", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Harness h(scene(button(std::string(R"({"type":"del_perf",)") + c.flags + "}")));
    h.store->set_int(keys::pos_materi, 2);
    h.start();
    EXPECT_EQ(h.store->has(keys::pos_materi), !c.at_start);
    // The key is put back before each step, since an earlier trigger may have deleted it and the
    // next check would then prove nothing.
    h.store->set_int(keys::pos_materi, 2);
    expect_ok(h.play("press Btn"));
    EXPECT_EQ(h.store->has(keys::pos_materi), !c.on_press);
    h.store->set_int(keys::pos_materi, 2);
    expect_ok(h.play("release"));
    EXPECT_EQ(h.store->has(keys::pos_materi), !c.on_release);
  }
  // onstart resets on every activation.
  Harness h(scene(button(R"({"type":"del_perf","onstart":true})")));
  h.start();
  // Stored after the reset at start has run, so a missing key at the end can only come from the
  // second activation.
  h.store->set_int(keys::pos_materi, 2);
  h.find("Btn")->set_active(false);
  h.world->find_all("Btn")[0]->set_active(true);
  EXPECT_FALSE(h.store->has(keys::pos_materi));
}

// A backend that keeps what it is given and counts its transactions.
class CountingBackend : public StoreBackend {
 public:
  std::map<std::string, StoreValue> kept;
  struct Commit {
    bool clear;
    std::vector<std::string> keys;
  };
  std::vector<Commit> commits;
  std::map<std::string, StoreValue> load() override { return kept; }
  void commit(bool clear, const std::vector<std::pair<std::string, StoreValue>>& puts) override {
    Commit c{clear, {}};
    // Clearing comes before the puts, so a commit that does both leaves exactly the keys it
    // carries.
    if (clear) kept.clear();
    for (const auto& [k, v] : puts) {
      kept[k] = v;
      c.keys.push_back(k);
    }
    commits.push_back(c);
  }
};

TEST_F(Prefs, ResetReachesTheBackendAsOneTransaction) {
  auto backend = std::make_unique<CountingBackend>();
  // Taken before the pointer is moved into the store. The store then owns the backend, so this
  // reference is valid for as long as the store lives.
  CountingBackend& b = *backend;
  {
    Store seed;
    fill_store(seed, true);
    b.kept = seed.values();
  }
  Store store(std::move(backend));
  AppInfo app;
  app.id = "test";
  app.scenes["s"] = "s.json";
  app.scene_order = {"s"};
  app.first_scene = "s";
  Engine w(app, store);
  ASSERT_TRUE(w.load_scene_text("s", scene(button(R"({"type":"del_perf","onup":true})")), "s.json"));
  w.frame();
  auto play = [&w](const std::string& text) {
    PlayScript ps;
    std::vector<std::string> errors;
    EXPECT_TRUE(parse_script(text, "script", ps, errors));
    ScriptHooks hooks;
    hooks.frame = [&w] { w.frame(); };
    expect_ok(run_script(w, ps, hooks));
  };
  play("press Btn");
  // Counted after the press, so commits made by loading or pressing are left out and the release
  // must add exactly one.
  size_t before = b.commits.size();
  play("release");
  ASSERT_EQ(b.commits.size(), before + 1);
  const auto& c = b.commits.back();
  EXPECT_TRUE(c.clear);
  // The order of the puts is not part of the rule, so a sorted copy is compared. The kept map
  // below is already in key order.
  std::vector<std::string> keys = c.keys;
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"absen", "nama", "volume_bgm"}));
  std::vector<std::string> kept;
  for (const auto& [k, v] : b.kept) kept.push_back(k);
  EXPECT_EQ(kept, (std::vector<std::string>{"absen", "nama", "volume_bgm"}));
  EXPECT_EQ(b.kept["nama"].s, "nama-value");
  EXPECT_EQ(b.kept["volume_bgm"].i, 1);
}

}  // namespace
}  // namespace taman::test
