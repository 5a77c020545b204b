// Links and credits: the link buttons' name rule and mail address, hover
// colouring and clicks on rich-text links, and the credits rows' fill.
#include <gtest/gtest.h>

#include "harness.h"
#include "scene_builder.h"
#include "links/links.h"
#include "platform/ui.h"
#include "platform/engine.h"

namespace taman::test {
namespace {

// Builds small scenes from JSON text, runs them in a Harness and checks which links open, what is
// logged and what the labels and rows show. An opened link is read back from the engine's trace as
// an entry of kind "link". The data_apps object below supplies addresses to the link buttons and
// texts with addresses to the credits rows, which take them when the scene starts. The rich-text
// tests set the pointer themselves and run a frame after each change, because the label's text
// changes with what the pointer is over.
const std::string kDataApps = R"({"name":"DataApps","components":[{"type":"data_apps",
  "linkrating":"https://rate.example","linkmoregame":"https://more.example","linkweb":"https://web.example",
  "teksuiasset":["A","B","C"],"linkuiasset":["https://a.example","https://b.example","https://c.example"],
  "teks3dasset":["Kubus"],"link3dasset":["https://kubus.example"],
  "tekspartner":["P1","P2"],"linkpartner":["https://p1.example","https://p2.example"],
  "teksmusicasset":[],"linkmusicasset":[]}]})";


// Returns the texts of one kind in the order they were recorded. The trace keeps growing through a
// test, so a check on a single tap has to compare with the count before it.
std::vector<std::string> traces(World& w, const std::string& kind) {
  std::vector<std::string> out;
  for (const auto& e : Engine::of(w).trace().entries())
    if (e.kind == kind) out.push_back(e.text);
  return out;
}

// A tappable object with a link component.
std::string button(const std::string& name, float x, const std::string& comp) {
  // The collider is 0.9 wide and the callers place buttons at least 2 apart, so a tap on one
  // cannot land on its neighbour.
  return R"({"name":")" + name + R"(","position":[)" + std::to_string(x) +
         R"(,0,0],"components":[{"type":"box_collider_2d","size":[0.9,0.9]},)" + comp + "]}";
}

// Names are compared exactly: "Web", "More Apps" and "rate " with its trailing space are not among
// the five, and keep the link from the scene.
TEST(Bukalink, TheFiveNamesTakeTheirLinkFromDataAppsOnceAndOtherNamesKeepTheirOwn) {
  struct Case {
    const char* name;
    const char* opens;
  };
  const Case cases[] = {
      {"review", "https://rate.example"},    {"rate", "https://rate.example"},
      {"more game", "https://more.example"}, {"more apps", "https://more.example"},
      {"web", "https://web.example"},        {"Web", "https://own.example"},
      {"More Apps", "https://own.example"},  {"rate ", "https://own.example"},
      {"kembali", "https://own.example"},
  };
  std::string objs = kDataApps;
  // Nine buttons in steps of 2 run from x = -8 to x = 8.
  float x = -8;
  for (const Case& c : cases) {
    objs += "," + button(c.name, x, R"({"type":"bukalink","link":"https://own.example"})");
    x += 2;
  }
  Harness h(scene(objs));
  h.start();
  // Later changes of the configuration do not reach the buttons.
  h.find("DataApps")->get<data_apps>()->linkrating = "https://changed.example";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted before the tap, so that exactly one new entry is required: neither a missed tap nor
    // a double opening passes.
    size_t before = traces(*h.world, "link").size();
    // The name is put in quotes for the script because some names contain spaces.
    auto fails = h.play(std::string("tap \"") + c.name + "\"");
    EXPECT_TRUE(fails.empty()) << ::testing::PrintToString(fails);
    auto links = traces(*h.world, "link");
    ASSERT_EQ(links.size(), before + 1);
    EXPECT_EQ(links.back(), c.opens);
  }
  EXPECT_TRUE(h.log_lines().empty()) << ::testing::PrintToString(h.log_lines());
}

// Only "rate" needs the configuration, so only it logs a line; "other" keeps its link without
// looking for DataApps.
TEST(Bukalink, WithoutDataAppsTheLinkStaysAndOneLineSaysWhy) {
  Harness h(scene(button("rate", 0, R"({"type":"bukalink","link":"https://own.example"})") + "," +
                  button("other", 3, R"({"type":"bukalink","link":"https://other.example"})")));
  h.start();
  EXPECT_EQ(h.log_lines(), (std::vector<std::string>{
                               "bukalink on \"rate\": no DataApps object with data_apps; the link stays \"https://own.example\""}));
  EXPECT_TRUE(h.play("tap rate\nexpect trace link https://own.example").empty());
}

TEST(LinkButtons, MailToAndOpenUrlOpenExactlyTheirAddress) {
  Harness h(scene(button("Mail", 0, R"({"type":"mail_to","mail_name":"guru@example.com"})") + "," +
                  button("Odd", 2, R"({"type":"mail_to","mail_name":"a b?cc=c@example.com"})") + "," +
                  button("Url", 4, R"({"type":"open_url","url":"https://url.example/x?y=1"})")));
  h.start();
  auto fails = h.play("tap Mail\ntap Odd\ntap Url");
  EXPECT_TRUE(fails.empty()) << ::testing::PrintToString(fails);
  // A name holding a '?' makes an address with two, which a mail program may read otherwise: refused.
  EXPECT_EQ(traces(*h.world, "link"),
            (std::vector<std::string>{"mailto:guru@example.com?subject=Kavelora", "https://url.example/x?y=1"}));
  // Three taps give two links and one log line: the refused address is reported, not opened.
  ASSERT_EQ(h.log_lines().size(), 1u);
  EXPECT_NE(h.log_lines()[0].find("a mail address with a second '?'"), std::string::npos) << h.log_lines()[0];
  // Calling open() directly leaves a trace entry just as a tap does, which makes it the third.
  h.find("Url")->get<open_url>()->open();
  EXPECT_EQ(traces(*h.world, "link").size(), 3u);
}

// Traced through the script: one DataApps after the start, still one in "next", two once "first"
// has loaded again, and both are kept on the way back to "next".
TEST(DataApps, PersistsAcrossLoadsAndEachLoadOfItsSceneAddsACopy) {
  Harness h({{"first", scene(kDataApps)}, {"next", scene(R"({"name":"X"})")}}, "first");
  h.start();
  auto fails = h.play("load \"next\"\nexpect count DataApps 1\nload \"first\"\nwait 1f\nexpect count DataApps 2\n"
                      "load \"next\"\nexpect count DataApps 2");
  EXPECT_TRUE(fails.empty()) << ::testing::PrintToString(fails);
}

// --- rich-text links -------------------------------------------------------------------

const std::string kRich = scene(R"({"name":"Rich","components":[
  {"type":"rich_text_label","width":14,"height":3,"font_size":0.6,"align":"left",
   "text":"Lihat <link=\"https://a.example\">situs</link> dan <link=\"mailto:x@y.example\">surat</link>, situs lagi"},
  {"type":"openHyperlink","hovercolor":"#FF8800"}]},
  {"name":"Writer","components":[{"type":"text_label"}]})");
// The text of the label in kRich with the JSON escapes undone. The two must be changed together,
// since the tests compare the restored label with this one.
const std::string kOriginal =
    "Lihat <link=\"https://a.example\">situs</link> dan <link=\"mailto:x@y.example\">surat</link>, situs lagi";

// Starts the scene before fetching the label, and gives the tests screen points over its links
// together with pointer moves and clicks.
struct RichFixture : ::testing::Test {
  Harness h{kRich};
  RichTextLabel* label = nullptr;
  void SetUp() override {
    h.start();
    label = h.find("Rich")->get<RichTextLabel>();
  }
  // The screen point over the middle of link i (of the original text), or
  // over plain text between the links for -1.
  Vec3 over(int i) {
    // Reads the layout of the text the label has now, so a point stays right only while that text
    // keeps its layout.
    const TextLayout& l = label->layout();
    // For -1 the box starts 0.3 to the right of the first link's end, in the gap before the second
    // link. Only its x0 is used, so the zeros do not matter.
    const TextBox& b = i >= 0 ? l.links[size_t(i)].boxes[0] : TextBox{l.links[0].boxes[0].x1 + 0.3f, 0, 0, 0};
    auto f = label->text_frame(label->font_size);
    // Layout lengths are multiplied by f.em to get world units. The top edge lies half the text's
    // height above the middle, and half a line below it is the centre of the first line, where
    // both links are expected.
    float top = f.middle + l.height() * f.em / 2;
    float x = i >= 0 ? (b.x0 + b.x1) / 2 : b.x0;
    return h.world->world_to_screen({f.left + x * f.em, top - l.line_height * f.em / 2, 0});
  }
  std::vector<Vec3> points;
  // The frame is part of the move: hovering is worked out while a frame runs, not when the pointer
  // is set.
  void move(Vec3 s) {
    h.world->input().pointer = s;
    h.world->frame();
  }
  // The press and the release each get their own frame, so the label sees the button go down and
  // then up. Button 0 is the primary one and 1 the secondary.
  void click(Vec3 s, int button) {
    Input& in = h.world->input();
    in.pointer = s;
    in.pointer_down = true;
    in.pointer_button = button;
    h.world->frame();
    in.pointer_down = false;
    h.world->frame();
  }
};

TEST_F(RichFixture, HoverColoursEveryOccurrenceAndTheFirstLinkStaysUntilThePointerLeavesAll) {
  // All three points are worked out from the original text, before hovering puts colour tags into
  // it.
  const Vec3 situs = over(0), surat = over(1), between = over(-1);
  move(situs);
  // The word "situs" also stands at the end, outside any link, and is coloured there too, because
  // the colouring goes by the link's words.
  const std::string coloured =
      "Lihat <link=\"https://a.example\"><color=#FF8800>situs</color></link> dan <link=\"mailto:x@y.example\">surat</link>, "
      "<color=#FF8800>situs</color> lagi";
  EXPECT_EQ(label->text, coloured);
  move(surat);  // onto another link: the first stays coloured
  EXPECT_EQ(label->text, coloured);
  move(between);
  EXPECT_EQ(label->text, kOriginal);
  // The same link that was passed over above is coloured now, since the pointer left all links in
  // between.
  move(surat);
  EXPECT_EQ(label->text,
            "Lihat <link=\"https://a.example\">situs</link> dan <link=\"mailto:x@y.example\"><color=#FF8800>surat</color></link>, situs lagi");
  // Text written by another component is replaced when the pointer leaves.
  move(between);
  label->set_text("Teks baru");
  move(between);
  EXPECT_EQ(label->text, "Teks baru");
  move(situs);  // not over a link of the new text: nothing to restore yet
  label->set_text(kOriginal + " lagi");
  move(situs);
  move(between);
  // The added " lagi" is gone: what comes back on leaving is the text kept from before, not the
  // text that was there when this hover began.
  EXPECT_EQ(label->text, kOriginal);
  EXPECT_FALSE(h.find("Rich")->get<openHyperlink>()->hover);
}

TEST_F(RichFixture, OnlyAPrimaryClickOnALinkOpensItsIdentifier) {
  // Each point is worked out again just before its click, as the hover of the click before may
  // have changed the text.
  click(over(1), 1);         // secondary button
  click(over(-1), 0);        // between links
  click(over(1), 0);
  click(over(0), 0);
  // In the order of the clicks, and the identifier is opened exactly as written in the tag,
  // whether web or mail address.
  EXPECT_EQ(traces(*h.world, "link"), (std::vector<std::string>{"mailto:x@y.example", "https://a.example"}));
}

TEST(OpenHyperlink, NeedsARichTextLabel) {
  Harness h(scene(R"({"name":"R"})"));
  // The error names index 1 although one object is given, so scene() places an object ahead of it.
  // The Harness above only provides a world to load into.
  EXPECT_EQ(scene_errors(*h.world, scene(R"({"name":"R","components":[{"type":"openHyperlink"}]})")),
            (std::vector<std::string>{"t.json: /objects/1/components/0: object \"R\", component openHyperlink: the "
                                      "object has no rich_text_label whose links it opens"}));
}

// --- credits rows ---------------------------------------------------------------------

// A section: a heading, then the row with its label child.
std::string section(const std::string& name, bool heading = true) {
  // The label "-" and the editor address are what an unfilled row shows, so the tests can tell a
  // row left alone from one that was filled.
  std::string row = R"({"name":")" + name + R"(","components":[{"type":"image","width":4,"height":0.5},{"type":"linkassets","link":"https://editor.example"}],
    "children":[{"name":"Label","components":[{"type":"text_label","text":"-"}]}]})";
  // The heading must be the sibling directly before its row, because a row with an empty list
  // hides that one along with itself.
  return heading ? R"({"name":"Heading )" + name + R"("},)" + row : row;
}

// With data_apps false the list is the only object given, for the case where no configuration is
// found.
std::string list_scene(const std::string& sections, bool data_apps = true) {
  return scene((data_apps ? kDataApps + "," : std::string()) + R"({"name":"List","children":[)" + sections + "]}");
}

// The list's children as "name:label text:link" (or "name" for headings), "(off)" when inactive.
std::vector<std::string> rows(Harness& h) {
  // Reads each row through its first child's label. The "(off)" mark goes by the object's own
  // active flag, so a hidden parent would not show here.
  std::vector<std::string> out;
  for (Object* c : h.find("List")->children()) {
    std::string s = c->name();
    if (auto* la = c->get<linkassets>()) s += ":" + c->child(0)->get<TextLabel>()->text + ":" + la->link;
    if (!c->active_self()) s += " (off)";
    out.push_back(s);
  }
  return out;
}

TEST(Linkassets, EachSectionFillsInDescendingOrderAndHidesWhenEmpty) {
  Harness h(Scenes{{"s", list_scene(section("ui") + "," + section("3D") + "," + section("sound") + "," +
                                     section("partner") + "," + section("other"))}},
            "s", {}, [](AppInfo& a) {
              a.publisher_credit = "Penerbit";
              a.publisher_web = "https://penerbit.example";
            });
  h.start();
  // Copies go directly after the original row, so ui2 is made first and then pushed down by ui3.
  // The publisher's credit and address replace the first partner entry, P1, while P2 gets a copy.
  // The empty sound list hides both row and heading, and "other" names no list, so it is left
  // alone.
  EXPECT_EQ(rows(h), (std::vector<std::string>{
                         "Heading ui", "ui:A:https://a.example", "ui3:C:https://c.example", "ui2:B:https://b.example",
                         "Heading 3D", "3D:Kubus:https://kubus.example",
                         "Heading sound (off)", "sound:-:https://editor.example (off)",
                         "Heading partner", "partner:Penerbit:https://penerbit.example", "partner2:P2:https://p2.example",
                         "Heading other", "other:-:https://editor.example"}));
  // Logged in the order the copies were made, the reverse of their order in the list. The partner
  // copy writes no line.
  EXPECT_EQ(h.log_lines(), (std::vector<std::string>{"linkassets: ui2 - https://b.example", "linkassets: ui3 - https://c.example"}));
  // A copy's own start did nothing: a frame later the list is the same.
  h.frames(2);
  // Five headings, five rows and three copies (ui2, ui3, partner2) make 13. A copy that filled
  // itself again would raise the count.
  EXPECT_EQ(h.find("List")->child_count(), 13u);
  // Clicks open the row's link at that moment (the rows set apart first).
  for (Object* c : h.find("List")->children()) c->set_local_position({0, 4.5f - 0.7f * float(c->sibling_index()), 0});
  // Rows are 0.5 high and stand 0.7 apart, so they do not overlap: ui3, at index 2, is at y = 4.5
  // - 1.4 = 3.1.
  auto fails = h.play("tap ui3\ntap partner\ntap partner2");
  EXPECT_TRUE(fails.empty()) << ::testing::PrintToString(fails);
  // Replaces the link after the fill; the tap that follows must open the new address, not the one
  // the row was filled with.
  h.find("ui2")->get<linkassets>()->setlink("https://set.example");
  EXPECT_TRUE(h.play("tap ui2").empty());
  EXPECT_EQ(traces(*h.world, "link"), (std::vector<std::string>{"https://c.example", "https://penerbit.example",
                                                                 "https://p2.example", "https://set.example"}));
}

TEST(Linkassets, EdgesOfTheFill) {
  // An empty partner list: hidden with its heading, the publisher's credit still written.
  // An empty first child hides only itself; short address lists give empty addresses.
  std::string da = R"({"name":"DataApps","components":[{"type":"data_apps","tekspartner":[],
    "teksmusicasset":[],"teksuiasset":["A","B","C"],"linkuiasset":["https://a.example"]}]})";
  // "sound" comes first and without a heading, so it has no sibling before it to hide.
  Harness h(Scenes{{"s", scene(da + R"(,{"name":"List","children":[)" + section("sound", false) + "," +
                                section("partner") + "," + section("ui") + "]}")}},
            "s", {}, [](AppInfo& a) { a.publisher_credit = "Penerbit"; });
  h.start();
  // The partner address is empty because only the publisher's credit is set here. Of the three ui
  // texts, A has an address, while B and C still get rows with an empty link.
  EXPECT_EQ(rows(h), (std::vector<std::string>{"sound:-:https://editor.example (off)", "Heading partner (off)",
                                                "partner:Penerbit: (off)", "Heading ui", "ui:A:https://a.example",
                                                "ui3:C:", "ui2:B:"}));
  // The mismatch is reported once for the whole row, before the lines for its copies.
  EXPECT_EQ(h.log_lines(), (std::vector<std::string>{
                               "linkassets: credits row \"List/ui\": 3 texts but 1 addresses; the entries without one open an empty address",
                               "linkassets: ui2 - ", "linkassets: ui3 - "}));
}

// The row keeps its placeholder text and link, and both it and its heading stay visible, unlike a
// row whose list is empty.
TEST(Linkassets, WithoutDataAppsTheRowStaysAsItIs) {
  Harness h(list_scene(section("3D"), false));
  h.start();
  EXPECT_EQ(rows(h), (std::vector<std::string>{"Heading 3D", "3D:-:https://editor.example"}));
  EXPECT_EQ(h.log_lines(), (std::vector<std::string>{
                               "linkassets: credits row \"List/3D\": no DataApps object with data_apps; the row is left as it is"}));
  // A row without children is already refused when the scene is loaded, so the fill can count on a
  // first child with a label. DataApps is included here, which puts the list at index 2.
  EXPECT_EQ(scene_errors(*h.world, list_scene(R"({"name":"ui","components":[{"type":"linkassets"}]})")),
            (std::vector<std::string>{"t.json: /objects/2/children/0/components/0: object \"List/ui\", component "
                                      "linkassets: a credits row's first child needs a text label to show its entry"}));
}

}  // namespace
}  // namespace taman::test
