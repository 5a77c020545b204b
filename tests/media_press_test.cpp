// Press feedback: squash, shrink and darken on the pointer and on UI events,
// compounding presses, the restored start scale, and kliktombol's own click.
#include <gtest/gtest.h>

#include "harness.h"
#include "scene_builder.h"
#include "media/press.h"
#include "platform/sprite.h"

namespace taman::test {
namespace {


// A button "B" with a collider and a UI image, the scale given, and one feedback component.
std::string button(const std::string& scale, const std::string& feedback, bool collider = true) {
  // The feedback text goes last in the component list, so a caller can pass several components
  // joined by commas, as the `unscale` cases do with an extra image.
  return R"({"id":"b","name":"B","scale":)" + scale + R"(,"components":[)" +
         (collider ? R"({"type":"box_collider_2d","size":[1,1]},)" : "") +
         R"({"type":"sprite","color":[1,0,0,1]},)" + feedback + "]}";
}

// EXPECT_FLOAT_EQ allows a few float steps on each axis, since an expected quotient such as 2 /
// 1.2f need not round exactly as the component's own arithmetic does.
void expect_scale(Object* o, Vec3 want) {
  Vec3 s = o->local_scale();
  EXPECT_FLOAT_EQ(s.x, want.x);
  EXPECT_FLOAT_EQ(s.y, want.y);
  EXPECT_FLOAT_EQ(s.z, want.z);
}

struct ScaleCase {
  const char* what;
  std::string scale;
  std::string feedback;
  Vec3 pressed, released;
};

// GoogleTest finds this overload through the namespace of ScaleCase, so the two must stay
// together; without it a failure prints the parameter as raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.what; }

class PressScale : public ::testing::TestWithParam<ScaleCase> {};

// One pointer press (held) and its release on the collider.
TEST_P(PressScale, PressAndRelease) {
  const ScaleCase& c = GetParam();
  Harness h(scene(button(c.scale, c.feedback)));
  h.start();
  // The press stays held so that the pressed scale can be read before the release undoes it. The
  // object has no image component, so the press arrives through the collider alone and the factor
  // is applied once.
  expect_ok(h.play("press B"));
  expect_scale(h.find("B"), c.pressed);
  expect_ok(h.play("release B"));
  expect_scale(h.find("B"), c.released);
}

// The JSON object is left open: a case appends its further fields, starting with a comma, and then
// the closing brace.
const std::string kClick = R"({"type":"kliktombol","suaratombol":"click.wav")";

// A squash multiplies x and divides y by the factor: 2 and 2 at 1.2 give 2.4 and 1.667. A shrink
// divides both: 3 at 1.5 gives 2. A negative x keeps its sign. z is 1 when pressed and stays 1
// after the release, so a starting z of 0.5 or 2 does not come back.
INSTANTIATE_TEST_SUITE_P(
    Media, PressScale,
    ::testing::Values(
        ScaleCase{"klik_squash", "[2,2,1]", kClick + "}", {2.4f, 2 / 1.2f, 1}, {2, 2, 1}},
        ScaleCase{"klik_shrink", "[2,2,1]", kClick + R"(,"nogepeng":true})", {2 / 1.2f, 2 / 1.2f, 1}, {2, 2, 1}},
        ScaleCase{"klik_z_becomes_1", "[1,1,0.5]", kClick + "}", {1.2f, 1 / 1.2f, 1}, {1, 1, 1}},
        ScaleCase{"scale_shrink", "[3,3,1]", R"({"type":"tombolscale","scale":1.5})", {2, 2, 1}, {3, 3, 1}},
        ScaleCase{"scale_squash", "[3,3,1]", R"({"type":"tombolscale","scale":1.5,"pencet_gepeng":true})",
                  {4.5f, 2, 1}, {3, 3, 1}},
        ScaleCase{"scale_zero_is_1_2", "[1,1,2]", R"({"type":"tombolscale","pencet_gepeng":true})",
                  {1.2f, 1 / 1.2f, 1}, {1, 1, 1}},
        ScaleCase{"scale_negative_x", "[-2,2,1]", R"({"type":"tombolscale","scale":2})", {-1, 1, 1}, {-2, 2, 1}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Press, PressesCompoundAndOneReleaseRestoresTheStartScale) {
  for (const std::string& fb : {kClick + "}", std::string(R"({"type":"tombolscale","pencet_gepeng":true})")}) {
    SCOPED_TRACE(fb);
    Harness h(scene(button("[2,2,1]", fb)));
    h.start();
    Object* b = h.find("B");
    b->set_local_scale({5, 5, 5});  // after the start: the stored scale stays (2, 2)
    // Calling gepeng() directly gives presses with no release between them, which a tap cannot do.
    auto press = [&] {
      if (auto* k = b->get<kliktombol>()) k->gepeng();
      else b->get<tombolscale>()->gepeng();
    };
    press();
    press();
    // Presses build on the current scale, not on the stored one: 5 x 1.44 = 7.2 and 5 / 1.44 =
    // 3.47.
    expect_scale(b, {5 * 1.2f * 1.2f, 5 / 1.2f / 1.2f, 1});
    expect_ok(h.play("tap B"));  // a third press, then the release
    // One release undoes all three presses and goes back to the scale read at the start, not to
    // the 5 set afterwards.
    expect_scale(b, {2, 2, 1});
  }
}

TEST(Press, TombolscaleZeroBecomes1_2AtTheFirstPressAndStays) {
  Harness h(scene(button("[1,1,1]", R"({"type":"tombolscale"})")));
  h.start();
  // The default factor is written into the field by the first press, not at load, so the field
  // must still read 0 before the tap.
  expect_ok(h.play("expect field B tombolscale.scale 0\ntap B\nexpect field B tombolscale.scale 1.2"));
  expect_ok(h.play("press B"));
  expect_scale(h.find("B"), {1 / 1.2f, 1 / 1.2f, 1});
}

TEST(Kliktombol, UnscaleGatesUiEventsButNotThePointer) {
  // The button has a collider and a UI image, so a press reaches it both ways.
  struct Case {
    const char* flags;
    bool collider;
    int squashes;  // per press
  };
  const Case cases[] = {
      {"", true, 2},                     // collider and UI: two squashes, two clicks
      {R"(,"unscale":true)", true, 1},   // the pointer press alone
      {"", false, 1},                    // UI alone
      {R"(,"unscale":true)", false, 0},  // nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flags) + (c.collider ? " collider" : " ui only"));
    // The brace after the flags closes the kliktombol object, and the image added behind it is
    // what lets UI events reach the button when there is no collider.
    std::string b = button("[1,1,1]", kClick + c.flags + "},{\"type\":\"image\"}", c.collider);
    Harness h(scene(b));
    h.start();
    expect_ok(h.play("press B"));
    // Two squashes in one press compound: x is 1.44 and y is 1 / 1.44 = 0.694.
    float f = 1;
    for (int i = 0; i < c.squashes; ++i) f *= 1.2f;
    expect_scale(h.find("B"), {f, 1 / f, 1});
    expect_ok(h.play("expect traces sound " + std::to_string(c.squashes)));
    if (c.squashes) expect_ok(h.play("expect trace sound \"B click.wav\""));
    expect_ok(h.play("release B"));
    expect_scale(h.find("B"), {1, 1, 1});
  }
}

TEST(Kliktombol, ItsOwnSourceIsMadeOnceAndWithoutAClipItSquashesSilently) {
  Harness h(scene(button("[1,1,1]", R"({"type":"kliktombol"})")));
  h.start();
  Object* b = h.find("B");
  kliktombol* k = b->get<kliktombol>();
  ASSERT_TRUE(k->obj);
  AudioSource* src = k->obj.get();
  EXPECT_FALSE(src->play_on_awake);
  EXPECT_EQ(src->volume, 1.0f);
  // Switching the object off and on again must not make a second source; the count and the pointer
  // comparison below check this.
  b->set_active(false);
  b->set_active(true);
  expect_ok(h.play("tap B\ntap B\nexpect traces sound 0"));
  expect_scale(b, {1, 1, 1});
  int sources = 0;
  for (const auto& c : b->components()) sources += dynamic_cast<AudioSource*>(c.get()) != nullptr;
  EXPECT_EQ(sources, 1);
  EXPECT_EQ(k->obj.get(), src);
}

TEST(Tombolgelap, DarkensOnPressAndTurnsPlainWhiteOnRelease) {
  Harness h(scene(button("[1,1,1]", R"({"type":"tombolgelap"})")));
  h.start();
  Sprite* s = h.find("B")->get<Sprite>();
  EXPECT_EQ(s->color, (Color{1, 0, 0, 1}));
  expect_ok(h.play("press B"));
  // The press sets a fixed grey and does not darken the sprite's own red, which is why the release
  // cannot bring the red back.
  EXPECT_EQ(s->color, (Color{0.9f, 0.9f, 0.9f, 1}));
  expect_ok(h.play("release B"));
  EXPECT_EQ(s->color, (Color{1, 1, 1, 1}));
}

TEST(Tombolgelap, NeedsASprite) {
  Harness h(scene(R"({"id":"x","name":"X"})"));
  // The path says object 1 because scene() puts an object of its own before the ones it is given.
  auto errors = scene_errors(*h.world, scene(R"({"id":"b","name":"B","components":[{"type":"tombolgelap"}]})"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "t.json: /objects/1/components/0: object \"B\", component tombolgelap: the object has no "
                       "sprite to darken");
}

}  // namespace
}  // namespace taman::test
