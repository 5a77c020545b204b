// Malformed scene files: each problem is one line naming the file, the JSON
// pointer, the object path, the component and the field; a scene with any
// problem is not loaded and the current scene stays.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "harness.h"
#include "platform/registry.h"
#include "platform/ui.h"
#include "platform/engine.h"

namespace taman::test {
namespace {

// A component with one field of each kind the table needs.
class ErrProbe : public Component {
 public:
  // A plain int, so its edges are those of 32 bits: the table gives it -2147483649, one below the
  // lowest, and expects the range in the message.
  int n = 0;
  ObjRef target;          // required
  // This can fail in two ways, each with its own message: no object has the id ("ghost"), or the
  // object is there but has no text_label (id "a", whose object has no components in scene_with).
  CompRef<TextLabel> label;
  // A scene gives this as a list, and a bad entry is reported at its own index: in [0,32] the
  // second entry fails, so the pointer ends in /mask/1.
  LayerMask mask;
  int hits = 0;           // private state
  // The names declared here appear word for word in the expected lines and also feed the
  // nearest-name hints, such as "taget" to "target" and "hti" to "hit". Renaming a member here, or
  // adding an operation, changes those lines.
  static void declare(Decl<ErrProbe>& d) {
    d.field("n", &ErrProbe::n).required("target", &ErrProbe::target).field("label", &ErrProbe::label);
    d.field("mask", &ErrProbe::mask);
    // Declared as state rather than as a field, which gives a scene that sets it a message of its
    // own ("is private state") instead of "unknown field".
    d.state("hits", &ErrProbe::hits);
    // The int parameter of hit decides which arguments a binding may carry: "x" is refused by type
    // and 4294967296 by the range of an int.
    d.op("hit", &ErrProbe::hit);
  }
  void hit(int k) { hits += k; }
};

// A static Reg stands in SetUp and in each TEST below, and each of these is a separate static. In
// one process the constructor therefore runs once per body reached, so register_all and
// add_test_type have to accept being called again.
struct Reg {
  Reg() {
    register_all();
    add_test_type<ErrProbe>("err_probe");
  }
};

// The scene that must survive. No broken scene uses the name Keeper, so finding that object
// afterwards shows that the old objects are still there.
const char* kGood = R"({"objects":[{"id":"keep","name":"Keeper"}]})";

// One object "A" (child "B" of it in some cases) whose probe is varied per case.
std::string scene_with(const std::string& probe_fields, const std::string& extra_objects = "") {
  // The text breaks off inside the err_probe component, so probe_fields has to begin with a comma,
  // as in ,"n":"three", and extra_objects too, since it follows the closed object A. The required
  // target is already set to "a", which keeps its own error out of the cases built here.
  return R"({"objects":[{"id":"a","name":"A","children":[{"id":"b","name":"B","components":[{"type":"err_probe","target":"a")" +
         probe_fields + "}]}]}" + extra_objects + "]}";
}

struct Case {
  // Turned into the test's name with everything but letters and digits replaced, so two cases must
  // differ in more than punctuation.
  const char* what;
  // Held as a std::string because some scenes are put together at run time, one of them over 15
  // million characters long.
  std::string scene;
  std::string line;  // the expected error line
};

class SceneErrors : public ::testing::TestWithParam<Case> {
 protected:
  // SetUp runs before each case; the function-level static keeps the registration to the first.
  void SetUp() override { static Reg reg; }
};

TEST_P(SceneErrors, OneLineAndTheCurrentSceneStays) {
  const Case& c = GetParam();
  Harness h({{"good", kGood}, {"bad", c.scene}}, "good");
  h.start();
  h.world->load_scene("bad");
  // The checks wait for a whole frame, so they hold whether the load is dealt with at the call or
  // within the frame.
  h.frames(1);
  EXPECT_EQ(h.world->scene_name(), "good");
  // The scene's name alone could stay while its objects were lost, so the object is looked up as
  // well.
  EXPECT_NE(h.find("Keeper"), nullptr);
  EXPECT_EQ(h.find("A"), nullptr) << "nothing of a broken scene is built";
  std::vector<std::string> lines = h.log_lines();
  // An ASSERT, because the next lines index the list. The exact count also proves that one slip
  // gives one problem line and the closing summary, with no follow-on errors from the same slip.
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], c.line);
  EXPECT_EQ(lines[1], "scene \"bad\" has errors and was not loaded; staying in \"good\"");
}

// Points at the probe that scene_with builds: A is objects[0], B its first child, the probe B's
// first component. A case adds the field and, for a list, the entry, as in P + "/mask/1".
const std::string P = "bad.json: /objects/0/children/0/components/0";
// The path is made of the objects' names, not their ids: the same two objects have the ids "a" and
// "b".
const std::string B = "object \"A/B\", component err_probe";

// Lines and columns count from 1, pointer indexes from 0. In the wrong bracket case column 13
// holds the '[' and column 27 the second of the closing braces, which meets the still open list.
// Columns count bytes: U+009B fills 48 and 49 in UTF-8, so the stray byte stands at 50. The huge
// number has 15728639 + 1 digits, the extra one standing in the text before it, and the five
// characters of e9999, which makes 15,728,645. From 2^64 on a whole number is printed as a rounded
// double.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneErrors,
    ::testing::Values(
        // Invalid JSON in plain words, at the slip and with the likely fix.
        Case{"trailing comma", "{\"objects\": [\n  {\"id\": \"a\",}\n]}",
             "bad.json:2:13: invalid JSON: a comma before the closing '}': remove this comma"},
        Case{"missing comma", "{\"objects\": [\n  {\"id\": \"a\"}\n  {\"id\": \"b\"}\n]}",
             "bad.json:3:3: invalid JSON: a comma is missing before this value (at the end of line 2)"},
        Case{"key without quotes", R"({"objects": [{name: "A"}]})",
             "bad.json:1:15: invalid JSON: the key name has no quotes: write it as \"name\""},
        Case{"single quotes", R"({"objects": [{"name": 'A'}]})",
             "bad.json:1:23: invalid JSON: a string in single quotes: JSON takes double quotes (\"text\")"},
        Case{"list left open", "{\"objects\": [\n",
             "bad.json:2:1: invalid JSON: the text ends inside the list opened at line 1, column 13: a ']' is missing"},
        Case{"comment", "{\"objects\": [] // none yet\n}",
             "bad.json:1:16: invalid JSON: JSON takes no comments; a \"comment\" key holds one"},
        Case{"wrong closing bracket", R"({"objects": [{"name": "A"}}})",
             "bad.json:1:27: invalid JSON: '}' closes the list opened at line 1, column 13, which needs a ']'"},
        Case{"unknown component", R"({"objects":[{"id":"a","name":"A","components":[{"type":"nope"}]}]})",
             "bad.json: /objects/0/components/0: object \"A\": unknown component \"nope\""},
        Case{"unknown field", scene_with(R"(,"size":3)"), P + "/size: " + B + ", field size: unknown field"},
        // A slip of a name gets the nearest names.
        Case{"unknown component near a known one", R"({"objects":[{"id":"a","name":"A","components":[{"type":"text_lable"}]}]})",
             "bad.json: /objects/0/components/0: object \"A\": unknown component \"text_lable\" (did you mean \"text_label\"?)"},
        Case{"unknown field near a known one", scene_with(R"(,"taget":"a")"),
             P + "/taget: " + B + ", field taget: unknown field (did you mean \"target\"?)"},
        Case{"unknown object key near a known one", R"({"objects":[{"id":"a","name":"A","chidlren":[]}]})",
             "bad.json: /objects/0/chidlren: object \"A\": unknown key \"chidlren\" (did you mean \"children\"?)"},
        Case{"enum name near a known one", R"({"objects":[{"name":"A","components":[{"type":"text_label","align":"centre"}]}]})",
             "bad.json: /objects/0/components/0/align: object \"A\", component text_label, field align: unknown name "
             "\"centre\" (did you mean \"center\"?); expected one of left, center, right"},
        Case{"reference to an id near a known one", scene_with(R"(,"label":"aa")"),
             P + "/label: " + B + ", field label: no object has the id \"aa\" (did you mean \"a\"?)"},
        Case{"binding key near a known one",
             scene_with("", R"(,{"id":"btn","name":"Btn","components":[{"type":"button","on_click":[{"target":"b","component":"err_probe","opp":"hit"}]}]})"),
             "bad.json: /objects/1/components/0/on_click/0: object \"Btn\", component button, field on_click: "
             "unknown key \"opp\" in a binding (did you mean \"op\"?)"},
        Case{"operation near a known one",
             scene_with("", R"(,{"id":"btn","name":"Btn","components":[{"type":"button","on_click":[{"target":"b","component":"err_probe","op":"hti","arg":1}]}]})"),
             "bad.json: /objects/1/components/0/on_click/0: object \"Btn\", component button, field on_click: "
             "err_probe has no operation \"hti\" (did you mean \"hit\"?); its operations: hit"},
        Case{"unknown object key", R"({"objects":[{"id":"a","name":"A","colour":1}]})",
             "bad.json: /objects/0/colour: object \"A\": unknown key \"colour\""},
        Case{"wrong type", scene_with(R"(,"n":"three")"),
             P + "/n: " + B + ", field n: expected a whole number, got a string"},
        Case{"reference to no object", scene_with(R"(,"label":"ghost")"),
             P + "/label: " + B + ", field label: no object has the id \"ghost\""},
        Case{"object without the needed component", scene_with(R"(,"label":"a")"),
             P + "/label: " + B + ", field label: object \"A\" has no text_label component"},
        Case{"duplicate id", scene_with("", R"(,{"id":"b","name":"C"})"),
             "bad.json: /objects/1/id: object \"C\": duplicate id \"b\" (first given to object \"A/B\" at line 1)"},
        Case{"required reference empty",
             R"({"objects":[{"id":"a","name":"A","children":[{"id":"b","name":"B","components":[{"type":"err_probe"}]}]}]})",
             P + "/target: " + B + ", field target: a required reference is not set"},
        Case{"private state set in a scene", scene_with(R"(,"hits":2)"),
             P + "/hits: " + B + ", field hits: is private state, not an editor-set field"},
        Case{"binding to an unknown operation",
             scene_with("", R"(,{"id":"btn","name":"Btn","components":[{"type":"button","on_click":[{"target":"b","component":"err_probe","op":"smash","arg":1}]}]})"),
             "bad.json: /objects/1/components/0/on_click/0: object \"Btn\", component button, field on_click: "
             "err_probe has no operation \"smash\"; its operations: hit"},
        Case{"binding with the wrong argument",
             scene_with("", R"(,{"id":"btn","name":"Btn","components":[{"type":"button","on_click":[{"target":"b","component":"err_probe","op":"hit","arg":"x"}]}]})"),
             "bad.json: /objects/1/components/0/on_click/0: object \"Btn\", component button, field on_click: "
             "operation hit takes a int"},
        Case{"bad colour", R"({"objects":[{"id":"a","name":"A","components":[{"type":"sprite","color":"#12345"}]}]})",
             "bad.json: /objects/0/components/0/color: object \"A\", component sprite, field color: expected a colour "
             "\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a], got \"#12345\""},
        Case{"layer mask not a list", scene_with(R"(,"mask":5)"),
             P + "/mask: " + B + ", field mask: expected a list of layer numbers (0 to 31) or layer names, got a whole number"},
        Case{"layer out of range in a mask", scene_with(R"(,"mask":[0,32])"),
             P + "/mask/1: " + B + ", field mask: expected a whole number from 0 to 31, got 32"},
        Case{"unknown layer name in a mask", scene_with(R"(,"mask":[0,"sky"])"),
             P + "/mask/1: " + B + ", field mask: no layer is named \"sky\" in app.json"},
        Case{"object layer out of range", R"({"objects":[{"id":"a","name":"A","layer":-1}]})",
             "bad.json: /objects/0/layer: object \"A\": expected a whole number from 0 to 31, got -1"},
        Case{"object layer of no name", R"({"objects":[{"id":"a","name":"A","layer":true}]})",
             "bad.json: /objects/0/layer: object \"A\": expected a layer number (0 to 31) or a layer name, got a boolean"},
        Case{"not a scene object at the top", R"([1,2])",
             "bad.json: : a scene file holds a JSON object with an \"objects\" list"},
        // Numbers too large for a double are located like any other bad JSON.
        Case{"number too large in a field", "{\"objects\": [\n  {\"id\": \"a\", \"n\": 3e308}]}",
             "bad.json:2:20: invalid JSON: the number 3e308 is beyond the range of a double (about 1.8e308)"},
        Case{"number too large in a list", R"({"objects":[{"id":"a","position":[1,-1e400]}]})",
             "bad.json:1:37: invalid JSON: the number -1e400 is beyond the range of a double (about 1.8e308)"},
        // Whole numbers beyond a field's range are refused with the range.
        Case{"whole number past every integer", scene_with(R"(,"n":18446744073709551615)"),
             P + "/n: " + B + ", field n: expected a whole number from -2147483648 to 2147483647, got 18446744073709551615"},
        Case{"whole number past 2^64", scene_with(R"(,"n":18446744073709551616)"),
             P + "/n: " + B + ", field n: expected a whole number from -2147483648 to 2147483647, got 1.8446744073709552e+19"},
        Case{"whole number past 2^64 as a layer", R"({"objects":[{"name":"A","layer":-123456789012345678901234567890}]})",
             "bad.json: /objects/0/layer: object \"A\": expected a whole number from 0 to 31, got -1.2345678901234568e+29"},
        // A number of 15 MB is told by its size, not echoed.
        Case{"number of millions of digits",
             R"({"objects":[{"name":"A","position":[1)" + std::string(15728639, '1') + "e9999,0]}]}",
             "bad.json:1:37: invalid JSON: a 15,728,645-character number beginning "
             "11111111111111111111111111111111 is beyond the range of a double (about 1.8e308)"},
        Case{"whole number past an int", scene_with(R"(,"n":-2147483649)"),
             P + "/n: " + B + ", field n: expected a whole number from -2147483648 to 2147483647, got -2147483649"},
        Case{"layer past the mask", R"({"objects":[{"name":"A","layer":2147483648}]})",
             "bad.json: /objects/0/layer: object \"A\": expected a whole number from 0 to 31, got 2147483648"},
        Case{"number past a float", R"({"objects":[{"name":"A","position":[0,1e39]}]})",
             "bad.json: /objects/0/position/1: object \"A\": expected a number from -3.4e38 to 3.4e38, got 1e+39"},
        Case{"binding argument past an int",
             scene_with("", R"(,{"id":"btn","name":"Btn","components":[{"type":"button","on_click":[{"target":"b","component":"err_probe","op":"hit","arg":4294967296}]}]})"),
             "bad.json: /objects/1/components/0/on_click/0: object \"Btn\", component button, field on_click: "
             "expected a whole number from -2147483648 to 2147483647, got 4294967296"},
        // Content in a message is escaped: one line, no terminal controls;
        // pointer tokens escaped with ~0 and ~1.
        Case{"key with a newline", "{\"objects\":[{\"name\":\"A\",\"x\\ny\":1}]}",
             "bad.json: /objects/0/x\\ny: object \"A\": unknown key \"x\\ny\""},
        Case{"key with '/', '~' and a quote", R"({"objects":[{"name":"A","a/b~c\"":1}]})",
             "bad.json: /objects/0/a~1b~0c\": object \"A\": unknown key \"a/b~c\\\"\""},
        Case{"name with escape, bell and NUL", R"({"objects":[{"name":"A\u001b[2J\u0007\u0000","components":[{"type":"nope"}]}]})",
             "bad.json: /objects/0/components/0: object \"A\\x1b[2J\\x07\\x00\": unknown component \"nope\""},
        Case{"C1 control and a stray byte", "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"\u009b\xff\"}]}]}",
             "bad.json:1:50: invalid JSON: a byte that is not UTF-8 inside a string: save the file as UTF-8"},
        Case{"enum name with a newline", R"({"objects":[{"name":"A","components":[{"type":"text_label","align":"x\ny"}]}]})",
             "bad.json: /objects/0/components/0/align: object \"A\", component text_label, field align: unknown name "
             "\"x\\ny\"; expected one of left, center, right"},
        Case{"a list entry checked by its component",
             R"({"objects":[{"name":"A","components":[{"type":"set_perf","perf_int":["nama"],"value_int":[1]}]}]})",
             "bad.json: /objects/0/components/0/perf_int/0: object \"A\", component set_perf, field perf_int: "
             "\"nama\" is a string key, used here as int"}),
    [](const ::testing::TestParamInfo<Case>& i) {
      // A test name may hold only letters, digits and underscores and must be unique in the suite,
      // so "whole number past 2^64" becomes whole_number_past_2_64.
      std::string n;
      // The cast matters because std::isalnum is undefined for a negative char.
      for (const char* p = i.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

// The problems of object 1 come before the field problems of object 0, as the structure of the
// whole file is checked before field values. A reference may name an object further down, so
// whether "zz" exists is known only when all ids have been read.
TEST(SceneErrorsAll, EveryProblemOfAFileIsReported) {
  static Reg reg;
  Harness h({{"good", kGood},
             {"bad", R"({"objects":[{"id":"a","name":"A","components":[{"type":"err_probe","n":true,"label":"zz"}]},
                        {"id":"a","name":"A2","components":[{"type":"nope"}]}]})"}},
            "good");
  h.start();
  EXPECT_FALSE(h.load("bad"));
  // Objects first, then field values; the keys of one JSON object in sorted order.
  std::vector<std::string> want = {
      "bad.json: /objects/1/components/0: object \"A2\": unknown component \"nope\"",
      "bad.json: /objects/1/id: object \"A2\": duplicate id \"a\" (first given to object \"A\" at line 1)",
      "bad.json: /objects/0/components/0/label: object \"A\", component err_probe, field label: no object has the id \"zz\"",
      "bad.json: /objects/0/components/0/n: object \"A\", component err_probe, field n: expected a whole number, got a boolean",
      "bad.json: /objects/0/components/0/target: object \"A\", component err_probe, field target: a required reference is not set",
      "scene \"bad\" has errors and was not loaded; staying in \"good\""};
  // Comparing the whole list fixes the order and the count, so an extra or repeated line fails
  // too.
  EXPECT_EQ(h.log_lines(), want);
  EXPECT_EQ(h.world->scene_name(), "good");
}

TEST(SceneErrorsAll, AFileFullOfProblemsReportsAHundredAndCountsTheRest) {
  static Reg reg;
  // Three thousand objects, each with two problems.
  std::string objs;
  // The comma goes before each object but the first, since a trailing one would itself be invalid
  // JSON and hide the problems looked for.
  for (int i = 0; i < 3000; ++i) objs += std::string(i ? "," : "") + R"({"name":"x","colour":1,"components":[{"type":"nope"}]})";
  // "extra" stands last in the text yet is reported first, ahead of anything inside "objects".
  std::string text = R"({"objects":[)" + objs + "],\"extra\":1}";
  // The temporary Harness and its world are destroyed at the end of this statement, so only the
  // texts in b may be read afterwards. Tests that look at b.roots keep their world in a variable.
  SceneBuild b = build_scene(*Harness(kGood).world, text, "big.json", true);
  // 3000 objects with two problems each and the extra key make 6001. The first 100 are listed and
  // the last entry counts the other 5901, hence 101 entries.
  ASSERT_EQ(b.errors.size(), 101u);
  EXPECT_EQ(b.errors[0], "big.json: /extra: unknown key \"extra\"");
  EXPECT_EQ(b.errors[1], "big.json: /objects/0/colour: object \"x\": unknown key \"colour\"");
  EXPECT_EQ(b.errors[100], "big.json: and 5901 more problems");
}

// Layers by the names the app gives them, in an object's layer and in masks;
// a mask saves as its layer numbers.
TEST(SceneErrorsAll, LayersByNameFromTheApp) {
  static Reg reg;
  // Layer names belong to the app, so this test makes its own AppInfo and Engine.
  AppInfo app;
  app.id = "t";
  // 31 is the highest layer there is, so the mask below also reaches the top bit.
  app.layers = {{"bintang", 8}, {"hiasan", 31}};
  Store store;
  Engine w(app, store);
  SceneBuild b = build_scene(w, R"({"objects":[{"id":"a","name":"A","layer":"bintang",
      "components":[{"type":"err_probe","target":"a","mask":["hiasan",0,"bintang",8]}]}]})", "t.json", true);
  // Stops before b.roots[0] is read, which needs a scene that was built.
  ASSERT_TRUE(b.errors.empty()) << ::testing::PrintToString(b.errors);
  Object* a = b.roots[0];
  EXPECT_EQ(a->layer(), 8);
  const auto* p = a->get<ErrProbe>();
  // The list has "hiasan" (31), 0, "bintang" (8) and 8 again: the repeated layer sets the same
  // bit, which leaves bits 0, 8 and 31, or 2147483905. The shifts are on 1u to keep the top bit
  // out of signed arithmetic.
  EXPECT_EQ(p->mask.bits, 1u | 1u << 8 | 1u << 31);
  // The numbers come out in rising order and once each, although the scene gave them in another
  // order, partly as names and with a repeat.
  EXPECT_EQ(p->type().field("mask")->save(*p).dump(), "[0,8,31]");
  // The test gives back the objects it had built; a and p point into them and must not be used
  // after this.
  discard_scene(w, b.roots);
}

// Keys are read as a JSON object keeps them: of equal keys the last one
// counts, in the file, an object and a component, each said once by a
// warning at that member, in the order the objects close.
TEST(SceneErrorsAll, TheLastOfEqualKeysCountsWithAWarning) {
  static Reg reg;
  // A variable, not a temporary, as the built objects are read and then discarded through its
  // world.
  Harness h(kGood);
  // Earlier values here would be errors if they were checked: a position of "no", the type "nope",
  // an n of true. An empty error list thus shows that overridden values are dropped first. "name"
  // is written three times and still gives one warning.
  SceneBuild b = build_scene(*h.world, R"({"objects":[{"id":"x","name":"X"}],
      "objects":[{"id":"a","position":"no","name":"A","position":[1,2],"name":"B","name":"B",
                  "components":[{"type":"nope","type":"err_probe","n":true,"target":"a","n":4,
                                 "$comment":{"a/b~":1,"a/b~":2}}]}]})",
                             "t.json", true);
  ASSERT_TRUE(b.errors.empty()) << ::testing::PrintToString(b.errors);
  // An inner object closes before the one round it, so $comment comes first, then the component,
  // its object and the file; within one object the keys are sorted. The key "a/b~" is a~1b~0 in
  // the pointer but plain between the quotes.
  EXPECT_EQ(b.warnings, (std::vector<std::string>{
      R"(t.json: /objects/0/components/0/$comment/a~1b~0: warning: "a/b~" is written more than once in this object; the last one counts)",
      R"(t.json: /objects/0/components/0/n: warning: "n" is written more than once in this object; the last one counts)",
      R"(t.json: /objects/0/components/0/type: warning: "type" is written more than once in this object; the last one counts)",
      R"(t.json: /objects/0/name: warning: "name" is written more than once in this object; the last one counts)",
      R"(t.json: /objects/0/position: warning: "position" is written more than once in this object; the last one counts)",
      R"(t.json: /objects: warning: "objects" is written more than once in this object; the last one counts)"}));
  // One root, because the second "objects" list replaces the first and is not added to it: the
  // object X is gone.
  ASSERT_EQ(b.roots.size(), 1u);
  Object* a = b.roots[0];
  EXPECT_EQ(a->name(), "B");
  EXPECT_EQ(a->local_position().y, 2);
  const ErrProbe* probe = a->get<ErrProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->n, 4);
  discard_scene(*h.world, b.roots);
}

// A field value nested far deeper than any object is read without
// recursion: one line, no crash.
TEST(SceneErrorsAll, AFieldValueNestedDeepIsOneLine) {
  static Reg reg;
  // Well-formed JSON of 200000 brackets, so the refusal is about the type of n and not about
  // syntax.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  SceneBuild b = build_scene(*Harness(kGood).world,
                             R"({"objects":[{"id":"a","components":[{"type":"err_probe","target":"a","n":)" + deep + "}]}]}",
                             "t.json", true);
  // The object has no name, so the message calls it by its id "a". The value is told by its kind
  // alone; none of the brackets is echoed.
  EXPECT_EQ(b.errors, std::vector<std::string>{
                          "t.json: /objects/0/components/0/n: object \"a\", component err_probe, field n: expected a "
                          "whole number, got a list"});
}

TEST(SceneErrorsAll, NestingTooDeepIsAnErrorNotACrash) {
  static Reg reg;
  // ptr and path start at the outermost object, which is level 1.
  std::string deep, close, ptr = "/objects/0", path = "n";
  const int levels = 100000;
  // Each level opens an object and its children list, and close gets one matching "]}" for it. The
  // closers are all alike, so their order needs no care.
  for (int i = 0; i < levels; ++i) {
    deep += R"({"name":"n","children":[)";
    close += "]}";
  }
  // 199 rounds from level 1 lead to the object at level 200, whose children would be level 201.
  // Its path is 200 names of one letter and 199 slashes, 399 characters.
  for (int i = 1; i < 200; ++i) ptr += "/children/0", path += "/n";
  Harness h({{"good", kGood}, {"bad", "{\"objects\":[" + deep + close + "]}"}}, "good");
  h.start();
  EXPECT_FALSE(h.load("bad"));
  // One problem line and the summary: the levels below the limit add no lines of their own.
  ASSERT_EQ(h.log_lines().size(), 2u);
  // The 399-character path is told by its size.
  EXPECT_EQ(h.log_lines()[0], "bad.json: " + ptr + "/children: object a " + std::to_string(path.size()) +
                                  "-character value beginning \"" + path.substr(0, 32) +
                                  "\": objects are nested more than 200 levels deep");
  EXPECT_EQ(h.world->scene_name(), "good");
}

}  // namespace
}  // namespace taman::test
