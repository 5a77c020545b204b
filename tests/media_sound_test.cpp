// Background music across scene loads, the music volume through the store,
// the on/off button, sound effects and the shared click, run headless.
#include <gtest/gtest.h>

#include "harness.h"
#include "scene_builder.h"
#include "media/sound.h"
#include "platform/settings_keys.h"
#include "platform/ui.h"

namespace taman::test {
namespace {


// The music object: a looping source, `bgm` and `sound_volume`.
const std::string kMusic = R"({"id":"m","name":"Musik","components":[
  {"type":"audio_source","clip":"music.ogg","loop":true},{"type":"bgm"},{"type":"sound_volume"}]})";
// The on/off button: a UI image and a button that calls set_volume.
const std::string kToggle = R"({"id":"t","name":"Toggle","components":[
  {"type":"image","width":2,"height":2},
  {"type":"sound_setting","nyala":[0,1,0,1],"mati":[0.5,0.5,0.5,1]},
  {"type":"ui_events","width":2,"height":2,"on_click":[{"target":"t","component":"sound_setting","op":"set_volume"}]}]})";

TEST(Music, StartsOnceWhenMainLoadsAndPlaysOnThroughLaterLoads) {
  // The music object is in "boot" alone, so finding it after a later load shows that it outlives
  // its scene. Its source stays silent until "main" loads.
  Harness h({{"boot", scene(kMusic)}, {"main", scene("")}, {"other", scene("")}}, "boot");
  h.start();
  // The trace count is cumulative. It is 0 through "boot" and "other", becomes 1 at the first
  // "main", and must still be 1 after the second "main". The two store lines check the values
  // present once the music object has started.
  expect_ok(h.play(R"(
    wait 5f
    expect traces sound 0
    expect store volume_bgm int 1
    expect store bgm_volume float 1
    load "other"
    wait 2f
    expect count Musik 1
    expect traces sound 0
    load "main"
    expect trace sound "Musik music.ogg"
    load "other"
    load "main"
    wait 2f
    load "other"
    expect traces sound 1
    expect field Musik bgm.play true)"));
  AudioSource* a = h.find("Musik")->get<AudioSource>();
  // A restart would give the source a new voice number, so an unchanged number after the 600
  // frames shows one unbroken playback.
  uint32_t voice = a->voice();
  EXPECT_TRUE(a->is_playing());
  h.frames(600);  // a looping voice goes on
  EXPECT_EQ(a->voice(), voice);
  EXPECT_TRUE(a->is_playing());
}

TEST(Music, EveryLoadOfItsSceneAddsAnotherMusicObject) {
  Harness h({{"boot", scene(kMusic)}, {"main", scene("")}}, "boot");
  h.start();
  // A reload of "boot" adds a silent copy beside the surviving ones, and the next "main" starts
  // that copy alone. The sound count therefore goes 1, 1, 2, 3 while the number of objects reaches
  // 3; restarting the older copies as well would make the count higher.
  expect_ok(h.play(R"(
    load "main"
    expect traces sound 1
    load "boot"
    wait 2f
    expect count Musik 2
    expect traces sound 1
    load "main"
    expect traces sound 2
    load "boot"
    load "main"
    expect count Musik 3
    expect traces sound 3)"));
  // Each copy has its own flag and its own voice; all of them play at once.
  auto all = h.world->find_all("Musik");
  // An assertion that stops the test, because the last check indexes the first two entries.
  ASSERT_EQ(all.size(), 3u);
  for (Object* o : all) {
    EXPECT_TRUE(o->get<bgm>()->play);
    EXPECT_TRUE(o->get<AudioSource>()->is_playing());
  }
  EXPECT_NE(all[0]->get<AudioSource>()->voice(), all[1]->get<AudioSource>()->voice());
}

TEST(Music, InTheMainSceneItselfItStartsOnItsFirstFrame) {
  Harness h({{"main", scene(kMusic)}}, "main");
  h.start();
  // No load command is given here: starting in "main" is enough. The ten further frames show that
  // the music is not started again on later updates.
  expect_ok(h.play("expect trace sound \"Musik music.ogg\"\nwait 10f\nexpect traces sound 1"));
}

TEST(Music, VolumeFollowsTheStoreOnTheFrameTheButtonChangesIt) {
  Harness h({{"main", scene(kMusic + "," + kToggle)}}, "main");
  h.start();
  // One frame lets the updates carry the stored volume to the voice and the colour to the image
  // before they are read.
  h.frames(1);
  AudioSource* a = h.find("Musik")->get<AudioSource>();
  Image* im = h.find("Toggle")->get<Image>();
  const uint32_t voice = a->voice();
  EXPECT_EQ(h.services->audio.volume(voice), 1.0f);
  EXPECT_EQ(im->color, (Color{0, 1, 0, 1}));
  // The click is on the release frame; the volume and colour change in that frame.
  expect_ok(h.play("tap Toggle\nexpect store bgm_volume float 0"));
  // The component's volume and the volume of the sounding voice are separate values, so both are
  // checked; changing the field alone would leave the music audible.
  EXPECT_EQ(a->volume, 0.0f);
  EXPECT_EQ(h.services->audio.volume(a->voice()), 0.0f);
  EXPECT_EQ(im->color, (Color{0.5f, 0.5f, 0.5f, 1}));
  // A value written elsewhere (a preference component) is applied on the next frame's update.
  h.store->set_float(keys::bgm_volume, 0.5f);
  h.frames(1);
  EXPECT_EQ(h.services->audio.volume(a->voice()), 0.5f);
  EXPECT_EQ(im->color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(a->voice(), voice);  // a volume change never restarts the music
}

TEST(Music, EverySoundVolumeThatStartsSwitchesTheMusicBackOn) {
  const std::string quiet = R"({"id":"q","name":"Other Music","components":[
    {"type":"audio_source","clip":"music.ogg"},{"type":"sound_volume"}]})";
  // "next" brings a second `sound_volume` with a source of its own, while the music from "main"
  // lives on beside it.
  Harness h({{"main", scene(kMusic + "," + kToggle)}, {"next", scene(quiet)}}, "main");
  h.start();
  // The start of the new `sound_volume` writes 1 to the store over the 0 left by the button. The
  // surviving music reads that value on its next update, hence the one-frame wait before its field
  // is checked.
  expect_ok(h.play(R"(
    tap Toggle
    expect store bgm_volume float 0
    wait 2f
    expect field Musik audio_source.volume 0
    load "next"
    expect store bgm_volume float 1
    wait 1f
    expect field Musik audio_source.volume 1)"));
}

// set_volume from each stored value, pressed once and twice, and the colour shown.
TEST(SoundSetting, FlipsZeroToOneAndAnythingElseToZero) {
  struct Case {
    const char* what;
    // When false the key is left out of the store, and `before` is then the value that a read of
    // the missing key gives.
    bool stored;
    float before, once, twice;
  };
  const Case cases[] = {
      {"on", true, 1.0f, 0.0f, 1.0f},
      {"off", true, 0.0f, 1.0f, 0.0f},
      {"half", true, 0.5f, 0.0f, 1.0f},
      {"negative", true, -1.0f, 0.0f, 1.0f},
      {"missing reads 0.0", false, 0.0f, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h({{"main", scene(kToggle)}}, "main");
    // Written before the start, so that the first update already shows it. The scene has no
    // `sound_volume`, whose start would overwrite the value with 1.
    if (c.stored) h.store->set_float(keys::bgm_volume, c.before);
    h.start();
    h.frames(1);
    Image* im = h.find("Toggle")->get<Image>();
    // Any value other than zero counts as on, so 0.5 and -1 show the same green as 1. The two
    // colours repeat `nyala` and `mati` of the toggle's JSON.
    auto shown = [&](float v) { return v != 0.0f ? Color{0, 1, 0, 1} : Color{0.5f, 0.5f, 0.5f, 1}; };
    EXPECT_EQ(im->color, shown(c.before));
    sound_setting* s = h.find("Toggle")->get<sound_setting>();
    // The store changes inside the call, while the image follows on the next frame. The earlier
    // level is not remembered: 0.5 goes to 0 and then to 1.
    s->set_volume();
    EXPECT_EQ(h.store->get_float(keys::bgm_volume), c.once);
    h.frames(1);
    EXPECT_EQ(im->color, shown(c.once));
    s->set_volume();
    EXPECT_EQ(h.store->get_float(keys::bgm_volume), c.twice);
    h.frames(1);
    EXPECT_EQ(im->color, shown(c.twice));
  }
}

// --- the shared click -------------------------------------------------------------

const std::string kClickButtons = R"(
  {"id":"p","name":"Pointer","position":[-3,0,0],"components":[{"type":"box_collider_2d","size":[1,1]},{"type":"suaratombol"}]},
  {"id":"u","name":"Ui","position":[3,0,0],"components":[{"type":"image"},{"type":"sound_btn"}]})";

// The two buttons cover both ways in: a collider with `suaratombol` and an image with `sound_btn`.
// An absent or inactive "sfx_klik" is passed over silently; one that is found but has no source
// logs a line at each press.
TEST(SharedClick, EachPressFindsSfxKlikByName) {
  struct Case {
    const char* what;
    std::string klik;  // the "sfx_klik" object, if any
    int sounds;        // per press
    size_t logs;       // per press
  };
  const Case cases[] = {
      {"present", R"(,{"id":"k","name":"sfx_klik","components":[{"type":"audio_source","clip":"click.wav"}]})", 1, 0},
      {"absent", "", 0, 0},
      {"inactive", R"(,{"id":"k","name":"sfx_klik","active":false,"components":[{"type":"audio_source","clip":"click.wav"}]})", 0, 0},
      {"without a source", R"(,{"id":"k","name":"sfx_klik"})", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h(scene(kClickButtons + c.klik));
    h.start();
    // Three taps over the two buttons, so the counts per press are multiplied by 3 here and for
    // the log below.
    expect_ok(h.play("tap Pointer\ntap Ui\ntap Pointer\nexpect traces sound " + std::to_string(3 * c.sounds)));
    if (c.sounds) expect_ok(h.play("expect trace sound \"sfx_klik click.wav\""));
    EXPECT_EQ(h.log_lines().size(), 3 * c.logs) << ::testing::PrintToString(h.log_lines());
  }
}

TEST(SharedClick, TheClickRestartsFromTheBeginningOnEveryPress) {
  Harness h(scene(kClickButtons + R"(,{"id":"k","name":"sfx_klik","components":[{"type":"audio_source","clip":"click.wav"}]})"));
  h.start();
  AudioSource* a = h.find("sfx_klik")->get<AudioSource>();
  h.find("Pointer")->get<suaratombol>()->tekan();
  // The voice number identifies one playback, which lets the checks below tell a restart from a
  // sound that merely goes on.
  uint32_t first = a->voice();
  h.frames(30);
  h.find("Pointer")->get<suaratombol>()->lepas();  // does nothing
  EXPECT_EQ(a->voice(), first);
  h.find("Pointer")->get<suaratombol>()->tekan();
  EXPECT_NE(a->voice(), first);
  // The second press ends the first playback instead of laying a second click over it.
  EXPECT_FALSE(h.services->audio.playing(first));
  h.frames(50);  // a full second from the second press, not from the first
  // At 60 frames a second this is 80 frames, 1.33 s, after the first press but 0.83 s after the
  // second, so the one-second clip still sounds only because it was restarted.
  EXPECT_TRUE(a->is_playing());
}

// --- play_sound --------------------------------------------------------------------

const std::string kSounds = R"(
  {"id":"a","name":"Satu","components":[{"type":"audio_source","clip":"a.wav"}]},
  {"id":"b","name":"Dua","components":[{"type":"audio_source","clip":"b.wav"}]},
  {"id":"bare","name":"Polos"})";

// The flags are pasted inside the `play_sound` object and so must begin with a comma. The
// references "a" and "b" are ids from kSounds, which has to be in the same scene.
std::string player(const std::string& flags) {
  return R"({"id":"ps","name":"Player","components":[{"type":"box_collider_2d","size":[1,1]},
    {"type":"play_sound","suara":"a","suara_array":["a","b"])" + flags + "}]}";
}

TEST(PlaySound, OnStartPlaysOnEachActivationAndUntouchOnlyGatesPresses) {
  struct Case {
    const char* flags;
    int on_activation;  // sounds on each activation
    int on_press;       // sounds on each press
  };
  const Case cases[] = {
      {"", 0, 1},
      {R"(,"OnStart":true)", 1, 1},
      {R"(,"untouch":true)", 0, 0},
      {R"(,"OnStart":true,"untouch":true)", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Harness h(scene(kSounds + "," + player(c.flags)));
    h.start();
    // The start counts as the first activation. With `OnStart` alone the running totals are 1
    // here, 2 after the tap and 3 after the object is switched off and on.
    expect_ok(h.play("expect traces sound " + std::to_string(c.on_activation)));
    expect_ok(h.play("tap Player\nexpect traces sound " + std::to_string(c.on_activation + c.on_press)));
    Object* p = h.find("Player");
    p->set_active(false);
    p->set_active(true);
    expect_ok(h.play("expect traces sound " + std::to_string(2 * c.on_activation + c.on_press)));
  }
}

TEST(PlaySound, OperationsIgnoreTheFlagsAndReportWhatTheyCannotPlay) {
  // `untouch` is set to show that it blocks presses but not direct calls of the operations.
  Harness h(scene(kSounds + "," + player(R"(,"untouch":true)")));
  h.start();
  play_sound* ps = h.find("Player")->get<play_sound>();
  // Three calls play: `suara`, then entry 1 of the array, then the object named "Dua". The last
  // takes an object's name, not its id "b". The other five play nothing and log one line apiece.
  ps->playsound();
  ps->playsound_array(1);
  ps->playsound_multi("Dua");
  // Index 2 is one past the last entry of a two-entry array; it and -1 test both ends of the range
  // check.
  ps->playsound_array(2);
  ps->playsound_array(-1);
  ps->playsound_multi("Tiga");
  ps->playsound_multi("Polos");
  ps->playsound_multi("");
  expect_ok(h.play(R"(
    expect traces sound 3
    expect trace sound "Satu a.wav"
    expect trace sound "Dua b.wav")"));
  // The whole log is compared in call order, so an extra line from one of the calls that play
  // would fail too. "Polos" is found but has no source, and gets a different message from the
  // names that match no object.
  const std::vector<std::string> want = {
      "play_sound on \"Player\": playsound_array(2) is outside suara_array (2 entries); nothing played",
      "play_sound on \"Player\": playsound_array(-1) is outside suara_array (2 entries); nothing played",
      "play_sound on \"Player\": playsound_multi(\"Tiga\") finds no active object of that name; nothing played",
      "play_sound on \"Player\": playsound_multi(\"Polos\"): the object \"Polos\" has no audio_source; nothing "
      "played",
      "play_sound on \"Player\": playsound_multi(\"\") finds no active object of that name; nothing played",
  };
  EXPECT_EQ(h.log_lines(), want);
}

// --- content errors -------------------------------------------------------------------

struct CheckCase {
  const char* name;
  std::string objects;
  std::string error;  // the start of the first line after the file name; empty: no problem
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class SoundChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(SoundChecks, ReportContentErrorsAtLoad) {
  const CheckCase& c = GetParam();
  // The empty scene supplies a world to check against; the objects under test go through
  // scene_errors() instead.
  Harness h(scene(""));
  const std::vector<std::string> errors = scene_errors(*h.world, scene(c.objects));
  if (c.error.empty()) {
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  } else {
    // Stops the test before errors[0] is read from an empty list. Later errors are not compared,
    // so a case may cause more than one.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "t.json: " + c.error);
  }
}

// A missing reference is reported at the path of its field, a missing companion component at the
// path of the component. The empty array entry is at object 4: one object from scene(), three from
// kSounds, then the player. The click buttons pass without an "sfx_klik" object, since that name
// is looked up at each press and not at load.
INSTANTIATE_TEST_SUITE_P(
    Media, SoundChecks,
    ::testing::Values(
        CheckCase{"music_ok", kMusic, ""},
        CheckCase{"bgm_without_source", R"({"id":"m","name":"M","components":[{"type":"bgm"}]})",
                  "/objects/1/components/0: object \"M\", component bgm: the object has no audio_source to play"},
        CheckCase{"volume_without_source", R"({"id":"m","name":"M","components":[{"type":"sound_volume"}]})",
                  "/objects/1/components/0: object \"M\", component sound_volume: the object has no audio_source "
                  "to play"},
        CheckCase{"setting_without_image", R"({"id":"m","name":"M","components":[{"type":"sound_setting"}]})",
                  "/objects/1/components/0: object \"M\", component sound_setting: the object has no image to "
                  "show the music state on"},
        CheckCase{"play_sound_ok", kSounds + "," + player(""), ""},
        CheckCase{"play_sound_without_suara",
                  R"({"id":"ps","name":"P","components":[{"type":"play_sound","suara_array":[]}]})",
                  "/objects/1/components/0/suara: object \"P\", component play_sound, field suara: a required "
                  "reference is not set"},
        CheckCase{"play_sound_empty_entry", kSounds + R"(,{"id":"ps","name":"P","components":[
                    {"type":"play_sound","suara":"a","suara_array":["a",null]}]})",
                  "/objects/4/components/0/suara_array: object \"P\", component play_sound, field suara_array: a "
                  "required reference is not set"},
        CheckCase{"click_buttons_ok", kClickButtons, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace taman::test
