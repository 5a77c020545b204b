// The desktop player: drawing every demo scene headless, input through
// pushed SDL events, sound with and without a device, `taman run` with a
// script, and a real click under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// SDL and the X, GL and font libraries under it keep caches that LeakSanitizer reports.
extern "C" const char* __lsan_default_options() { return "suppressions=" TAMAN_SOURCE_DIR "/tests/lsan_sdl.supp"; }
// SDL loads the X and GL libraries at run time and unloads them when it quits;
// kept loaded, their allocations stay named and the suppressions match them.
extern "C" int dlclose(void*) { return 0; }
#endif

#ifdef TAMAN_HAVE_SDL
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "app/scene_reload.h"
#include "app/session.h"
#include "backends/sdl/sdl_player.h"
#include "backends/video/ffmpeg_video.h"
#include "harness.h"
#include "media/sound.h"
#include "platform/camera.h"
#include "platform/sprite.h"
#include "platform/text_layout.h"
#include "platform/ui.h"
#include "platform/video.h"
#include "platform/video_player.h"
#include "run_taman.h"
#include "temp_dir.h"
#include "platform/engine.h"
// Last: it brings the X11 headers and their macros.
#include <SDL_syswm.h>

extern char** environ;

namespace taman::test {
namespace {

namespace fs = std::filesystem;
const std::string kDemo = TAMAN_SOURCE_DIR "/content/demo";

// SDL's drivers for one test; SDL is shut down afterwards.
struct Drivers {
  explicit Drivers(const char* video, const char* audio = "dummy") {
    setenv("SDL_VIDEODRIVER", video, 1);
    setenv("SDL_AUDIODRIVER", audio, 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
  }
  ~Drivers() { SDL_Quit(); }
};

std::unique_ptr<Session> demo_session() {
  SessionOptions so;
  so.app_dir = kDemo;
  so.memory_store = true;
  std::vector<std::string> early;
  return open_session(so, early);
}

void step(sdl::Player& p, World& w, int n = 1) {
  for (int i = 0; i < n; ++i) {
    p.pump();
    Engine::of(w).frame();
    p.present();
  }
}

std::vector<std::string> logs(World& w, const std::string& containing = "") {
  std::vector<std::string> out;
  for (const auto& e : Engine::of(w).trace().entries())
    if (e.kind == "log" && e.text.find(containing) != std::string::npos) out.push_back(e.text);
  return out;
}

// The frame's colour at a world point.
std::array<int, 3> color_at(sdl::Player& p, World& w, Vec3 world) {
  Vec3 s = w.world_to_screen(world);
  uint8_t c[4] = {0, 0, 0, 0};
  EXPECT_TRUE(p.pixel(int(s.x), int(float(Engine::of(w).screen_height()) - s.y), c));
  return {c[0], c[1], c[2]};
}

::testing::AssertionResult near(std::array<int, 3> got, std::array<int, 3> want) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > 3)
      return ::testing::AssertionFailure() << "got rgb(" << got[0] << "," << got[1] << "," << got[2] << "), want rgb("
                                           << want[0] << "," << want[1] << "," << want[2] << ")";
  return ::testing::AssertionSuccess();
}

std::array<int, 3> hex(unsigned v) { return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)}; }

// --- headless ---------------------------------------------------------------------

TEST(SdlHeadless, EveryDemoSceneDrawsWithItsPicturesAndFonts) {
  Drivers d("dummy");
  auto s = demo_session();
  ASSERT_TRUE(s);
  Engine& w = *s->world;
  sdl::Player p;
  std::string err;
  ASSERT_TRUE(p.open(w, {}, err)) << err;
  TempDir tmp;
  for (const std::string& name : s->app.scene_order) {
    SCOPED_TRACE(name);
    w.load_scene(name);
    step(p, w, 3);
    ASSERT_EQ(w.scene_name(), name);
    std::string file = (tmp.path / (name + ".png")).string();
    ASSERT_TRUE(p.save_png(file, err)) << err;
    SDL_Surface* img = IMG_Load(file.c_str());
    ASSERT_TRUE(img) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(img);
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->w, w.screen_width());
    EXPECT_EQ(rgba->h, w.screen_height());
    // Something is drawn over the background: the picture has several colours.
    std::set<uint32_t> colours;
    for (int y = 0; y < rgba->h; y += 16)
      for (int x = 0; x < rgba->w; x += 16)
        colours.insert(*reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4));
    SDL_FreeSurface(rgba);
    EXPECT_GE(colours.size(), 3u);
  }
  // Every picture the scenes name exists, and the font opens.
  EXPECT_EQ(logs(w, "cannot be read"), std::vector<std::string>{});
  EXPECT_EQ(logs(w, "does not exist"), std::vector<std::string>{});
  EXPECT_EQ(logs(w, "is not a file name"), std::vector<std::string>{});
}

// The video page in the window plays its video: pictures a second apart
// differ, and neither is blank.
TEST(SdlHeadless, TheVideoPageShowsItsVideoPlaying) {
  Drivers d("dummy");
  FfmpegVideoSource video(kDemo + "/videos");  // the window's decoder
  auto s = demo_session();
  ASSERT_TRUE(s);
  Engine& w = *s->world;
  sdl::Player p;
  std::string err;
  ASSERT_TRUE(p.open(w, {}, err)) << err;
  Services services = w.services();
  services.video = &video;
  w.set_services(services);
  w.load_scene("video");
  step(p, w, 2);
  Object* screen = w.find("Layar");
  ASSERT_TRUE(screen);
  VideoPlayer* vp = screen->get<VideoPlayer>();
  ASSERT_TRUE(vp && vp->frame_count() > 0);
  vp->play();
  step(p, w, 3);
  // A grid of samples over the video's rectangle.
  auto picture = [&] {
    std::vector<std::array<int, 3>> out;
    const Vec3 c = screen->position();
    for (float fy = -0.45f; fy <= 0.45f; fy += 0.05f)
      for (float fx = -0.45f; fx <= 0.45f; fx += 0.05f)
        out.push_back(color_at(p, w, {c.x + fx * vp->width, c.y + fy * vp->height, 0}));
    return out;
  };
  const auto first = picture();
  const int from = vp->frame();
  step(p, w, int(std::lround(1 / w.frame_time())));
  EXPECT_NEAR(vp->frame() - from, vp->frame_rate(), 1) << "a second played";
  const auto second = picture();
  size_t moved = 0;
  for (size_t i = 0; i < first.size(); ++i) moved += !near(first[i], second[i]);
  EXPECT_GE(moved * 10, first.size()) << "a tenth of the samples change in a second";
  for (const auto& pic : {first, second}) {
    std::set<std::array<int, 3>> colours(pic.begin(), pic.end());
    EXPECT_GE(colours.size(), 20u) << "a picture, not one flat colour";
  }
}

// A picture that cannot be drawn is logged once, with the path tried.
TEST(SdlHeadless, APictureThatCannotBeDrawnIsLoggedWithThePathTried) {
  Drivers d("dummy");
  auto s = demo_session();
  ASSERT_TRUE(s);
  Engine& w = *s->world;
  sdl::Player p;
  std::string err;
  ASSERT_TRUE(p.open(w, {}, err)) << err;
  ASSERT_TRUE(w.load_scene_text("x", R"({"objects": [{"name": "cam", "position": [0, 0, -10], "components": [{"type": "camera"}]},
      {"name": "A", "components": [{"type": "sprite", "image": "baskett.png"}]},
      {"name": "B", "components": [{"type": "sprite", "image": "baskett.png"}]},
      {"name": "C", "components": [{"type": "sprite", "image": "../app.json"}]}]})"));
  step(p, w, 3);
  EXPECT_EQ(logs(w, "image \""), (std::vector<std::string>{
      "image \"baskett.png\": images/baskett.png does not exist (did you mean \"basket.png\"?); drawing its shape",
      "image \"../app.json\": \"../app.json\" is not a file name inside the app's images folder; drawing its shape"}));
}

// --- input through pushed SDL events --------------------------------------------------

const char* kInputScene = R"({"objects": [
  {"id": "cam", "name": "cam", "position": [0, 0, -10], "components": [{"type": "camera", "size": 5, "background": [0.2, 0.4, 0.8, 1]}]},
  {"id": "go", "name": "Go", "position": [-4, 0, 0],
   "components": [{"type": "button", "width": 4, "height": 2, "color": [1, 0, 0, 1],
                   "on_click": [{"target": "lbl", "component": "text_label", "op": "set_text", "arg": "clicked"}]}]},
  {"id": "lbl", "name": "Label", "position": [4, 3, 0], "components": [{"type": "text_label", "text": "idle", "width": 6, "height": 1}]},
  {"id": "field", "name": "Field", "position": [4, -1, 0], "components": [{"type": "text_input", "width": 6, "height": 1.2}]},
  {"id": "box", "name": "Box", "position": [0, -4, 0], "components": [{"type": "sprite", "size": [2, 1], "color": [0, 1, 0, 1]}]},
  {"id": "front", "name": "Front", "position": [6, -4, -1], "components": [{"type": "sprite", "shape": "circle", "size": [1, 1], "color": [1, 1, 0, 1]}]},
  {"id": "back", "name": "Back", "position": [6, -4, 1], "components": [{"type": "sprite", "size": [2, 2], "color": [1, 0, 1, 1]}]}
]})";

struct InputFixture : ::testing::Test {
  Drivers d{"dummy"};
  Harness h{kInputScene};
  sdl::Player p;
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(p.open(*h.world, {}, err)) << err;
    // A square window: the 16:9 picture is letterboxed with bars above and below.
    SDL_SetWindowSize(SDL_GetWindowFromID(p.window_id()), 800, 800);
    h.start();
    step(p, *h.world, 1);
  }
  void window_at(const std::string& name, int& x, int& y) {
    p.window_point(h.world->world_to_screen(h.find(name)->position()), x, y);
  }
  void push_mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = p.window_id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  void click(const std::string& name) {
    int x, y;
    window_at(name, x, y);
    push_mouse(SDL_MOUSEBUTTONDOWN, x, y);
    push_mouse(SDL_MOUSEBUTTONUP, x, y);
  }
  void push_key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = p.window_id();
    e.key.keysym.sym = k;
    SDL_PushEvent(&e);
  }
  void push_text(const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = p.window_id();
    std::snprintf(e.text.text, sizeof e.text.text, "%s", t);
    SDL_PushEvent(&e);
  }
  void push_finger(Uint32 type, const std::string& name, SDL_FingerID finger = 7) {
    int x, y, ww, wh;
    window_at(name, x, y);
    SDL_GetWindowSize(SDL_GetWindowFromID(p.window_id()), &ww, &wh);
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = float(x) / float(ww);
    e.tfinger.y = float(y) / float(wh);
    SDL_PushEvent(&e);
  }
  std::string text(const std::string& name) {
    Object* o = h.find(name);
    if (auto* l = o->get<TextLabel>()) return l->text;
    return o->get<TextInput>()->text;
  }
};

TEST_F(InputFixture, ClickPushedInOneBatchReachesTheButtonThroughTheLetterbox) {
  click("Go");  // press and release before any frame: the release waits a frame
  step(p, *h.world, 1);
  EXPECT_TRUE(h.world->input().pointer_down);
  EXPECT_EQ(text("Label"), "idle");
  step(p, *h.world, 1);
  EXPECT_FALSE(h.world->input().pointer_down);
  EXPECT_EQ(text("Label"), "clicked");
}

TEST_F(InputFixture, TypedTextAndBackspacesKeepTheirOrder) {
  click("Field");
  step(p, *h.world, 2);
  push_text("ab");
  push_key(SDL_KEYDOWN, SDLK_BACKSPACE);
  push_text("c");
  push_text("é");
  step(p, *h.world, 3);
  EXPECT_EQ(text("Field"), "acé");
}

TEST_F(InputFixture, EscapeIsTheBackKeyForAtLeastOneFrame) {
  push_key(SDL_KEYDOWN, SDLK_ESCAPE);
  push_key(SDL_KEYUP, SDLK_ESCAPE);
  p.pump();
  EXPECT_TRUE(h.world->input().back_pressed());
  h.world->frame();
  p.pump();
  EXPECT_FALSE(h.world->input().back_down);
  h.world->frame();
  push_key(SDL_KEYDOWN, SDLK_AC_BACK);
  p.pump();
  EXPECT_TRUE(h.world->input().back_pressed());
}

TEST_F(InputFixture, F3TogglesTheDebugOverlay) {
  EXPECT_FALSE(p.debug_overlay());
  for (bool want : {true, false}) {
    push_key(SDL_KEYDOWN, SDLK_F3);
    push_key(SDL_KEYUP, SDLK_F3);
    step(p, *h.world, 1);
    EXPECT_EQ(p.debug_overlay(), want);
  }
}

// The inspector: F2 opens it; a tap selects instead of reaching the game;
// the panel shows a field's live value and sets it (a click turns a boolean
// over, typing replaces a text); a drag moves the selected object; F2 gives
// the game its input back, and the changed field changes what a click does.
TEST_F(InputFixture, TheInspectorSelectsByATapSetsFieldsAndMovesAndKeepsItsInputFromTheGame) {
  Inspector& in = p.inspector();
  auto click_box = [&](const sdl::InspectorBox* b) {
    ASSERT_TRUE(b);
    int x, y;
    p.window_point({b->rect.x + b->rect.w / 2, float(h.world->screen_height()) - (b->rect.y + b->rect.h / 2), 0}, x, y);
    push_mouse(SDL_MOUSEBUTTONDOWN, x, y);
    push_mouse(SDL_MOUSEBUTTONUP, x, y);
    step(p, *h.world, 2);
  };
  // A value's box, the details scrolled by the wheel until it shows.
  auto value_box = [&](const std::string& field) {
    const sdl::InspectorBox* b = p.inspector_box(sdl::InspectorBox::Value, field);
    for (int i = 0; i < 30 && !b; ++i) {
      const SDL_FRect d = p.inspector_view().details;
      int x, y;
      p.window_point({d.x + d.w / 2, float(h.world->screen_height()) - (d.y + d.h / 2), 0}, x, y);
      SDL_Event e{};
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = p.window_id();
      e.motion.x = x, e.motion.y = y;
      SDL_PushEvent(&e);
      e = {};
      e.type = SDL_MOUSEWHEEL;
      e.wheel.windowID = p.window_id();
      e.wheel.y = -1, e.wheel.preciseY = -1;
      SDL_PushEvent(&e);
      step(p, *h.world, 1);
      b = p.inspector_box(sdl::InspectorBox::Value, field);
    }
    return b;
  };
  auto shown = [&](const std::string& component, const std::string& field) {
    for (const InspectSection& s : in.sections(*in.selected()))
      for (const InspectField& f : s.fields)
        if (s.title == component && f.name == field) return f.value;
    return std::string("(not shown)");
  };
  push_key(SDL_KEYDOWN, SDLK_F2);
  step(p, *h.world, 1);
  ASSERT_TRUE(in.is_open());
  click("Go");
  step(p, *h.world, 2);
  ASSERT_EQ(in.selected(), h.find("Go"));
  EXPECT_EQ(text("Label"), "idle");  // the game did not get the click
  EXPECT_EQ(shown("button", "interactable"), "true");
  click_box(value_box("button.interactable"));
  EXPECT_EQ(shown("button", "interactable"), "false");

  // The label, chosen in the tree: its text typed anew.
  const sdl::InspectorBox* row = nullptr;
  for (const auto& b : p.inspector_view().boxes)
    if (b.what == sdl::InspectorBox::Row && b.object.get() == h.find("Label")) row = &b;
  click_box(row);
  ASSERT_EQ(in.selected(), h.find("Label"));
  EXPECT_EQ(shown("text_label", "text"), "\"idle\"");
  click_box(value_box("text_label.text"));
  for (int i = 0; i < 4; ++i) push_key(SDL_KEYDOWN, SDLK_BACKSPACE);
  push_text("hello");
  push_key(SDL_KEYDOWN, SDLK_RETURN);
  step(p, *h.world, 1);
  EXPECT_EQ(text("Label"), "hello");

  // A drag on the box moves it by as much as the pointer moved in the world.
  const Vec3 from = h.find("Box")->position();
  int x0, y0, x1, y1;
  window_at("Box", x0, y0);
  p.window_point(h.world->world_to_screen(from + Vec3{2, 1, 0}), x1, y1);
  push_mouse(SDL_MOUSEBUTTONDOWN, x0, y0);
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.windowID = p.window_id();
  m.motion.x = x1, m.motion.y = y1;
  SDL_PushEvent(&m);
  step(p, *h.world, 1);
  EXPECT_EQ(in.selected(), h.find("Box"));
  EXPECT_NEAR(h.find("Box")->position().x, from.x + 2, 0.05);
  EXPECT_NEAR(h.find("Box")->position().y, from.y + 1, 0.05);
  EXPECT_EQ(shown("object", "position").substr(0, 3), "[2,");
  push_mouse(SDL_MOUSEBUTTONUP, x1, y1);
  step(p, *h.world, 1);

  push_key(SDL_KEYDOWN, SDLK_F2);
  step(p, *h.world, 1);
  ASSERT_FALSE(in.is_open());
  click("Go");
  step(p, *h.world, 3);
  EXPECT_EQ(text("Label"), "hello");  // the button no longer takes clicks
}

// Three fingers held still for a while open the inspector, and again close it.
TEST_F(InputFixture, ThreeFingersHeldOpenAndCloseTheInspector) {
  for (bool want : {true, false}) {
    for (SDL_FingerID f : {1, 2, 3}) push_finger(SDL_FINGERDOWN, "Box", f);
    step(p, *h.world, 1);
    EXPECT_FALSE(p.inspector().is_open() == want) << "at once";
    SDL_Delay(sdl::kThreeFingerMs + 50);
    step(p, *h.world, 1);
    EXPECT_EQ(p.inspector().is_open(), want);
    for (SDL_FingerID f : {1, 2, 3}) push_finger(SDL_FINGERUP, "Box", f);
    step(p, *h.world, 2);
    EXPECT_EQ(p.inspector().is_open(), want);
  }
}

TEST_F(InputFixture, PortraitTurnsTheWindowAndThePicture) {
  h.world->set_orientation(Orientation::Portrait);
  step(p, *h.world, 1);
  int ww, wh;
  SDL_GetWindowSize(SDL_GetWindowFromID(p.window_id()), &ww, &wh);
  EXPECT_LT(ww, wh);
  uint8_t c[4];
  EXPECT_TRUE(p.pixel(719, 1279, c));
  EXPECT_FALSE(p.pixel(720, 0, c));
  // The pointer still lands on the button through the new letterbox.
  h.find("Go")->set_position({0, 2, 0});
  click("Go");
  step(p, *h.world, 2);
  EXPECT_EQ(text("Label"), "clicked");
}

// A page asking for the orientation the window is already in keeps the size
// the user gave it; only a turn reshapes it.
TEST_F(InputFixture, TheSameOrientationKeepsAResizedWindow) {
  SDL_Window* win = SDL_GetWindowFromID(p.window_id());
  SDL_SetWindowSize(win, 1000, 600);
  h.world->set_orientation(Orientation::Landscape);
  step(p, *h.world, 1);
  int ww, wh;
  SDL_GetWindowSize(win, &ww, &wh);
  EXPECT_EQ(ww, 1000);
  EXPECT_EQ(wh, 600);
  h.world->set_orientation(Orientation::Portrait);
  step(p, *h.world, 1);
  SDL_GetWindowSize(win, &ww, &wh);
  EXPECT_LT(ww, wh);
}

TEST_F(InputFixture, AFingerIsATouchAndThePointer) {
  push_finger(SDL_FINGERDOWN, "Go");
  push_finger(SDL_FINGERUP, "Go");
  Input& in = h.world->input();
  std::vector<TouchPhase> phases;
  for (int i = 0; i < 3; ++i) {
    p.pump();
    phases.push_back(in.touches.empty() ? TouchPhase::Cancelled : in.touches[0].phase);
    h.world->frame();
  }
  EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended, TouchPhase::Cancelled}));
  EXPECT_TRUE(in.touches.empty());
  EXPECT_EQ(text("Label"), "clicked");
}

// Two fingers at once: each keeps its id; one lifts while the other moves.
TEST_F(InputFixture, FingersAreTouchesOfTheirOwn) {
  push_finger(SDL_FINGERDOWN, "Go", 7);
  push_finger(SDL_FINGERDOWN, "Label", 8);
  Input& in = h.world->input();
  std::vector<std::string> frames;
  auto seen = [&] {
    std::string l;
    for (const Touch& t : in.touches) l += std::to_string(t.id) + touch_phase_name(t.phase) + " ";
    frames.push_back(l);
  };
  p.pump();
  seen();
  h.world->frame();
  push_finger(SDL_FINGERMOTION, "Go", 8);
  push_finger(SDL_FINGERUP, "Go", 7);
  p.pump();
  seen();
  const Vec3 moved_to = in.touches.size() == 2 ? in.touches[1].position : Vec3{};
  h.world->frame();
  p.pump();
  seen();
  EXPECT_EQ(frames, (std::vector<std::string>{"0began 1began ", "0ended 1moved ", "1stationary "}));
  EXPECT_NEAR(moved_to.x, in.touches[0].position.x, 0.01);
  Vec3 go = h.world->world_to_screen(h.find("Go")->position());
  EXPECT_NEAR(moved_to.x, go.x, 1.5);
  EXPECT_NEAR(moved_to.y, go.y, 1.5);
}

TEST_F(InputFixture, NearerSpritesDrawOnTopAndShapesKeepTheirColour) {
  step(p, *h.world, 1);
  Engine& w = *h.world;
  EXPECT_TRUE(near(color_at(p, w, {0, -4, 0}), {0, 255, 0}));        // the box
  EXPECT_TRUE(near(color_at(p, w, {6, -4, 0}), {255, 255, 0}));      // the nearer circle over the square
  EXPECT_TRUE(near(color_at(p, w, {6.8f, -4.8f, 0}), {255, 0, 255}));  // the square outside the circle
  EXPECT_TRUE(near(color_at(p, w, {-7.5f, 3.5f, 0}), {51, 102, 204}));  // the camera's background
  h.find("Box")->get<Sprite>()->set_drawn(false);
  step(p, *h.world, 1);
  EXPECT_TRUE(near(color_at(p, w, {0, -4, 0}), {51, 102, 204}));
}

// A still page is not drawn, copied or shown again: the window rests until a
// tap, a task falling due or work posted from another thread, and the world's
// clock takes the time it rested.
TEST_F(InputFixture, AStillPageRestsUntilATapATaskOrAPostWakesIt) {
  Engine& w = *h.world;
  using clock = std::chrono::steady_clock;
  auto rest = [&](double max_seconds) {
    const double t0 = w.time();
    const auto c0 = clock::now();
    const double slept = p.rest(w, max_seconds);
    const double wall = std::chrono::duration<double>(clock::now() - c0).count();
    EXPECT_NEAR(w.time() - t0, slept, 1e-9) << "the clock takes the time slept";
    EXPECT_LE(slept, wall + 1e-3);
    return wall;
  };
  step(p, w, 3);
  ASSERT_EQ(p.still_for(w), INFINITY) << "nothing on the page changes by itself";
  const uint64_t shown = p.frames_presented(), drawn = p.frames_drawn();
  step(p, w, 5);
  EXPECT_EQ(p.frames_presented(), shown) << "a still page is not shown again";
  EXPECT_EQ(p.frames_drawn(), drawn);
  EXPECT_NEAR(rest(0.2), 0.2, 0.15) << "with nothing to wake it, the rest lasts as long as allowed";

  click("Go");  // waiting in SDL's queue: the rest ends at once
  EXPECT_LT(rest(5), 0.5);
  step(p, w, 2);
  EXPECT_EQ(text("Label"), "clicked");
  EXPECT_GT(p.frames_presented(), shown);
  EXPECT_EQ(p.still_for(w), 0) << "the frame after a release may still change";
  step(p, w, 2);
  ASSERT_EQ(p.still_for(w), INFINITY);

  auto* label = h.find("Label")->get<TextLabel>();
  w.start_task(*label, 0.4f, [&] { label->set_text("later"); });
  EXPECT_NEAR(p.still_for(w), 0.4, 1e-6) << "a task falls due";
  EXPECT_NEAR(rest(5), 0.4, 0.3);
  step(p, w, 1);
  EXPECT_EQ(text("Label"), "later") << "the task is due in the first frame after the rest";
  step(p, w, 2);
  ASSERT_EQ(p.still_for(w), INFINITY);

  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    w.post([&] { label->set_text("posted"); });
  });
  const double woke = rest(5);
  poster.join();
  EXPECT_LT(woke, 2.0) << "a post from another thread wakes the rest";
  step(p, w, 1);
  EXPECT_EQ(text("Label"), "posted");
}

// A playing video keeps the window awake and shows its frames as they come;
// a stopped one lets it rest.
TEST(SdlDrawing, APlayingVideoKeepsTheWindowAwake) {
  Drivers d("dummy");
  FfmpegVideoSource video(kDemo + "/videos");
  auto s = demo_session();
  ASSERT_TRUE(s);
  Engine& w = *s->world;
  sdl::Player p;
  std::string err;
  ASSERT_TRUE(p.open(w, {}, err)) << err;
  Services services = w.services();
  services.video = &video;
  w.set_services(services);
  w.load_scene("video");
  step(p, w, 2);
  VideoPlayer* vp = w.find("Layar")->get<VideoPlayer>();
  ASSERT_TRUE(vp && vp->frame_count() > 0);
  vp->stop();
  for (int i = 0; i < 120 && p.still_for(w) == 0; ++i) step(p, w, 1);
  ASSERT_GT(p.still_for(w), 0) << "the page comes to rest with its video stopped";
  vp->play();
  const uint64_t shown = p.frames_presented();
  for (int i = 0; i < 30; ++i) {
    step(p, w, 1);
    EXPECT_EQ(p.still_for(w), 0) << "frame " << i;
  }
  EXPECT_GE(p.frames_presented() - shown, 10u) << "its pictures are shown as they change";
}

// --- drawing: renderers, kept frames, prepared pictures ---------------------------------

// The dummy driver has no hardware renderer: asking for one falls back to the
// software renderer with one log line, and every choice draws the same.
TEST(SdlRenderer, EveryChoiceDrawsAndAMissingHardwareRendererFallsBackToSoftware) {
  Drivers d("dummy");
  unsetenv("SDL_RENDER_DRIVER");  // the choice alone picks the renderer
  const struct {
    sdl::RendererChoice choice;
    size_t logs;
  } cases[] = {{sdl::RendererChoice::Auto, 0}, {sdl::RendererChoice::Hardware, 1}, {sdl::RendererChoice::Software, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.choice));
    Harness h{kInputScene};
    sdl::Player p;
    sdl::PlayerOptions o;
    o.renderer = c.choice;
    std::string err;
    ASSERT_TRUE(p.open(*h.world, o, err)) << err;
    h.start();
    step(p, *h.world, 1);
    EXPECT_TRUE(p.software());
    EXPECT_EQ(p.renderer_name(), "software");
    EXPECT_EQ(logs(*h.world, "no hardware renderer on this machine; drawing with the software renderer").size(), c.logs);
    EXPECT_TRUE(near(color_at(p, *h.world, {0, -4, 0}), {0, 255, 0}));
    EXPECT_TRUE(near(color_at(p, *h.world, {6, -4, 0}), {255, 255, 0}));
  }
}

// The window opens at its final size, not resized once open: fitted into the
// dummy driver's 1024x768 display, or at the screen's own 1280x720 when
// asked, and the frame is drawn either way.
TEST(SdlPlayer, TheWindowOpensAtItsFinalSizeFittedToTheDisplayOrNot) {
  Drivers d("dummy");
  const struct {
    bool fit;
    int w, h;
  } cases[] = {{true, 1024, 576}, {false, 1280, 720}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fit ? "fitted" : "the screen's size");
    Harness h{kInputScene};
    sdl::Player p;
    sdl::PlayerOptions o;
    o.fit_display = c.fit;
    std::string err;
    ASSERT_TRUE(p.open(*h.world, o, err)) << err;
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1)
      EXPECT_NE(e.window.event, SDL_WINDOWEVENT_SIZE_CHANGED) << "resized after it opened";
    int ww = 0, wh = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(p.window_id()), &ww, &wh);
    EXPECT_EQ(ww, c.w);
    EXPECT_EQ(wh, c.h);
    h.start();
    step(p, *h.world, 1);
    EXPECT_TRUE(near(color_at(p, *h.world, {0, -4, 0}), {0, 255, 0}));
  }
}

// A frame that draws what the last one drew keeps its picture; any change
// (a move, a colour, a text, a hidden sprite) is drawn. Both with the frame
// letterboxed in the window and with the window at the frame's size.
TEST(SdlDrawing, AnUnchangedFrameIsKeptAndEveryChangeIsDrawn) {
  for (bool letterboxed : {true, false}) {
    SCOPED_TRACE(letterboxed ? "letterboxed" : "window at the frame's size");
    Drivers d("dummy");
    Harness h{kInputScene};
    Engine& w = *h.world;
    sdl::Player p;
    std::string err;
    ASSERT_TRUE(p.open(w, {}, err)) << err;
    SDL_Window* win = SDL_GetWindowFromID(p.window_id());
    if (letterboxed) SDL_SetWindowSize(win, 800, 800);
    else SDL_SetWindowSize(win, w.screen_width(), w.screen_height());
    h.start();
    step(p, w, 2);
    const uint64_t drawn = p.frames_drawn(), kept = p.frames_kept();
    step(p, w, 3);
    EXPECT_EQ(p.frames_drawn(), drawn);
    EXPECT_EQ(p.frames_kept(), kept + 3);
    EXPECT_TRUE(near(color_at(p, w, {0, -4, 0}), {0, 255, 0})) << "a kept frame still shows the picture";

    Object* box = h.find("Box");
    auto* label = h.find("Label")->get<TextLabel>();
    auto dark_in_label = [&] {
      int dark = 0;
      Vec3 c = w.world_to_screen(h.find("Label")->position());
      for (int x = int(c.x) - 200; x < int(c.x) + 200; ++x)
        for (int y = int(float(w.screen_height()) - c.y) - 20; y < int(float(w.screen_height()) - c.y) + 20; ++y) {
          uint8_t px[4];
          if (p.pixel(x, y, px) && px[0] + px[1] + px[2] < 200) ++dark;
        }
      return dark;
    };
    const int idle_dark = dark_in_label();
    EXPECT_GT(idle_dark, 0);
    const struct {
      const char* what;
      std::function<void()> change;
      std::function<void()> check;
    } changes[] = {
        {"a move", [&] { box->set_position({-2, -4, 0}); },
         [&] {
           EXPECT_TRUE(near(color_at(p, w, {-2, -4, 0}), {0, 255, 0}));
           EXPECT_TRUE(near(color_at(p, w, {0.5f, -4, 0}), {51, 102, 204}));
         }},
        {"a colour", [&] { box->get<Sprite>()->color = {1, 0, 0, 1}; },
         [&] { EXPECT_TRUE(near(color_at(p, w, {-2, -4, 0}), {255, 0, 0})); }},
        {"a longer text", [&] { label->set_text("idle idle idle idle"); }, [&] { EXPECT_GT(dark_in_label(), idle_dark); }},
        {"a text colour", [&] { label->color = {1, 1, 1, 1}; }, [&] { EXPECT_EQ(dark_in_label(), 0); }},
        {"a hidden sprite", [&] { box->get<Sprite>()->set_drawn(false); },
         [&] { EXPECT_TRUE(near(color_at(p, w, {-2, -4, 0}), {51, 102, 204})); }},
    };
    for (const auto& c : changes) {
      SCOPED_TRACE(c.what);
      const uint64_t before = p.frames_drawn();
      c.change();
      step(p, w, 1);
      EXPECT_EQ(p.frames_drawn(), before + 1);
      c.check();
      step(p, w, 1);
      EXPECT_EQ(p.frames_drawn(), before + 1) << "the next frame is the same again";
      c.check();
    }
  }
}

// Pictures are scaled once to each size they are drawn at: a mirrored sprite
// shows the mirror image of the same picture at the same size, and a sprite
// that grows is drawn at its new size.
TEST(SdlDrawing, ScaledPicturesFollowTheSpritesSizeAndMirroring) {
  Drivers d("dummy");
  Harness h(Scenes{{"s", R"({"objects": [
    {"name": "cam", "position": [0, 0, -10], "components": [{"type": "camera", "size": 5, "background": [0, 0, 0, 1]}]},
    {"name": "Cat", "position": [-3, 0, 0], "components": [{"type": "sprite", "image": "cat.png", "size": [2.5, 2.5]}]},
    {"name": "Mirror", "position": [3, 0, 0], "components": [{"type": "sprite", "image": "cat.png", "size": [-2.5, 2.5]}]},
    {"name": "Ball", "position": [0, 3, 0], "components": [{"type": "sprite", "shape": "circle", "size": [1, 1], "color": [1, 1, 0, 1]}]}
  ]})"}},
            "s", {}, [](AppInfo& a) { a.dir = kDemo; });
  Engine& w = *h.world;
  sdl::Player p;
  std::string err;
  ASSERT_TRUE(p.open(w, {}, err)) << err;
  h.start();
  step(p, w, 1);
  // Pixel i of a row of the sprite against pixel w - 1 - i of its mirror.
  auto left_of = [&](const char* name) {
    Vec3 c = w.world_to_screen(h.find(name)->position());
    return int(c.x - 2.5f * 72 / 2);
  };
  const int a0 = left_of("Cat"), b0 = left_of("Mirror"), side = int(2.5f * 72), top = 360 - side / 2;
  int compared = 0, coloured = 0;
  for (int i = 0; i < side; i += 3)
    for (int y = top; y < top + side; y += 17) {
      uint8_t a[4], b[4];
      ASSERT_TRUE(p.pixel(a0 + i, y, a) && p.pixel(b0 + side - 1 - i, y, b));
      EXPECT_TRUE(near({a[0], a[1], a[2]}, {b[0], b[1], b[2]})) << i << ", " << y;
      ++compared;
      coloured += a[0] + a[1] + a[2] > 0;
    }
  EXPECT_GT(coloured, compared / 4) << "the picture is drawn";
  EXPECT_TRUE(near(color_at(p, w, {0.7f, 3, 0}), {0, 0, 0}));
  h.find("Ball")->set_local_scale({2, 2, 1});
  step(p, w, 1);
  EXPECT_TRUE(near(color_at(p, w, {0.7f, 3, 0}), {255, 255, 0}));
  EXPECT_TRUE(near(color_at(p, w, {0, 3, 0}), {255, 255, 0}));
}

// A page with most of what the window draws: pictures (scaled, mirrored,
// turned), shapes, translucent overlaps, text, a button and a scroll view,
// the lower ones on an opaque stage that hides the background under them.
const char* kRedrawScene = R"({"objects": [
  {"name": "cam", "position": [0, 0, -10], "components": [{"type": "camera", "size": 5, "background": [0.9, 0.85, 0.7, 1]}]},
  {"name": "Stage", "position": [-1, -2.5, 1], "components": [{"type": "sprite", "size": [14, 4], "color": [0.5, 0.8, 0.3, 1]}]},
  {"name": "Cat", "position": [-5, 2, 0], "components": [{"type": "sprite", "image": "cat.png", "size": [2, 2]}]},
  {"name": "Dog", "position": [-7, -1, 0], "components": [{"type": "sprite", "image": "dog.png", "size": [-1.6, 1.6]}]},
  {"name": "Ball", "position": [-2, 2, 0], "components": [{"type": "sprite", "shape": "circle", "size": [1.5, 1.5], "color": [1, 1, 0, 0.6]}]},
  {"name": "Card", "position": [1, 2, 0], "components": [{"type": "sprite", "shape": "rounded", "size": [3, 2], "color": [0.2, 0.3, 0.9, 1]}]},
  {"name": "Box", "position": [4, 2, 0], "components": [{"type": "sprite", "size": [2, 2], "color": [1, 0, 0, 0.5]}]},
  {"name": "Turned", "position": [-4, -2, 0], "rotation": 30, "components": [{"type": "sprite", "image": "fish.png", "size": [2, 1.5]}]},
  {"name": "Diamond", "position": [0, -2, 0], "rotation": 45, "components": [{"type": "sprite", "size": [1.2, 1.2], "color": [0, 0.6, 0.2, 0.8]}]},
  {"name": "Label", "position": [4, -2, 0], "components": [{"type": "text_label", "text": "Halo 12", "width": 6, "height": 1, "color": [0, 0, 0, 1]}]},
  {"name": "Go", "position": [0, -4, 0], "components": [{"type": "button", "width": 3, "height": 1, "color": [0.9, 0.4, 0.1, 1]}]},
  {"id": "view", "name": "View", "position": [7, 2, 0], "components": [{"type": "scroll_view", "width": 2, "height": 2, "content": "content"}],
   "children": [{"id": "content", "name": "Content", "position": [0, -1, 0],
                 "components": [{"type": "sprite", "image": "apple.png", "size": [1.5, 5]}]}]}
]})";

// Frames drawn in parts show exactly the pixels of the same frames drawn
// whole: moves, colours, sprites hidden and shown again, text, turned
// pictures and shapes over others, a change of order, a new size, a scroll,
// and a frame where everything moves. Under X, window events may come at any
// frame and have it drawn whole: only some frames must be drawn in parts.
// With `window_keeps`, the parts are drawn straight into the window, as in
// the page. Returns the renderer's name.
std::string frames_in_parts_equal_frames_whole(sdl::RendererChoice renderer, bool under_x = false,
                                               bool window_keeps = false) {
  WorldOptions wo;
  wo.width = 640, wo.height = 360;
  auto edit = [](AppInfo& a) { a.dir = kDemo; };
  Harness ha(Scenes{{"s", kRedrawScene}}, "s", wo, edit), hb(Scenes{{"s", kRedrawScene}}, "s", wo, edit);
  sdl::Player parts, whole;
  sdl::PlayerOptions po;
  po.renderer = renderer;
  po.window_keeps_pixels = window_keeps;
  std::string err;
  if (!parts.open(*ha.world, po, err)) return ADD_FAILURE() << err, "";
  po.partial_redraws = false;
  po.window_keeps_pixels = false;
  if (!whole.open(*hb.world, po, err)) return ADD_FAILURE() << err, "";
  ha.start(), hb.start();
  step(parts, *ha.world, 2), step(whole, *hb.world, 2);
  auto on_both = [&](const char* name, const std::function<void(Object&)>& f) {
    f(*ha.find(name));
    f(*hb.find(name));
  };
  auto move = [](float dx, float dy, float dz = 0) {
    return [=](Object& o) { o.set_position(o.position() + Vec3{dx, dy, dz}); };
  };
  const struct {
    const char* what;
    std::function<void()> change;
    bool in_parts;  // drawn in parts (else whole, or kept)
  } frames[] = {
      {"a picture moves a little", [&] { on_both("Cat", move(0.3f, 0.1f)); }, true},
      {"a translucent circle moves over it", [&] { on_both("Ball", move(-2.2f, 0)); }, true},
      {"a colour", [&] { on_both("Box", [](Object& o) { o.get<Sprite>()->color = {0, 0, 1, 0.5f}; }); }, true},
      {"a sprite disappears", [&] { on_both("Card", [](Object& o) { o.get<Sprite>()->set_drawn(false); }); }, true},
      {"and appears again", [&] { on_both("Card", [](Object& o) { o.get<Sprite>()->set_drawn(true); }); }, true},
      {"a text changes", [&] { on_both("Label", [](Object& o) { o.get<TextLabel>()->set_text("Halo 13"); }); }, true},
      {"a turned picture turns", [&] { on_both("Turned", [](Object& o) { o.set_local_rotation(50); }); }, true},
      {"a turned shape moves over the text", [&] { on_both("Diamond", move(3.2f, 0)); }, true},
      {"the mirrored picture moves under the turned one", [&] { on_both("Dog", move(2.5f, -0.6f)); }, true},
      {"a small sprite crosses part of the turned shape", [&] { on_both("Go", move(3.2f, 2.1f)); }, true},
      {"two overlapping sprites change order", [&] { on_both("Box", move(-2.6f, 0, -1)); }, true},
      {"a picture grows", [&] { on_both("Cat", [](Object& o) { o.set_local_scale({1.3f, 1.3f, 1}); }); }, true},
      {"the scroll view's content scrolls", [&] { on_both("Content", move(0, 0.7f)); }, true},
      {"nothing changes", [] {}, false},
      {"the camera moves: every sprite moves", [&] { on_both("cam", move(0.5f, 0.25f)); }, true},
      {"the background changes: all is drawn",
       [&] { on_both("cam", [](Object& o) { o.get<Camera>()->background = {0.3f, 0.3f, 0.3f, 1}; }); }, false},
      {"a move after a whole frame", [&] { on_both("Go", move(-3, -2)); }, true},
      {"the renderer lost its textures: a move is drawn whole",
       [&] {
         SDL_Event e{};
         e.type = SDL_RENDER_TARGETS_RESET;
         SDL_PushEvent(&e);
         on_both("Go", move(0.5f, 0));
       },
       false},
      {"and the next one in parts again", [&] { on_both("Go", move(0.5f, 0)); }, true},
  };
  std::vector<uint8_t> a, b;
  for (const auto& f : frames) {
    SCOPED_TRACE(f.what);
    const uint64_t before = parts.frames_partial();
    f.change();
    step(parts, *ha.world), step(whole, *hb.world);
    if (!under_x) { EXPECT_EQ(parts.frames_partial(), before + (f.in_parts ? 1 : 0)); }
    if (!parts.frame_pixels(a) || !whole.frame_pixels(b) || a.size() != b.size())
      return ADD_FAILURE() << "cannot read the frames", "";
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i] && differ++ == 0) first = i / 4;
    EXPECT_EQ(differ, 0u) << "first at (" << first % 640 << ", " << first / 640 << ")";
  }
  EXPECT_EQ(whole.frames_partial(), 0u);
  EXPECT_GT(parts.frames_partial(), 5u);
  return parts.renderer_name();
}

TEST(SdlDrawing, FramesDrawnInPartsEqualFramesDrawnWhole) {
  Drivers d("dummy");
  EXPECT_EQ(frames_in_parts_equal_frames_whole(sdl::RendererChoice::Software), "software");
}

// The dummy driver's window keeps its pixels between presents, as the page's does.
TEST(SdlDrawing, FramesDrawnInPartsInTheWindowEqualFramesDrawnWhole) {
  Drivers d("dummy");
  EXPECT_EQ(frames_in_parts_equal_frames_whole(sdl::RendererChoice::Software, false, true), "software");
}

// --- text -------------------------------------------------------------------------------

const char* kTextScene = R"({"objects": [
  {"name": "cam", "position": [0, 0, -10], "components": [{"type": "camera", "size": 5, "background": [1, 1, 1, 1]}]},
  {"name": "Rich", "position": [-1, 1, 0], "components": [{"type": "rich_text_label", "width": 9, "height": 4,
    "font_size": 0.8, "color": [0, 0, 0, 1], "align": "center",
    "text": "Kunjungi <link=\"https://a.example\"><color=#ff0000>situs kami</color></link> atau <link=\"mailto:x@y.example\"><color=#ff0000>kirim surat</color></link> ya"}]}
]})";

// A text too large for one picture is drawn glyph by glyph. With the glyph
// cache's limit below the glyphs one frame draws, the frame still shows them
// all (no glyph its steps hold is freed before it is drawn), and the glyphs
// a later frame no longer draws go after it.
TEST(SdlText, AFrameKeepsTheGlyphsItDrawsPastTheCachesLimit) {
  Drivers d("dummy");
  const char* scene = R"({"objects": [
    {"name": "cam", "position": [0, 0, -10], "components": [{"type": "camera", "size": 5, "background": [1, 1, 1, 1]}]},
    {"name": "Big", "position": [0, 0, 0], "components": [{"type": "text_label", "width": 200, "height": 6,
      "font_size": 3, "color": [0, 0, 0, 1], "text": "QWERTYUIOPASDFGHJKLZXCVBNM"}]}
  ]})";
  std::vector<uint8_t> pixels[2];
  for (int limited = 0; limited < 2; ++limited) {
    Harness h{scene};
    sdl::Player p;
    std::string err;
    ASSERT_TRUE(p.open(*h.world, {}, err)) << err;
    if (limited) p.set_glyph_limit(3);
    h.start();
    step(p, *h.world, 1);
    ASSERT_TRUE(p.frame_pixels(pixels[limited]));
    if (!limited) continue;
    const size_t drawn = p.glyphs_kept();
    EXPECT_GT(drawn, 3u) << "the frame's own glyphs stay";
    h.find("Big")->get<TextLabel>()->set_text("OO");
    step(p, *h.world, 1);
    EXPECT_EQ(p.glyphs_kept(), 1u) << "only the next frame's glyph is kept";
  }
  size_t dark = 0;
  for (size_t i = 0; i < pixels[0].size(); i += 4) dark += pixels[0][i] < 100;
  EXPECT_GT(dark, 1000u);
  EXPECT_TRUE(pixels[0] == pixels[1]) << "the limited cache drew a different frame";
}

// The world rectangles of a label's link boxes.
std::vector<std::array<float, 4>> link_boxes(const RichTextLabel& r, int link) {
  UiElement::TextFrame f = r.text_frame(r.font_size);
  const TextLayout& l = r.layout();
  float top = f.middle + l.height() * f.em / 2;
  std::vector<std::array<float, 4>> out;
  for (const TextBox& b : l.links[size_t(link)].boxes)
    out.push_back({f.left + b.x0 * f.em, top - b.y1 * f.em, f.left + b.x1 * f.em, top - b.y0 * f.em});
  return out;
}

TEST(SdlText, TheWindowDrawsTheEnginesLayoutAndHitsTheSameLinks) {
  Drivers d("dummy");
  Harness headless{kTextScene}, windowed{kTextScene};
  sdl::Player p;
  std::string err;
  ASSERT_TRUE(p.open(*windowed.world, {}, err)) << err;
  headless.start();
  windowed.start();
  step(p, *windowed.world, 1);
  auto* a = headless.find("Rich")->get<RichTextLabel>();
  auto* b = windowed.find("Rich")->get<RichTextLabel>();
  // The same lines and glyph places in both players.
  const TextLayout &la = a->layout(), &lb = b->layout();
  ASSERT_EQ(la.lines.size(), lb.lines.size());
  ASSERT_GE(la.lines.size(), 2u);
  ASSERT_EQ(la.glyphs.size(), lb.glyphs.size());
  for (size_t i = 0; i < la.glyphs.size(); ++i) EXPECT_EQ(la.glyphs[i].x, lb.glyphs[i].x) << i;

  // Every red pixel of the frame lies in a link box, and every box has red in it.
  std::vector<std::array<float, 4>> boxes;
  for (int k = 0; k < 2; ++k)
    for (auto& bx : link_boxes(*b, k)) boxes.push_back(bx);
  std::vector<int> red_in(boxes.size(), 0);
  Engine& w = *windowed.world;
  int stray = 0;
  for (int y = 0; y < w.screen_height(); y += 2)
    for (int x = 0; x < w.screen_width(); x += 2) {
      uint8_t c[4];
      ASSERT_TRUE(p.pixel(x, y, c));
      if (!(c[0] > 200 && c[1] < 90 && c[2] < 90)) continue;
      Vec3 wp = w.screen_to_world({float(x) + 0.5f, float(w.screen_height() - y) - 0.5f, 10});
      bool inside = false;
      for (size_t i = 0; i < boxes.size(); ++i)
        if (wp.x >= boxes[i][0] && wp.x <= boxes[i][2] && wp.y >= boxes[i][1] && wp.y <= boxes[i][3]) inside = true, ++red_in[i];
      stray += !inside;
    }
  EXPECT_EQ(stray, 0);
  for (size_t i = 0; i < boxes.size(); ++i) EXPECT_GT(red_in[i], 20) << "box " << i;

  // The pointer moved in the window over a grid of points finds the link that
  // the headless label finds at the same screen point.
  int hits = 0;
  for (int sy = 200; sy <= 520; sy += 8)
    for (int sx = 100; sx <= 1180; sx += 20) {
      int wx, wy;
      p.window_point({float(sx), float(sy), 0}, wx, wy);
      SDL_Event e{};
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = p.window_id();
      e.motion.x = wx;
      e.motion.y = wy;
      SDL_PushEvent(&e);
      p.pump();
      const Vec3 ptr = w.input().pointer;
      EXPECT_NEAR(ptr.x, float(sx), 1.5f);
      EXPECT_NEAR(ptr.y, float(sy), 1.5f);
      int want = a->link_at(headless.world->screen_to_world({ptr.x, ptr.y, 10}));
      EXPECT_EQ(b->link_at(w.screen_to_world({ptr.x, ptr.y, 10})), want) << ptr.x << "," << ptr.y;
      hits += want >= 0;
    }
  EXPECT_GT(hits, 10);
}

TEST(SdlText, HugeTextsDrawOnlyTheirShownPart) {
  Drivers d("dummy");
  Harness h{kTextScene};
  sdl::Player p;
  std::string err;
  ASSERT_TRUE(p.open(*h.world, {}, err)) << err;
  h.start();
  auto* r = h.find("Rich")->get<RichTextLabel>();
  for (size_t size : {size_t(1) << 20, size_t(8) << 20}) {
    std::string big;
    while (big.size() < size) big += "kata <color=red>merah</color> <link=\"a\">tautan</link> ";
    r->set_text(big);
    step(p, *h.world, 2);
    EXPECT_LE(r->layout().glyphs.size(), kMaxShownTextBytes);
    EXPECT_TRUE(r->layout().cut);
  }
  // Something was drawn: the label's middle is not the white background everywhere.
  int dark = 0;
  for (int x = 300; x < 900; ++x) {
    uint8_t c[4];
    p.pixel(x, 300, c);
    dark += c[0] < 128;
  }
  EXPECT_GT(dark, 0);
}

// A turned bar and an animated colour are drawn as the animator leaves them.
TEST(SdlHeadless, TurnedAndAnimatedSpritesDrawAsTheAnimatorSetsThem) {
  Drivers d("dummy");
  Harness h(R"({"objects": [
    {"id": "cam", "name": "cam", "position": [0, 0, -10], "components": [{"type": "camera", "size": 5, "background": [0, 0, 0, 1]}]},
    {"id": "bar", "name": "Bar", "components": [{"type": "sprite", "size": [4, 0.4], "color": [0, 1, 0, 1]},
      {"type": "animator", "states": [{"name": "turn", "keys": [
        {"t": 0, "rotation": 0, "color": [0, 1, 0, 1]}, {"t": 0.5, "rotation": 90, "color": [1, 0, 0, 1]}]}]}]},
    {"id": "disc", "name": "Disc", "position": [5, 0, 0], "rotation": 45,
     "components": [{"type": "sprite", "shape": "rounded", "size": [2, 1], "color": [0, 0, 1, 1]}]}]})");
  sdl::Player p;
  std::string err;
  ASSERT_TRUE(p.open(*h.world, {}, err)) << err;
  h.start();
  step(p, *h.world, 1);
  Engine& w = *h.world;
  EXPECT_TRUE(near(color_at(p, w, {1.5f, 0, 0}), {17, 238, 0}));  // two frames in: nearly flat, nearly green
  EXPECT_TRUE(near(color_at(p, w, {0, 1.5f, 0}), {0, 0, 0}));
  step(p, w, 40);  // the clip's end: upright and red
  EXPECT_TRUE(near(color_at(p, w, {0, 1.5f, 0}), {255, 0, 0}));
  EXPECT_TRUE(near(color_at(p, w, {1.5f, 0, 0}), {0, 0, 0}));
  // A rounded shape turned by 45 degrees reaches up along its diagonal.
  EXPECT_TRUE(near(color_at(p, w, {5.5f, 0.5f, 0}), {0, 0, 255}));
  EXPECT_TRUE(near(color_at(p, w, {5.7f, -0.4f, 0}), {0, 0, 0}));
}

// --- sound ----------------------------------------------------------------------------------

const char* kQuiet = R"({"objects": [{"id": "cam", "name": "cam", "components": [{"type": "camera"}]}]})";

TEST(SdlAudio, NoAudioDeviceGoesOnSilentlyWithOneLogLine) {
  Drivers d("dummy", "no-such-audio-driver");
  Harness h{kQuiet};
  h.start();
  sdl::Audio a;
  EXPECT_FALSE(a.open(*h.world, kDemo + "/sounds"));
  EXPECT_TRUE(a.silent());
  EXPECT_EQ(logs(*h.world, "no sound").size(), 1u);
  uint32_t once = a.play("click.wav", 1, false, "x");
  uint32_t music = a.play("music.ogg", 1, true, "bgm");
  EXPECT_TRUE(a.playing(once));
  h.frames(70);
  EXPECT_FALSE(a.playing(once));
  EXPECT_TRUE(a.playing(music));
  a.stop(music);
  EXPECT_FALSE(a.playing(music));
}

TEST(SdlAudio, ClipsPlayFromTheSoundsFolder) {
  Drivers d("dummy", "dummy");
  Harness h{kQuiet};
  h.start();
  sdl::Audio a;
  ASSERT_TRUE(a.open(*h.world, kDemo + "/sounds"));
  uint32_t music = a.play("music.ogg", 0.5f, true, "bgm");
  uint32_t click = a.play("click.wav", 1, false, "x");
  EXPECT_TRUE(a.playing(music));
  EXPECT_TRUE(a.playing(click));
  a.stop(music);
  EXPECT_FALSE(a.playing(music));
  EXPECT_TRUE(logs(*h.world).empty());
  for (const char* bad : {"missing.wav", "../sounds/click.wav", "/etc/passwd"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(a.playing(a.play(bad, 1, false, "x")));
  }
  EXPECT_EQ(logs(*h.world), (std::vector<std::string>{
      "sound \"missing.wav\": sounds/missing.wav does not exist",
      "sound \"../sounds/click.wav\": \"../sounds/click.wav\" is not a file name inside the app's sounds folder",
      "sound \"/etc/passwd\": \"/etc/passwd\" is not a file name inside the app's sounds folder"}));
}

// A video's sound joins the mixer's output: queued frames are played in
// time, a clear drops them at once; no device, no stream.
TEST(SdlAudio, VideoSoundStreamsQueueClearAndClose) {
  Drivers d("dummy", "dummy");
  Harness h{kQuiet};
  h.start();
  sdl::Audio a;
  ASSERT_TRUE(a.open(*h.world, kDemo + "/sounds"));
  const uint32_t s = a.open_stream();
  ASSERT_NE(s, 0u);
  std::vector<int16_t> second(2 * kVideoSoundRate, 1000);
  a.queue_stream(s, second.data(), kVideoSoundRate);
  const size_t queued = a.stream_queued(s);
  EXPECT_GT(queued, size_t(kVideoSoundRate) / 2);  // the mixer takes only a little at a time
  EXPECT_LE(queued, size_t(kVideoSoundRate));
  for (int i = 0; i < 100 && a.stream_queued(s) == queued; ++i) SDL_Delay(10);
  EXPECT_LT(a.stream_queued(s), queued);  // it is played
  a.clear_stream(s);
  EXPECT_EQ(a.stream_queued(s), 0u);
  a.close_stream(s);
  a.queue_stream(s, second.data(), kVideoSoundRate);  // a closed stream takes nothing
  EXPECT_EQ(a.stream_queued(s), 0u);
  EXPECT_TRUE(logs(*h.world).empty());

  sdl::Audio silent;  // never opened: no device, no stream
  EXPECT_EQ(silent.open_stream(), 0u);
}

// The music object of the demo's kind: a looping source with bgm and sound_volume.
const char* kMusicScene = R"({"objects": [{"id": "cam", "name": "cam", "components": [{"type": "camera"}]},
  {"id": "m", "name": "Musik", "components": [{"type": "audio_source", "clip": "music.ogg", "loop": true},
    {"type": "bgm"}, {"type": "sound_volume"}]}]})";
const char* kToggleScene = R"({"objects": [{"id": "cam", "name": "cam", "components": [{"type": "camera"}]},
  {"id": "t", "name": "Toggle", "components": [{"type": "image"}, {"type": "sound_setting"}]}]})";

// Counts what the mixer plays on one channel; a halt or restart of the channel ends the count.
struct ChannelProbe {
  std::atomic<long> bytes{0};
  std::atomic<bool> ended{false};
  static void effect(int, void*, int len, void* self) { static_cast<ChannelProbe*>(self)->bytes += len; }
  static void done(int, void* self) { static_cast<ChannelProbe*>(self)->ended = true; }
};

TEST(SdlAudio, MusicPlaysOnAcrossSceneLoadsAndFollowsTheVolumeOnTheSameFrame) {
  Drivers d("dummy", "dummy");
  Harness h({{"boot", kMusicScene}, {"main", kToggleScene}, {"other", kQuiet}}, "boot");
  sdl::Audio a;
  ASSERT_TRUE(a.open(*h.world, kDemo + "/sounds"));
  Services sv = h.world->services();
  sv.audio = &a;
  h.world->set_services(sv);
  h.start();
  h.world->load_scene("main");
  h.frames(2);
  AudioSource* src = h.find("Musik")->get<AudioSource>();
  const uint32_t voice = src->voice();
  const int ch = a.channel(voice);
  ASSERT_GE(ch, 0);
  ChannelProbe probe;
  ASSERT_NE(Mix_RegisterEffect(ch, ChannelProbe::effect, ChannelProbe::done, &probe), 0);
  auto heard = [&] {  // waits until the mixer has played more of the channel
    long before = probe.bytes;
    for (int i = 0; i < 200 && probe.bytes == before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return probe.bytes > before;
  };
  EXPECT_TRUE(heard());
  for (const char* scene : {"other", "main", "other", "main"}) {
    SCOPED_TRACE(scene);
    h.world->load_scene(scene);
    h.frames(3);
    EXPECT_EQ(src->voice(), voice);
    EXPECT_EQ(a.channel(voice), ch);
    EXPECT_TRUE(a.playing(voice));
    EXPECT_FALSE(probe.ended) << "the music's channel was halted";
    EXPECT_TRUE(heard());
  }
  // Off and on again: the mixer's volume changes in the frame of the change.
  ASSERT_TRUE(h.find("Toggle"));
  h.find("Toggle")->get<sound_setting>()->set_volume();
  h.frames(1);
  EXPECT_EQ(a.volume(voice), 0.0f);
  h.find("Toggle")->get<sound_setting>()->set_volume();
  h.frames(1);
  EXPECT_EQ(a.volume(voice), 1.0f);
  // Many effects at once take free or effect channels, never the music's.
  for (int i = 0; i < 80; ++i) a.play("click.wav", 1, false, "x");
  EXPECT_TRUE(a.playing(voice));
  EXPECT_FALSE(probe.ended);
  Mix_UnregisterAllEffects(ch);
  h.world->set_services({});
}

// --- taman run ------------------------------------------------------------------------------

// `taman run ARGS` on SDL's dummy drivers; its exit status.
int run_window(const std::string& args) {
  return run_taman("run " + args,
                   "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
                   "LSAN_OPTIONS=suppressions=" TAMAN_SOURCE_DIR "/tests/lsan_sdl.supp")
      .status;
}

TEST(SdlRun, ScriptDrivesTheWindowAndScreenshotsLandInTheFolder) {
  struct Case {
    const char* script;
    int exit;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"wait 3s\nexpect scene main\nscreenshot \"../menu.png\"\n", 0, {"menu.png", "01-loading.png", "02-main.png"}},
      {"wait 3s\nexpect scene tebak\n", 1, {"01-loading.png", "02-main.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir tmp;
    std::ofstream(tmp.path / "s.play") << c.script;
    fs::path shots = tmp.path / "shots";
    int rc = run_window("'" + kDemo + "' --store '" + (tmp.path / "store.db").string() + "' --script '" +
                       (tmp.path / "s.play").string() + "' --screenshots '" + shots.string() + "'");
    EXPECT_EQ(rc, c.exit);
    std::set<std::string> got;
    for (const auto& e : fs::directory_iterator(shots)) got.insert(e.path().filename().string());
    EXPECT_EQ(got, std::set<std::string>(c.files.begin(), c.files.end()));
    EXPECT_FALSE(fs::exists(tmp.path / "menu.png"));
  }
}

// --scene opens that scene first: the first scene never loads.
// With no display, one line says so and how to run offscreen.
TEST(SdlRun, NoDisplayIsOneLineThatTellsHowToRunOffscreen) {
  const std::string app = TAMAN_SOURCE_DIR "/examples/first-app";
  Output r = run_taman("run " + shell_word(app) + " --frames 1", "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 LSAN_OPTIONS=suppressions=" TAMAN_SOURCE_DIR "/tests/lsan_sdl.supp");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "taman run: no display to open a window on (cannot start SDL video: x11 not available); to run "
                   "offscreen: SDL_VIDEODRIVER=offscreen taman run " + app + " --frames 300 --screenshot shot.png, or "
                   "headless: taman play " + app + "\n");
}

TEST(SdlRun, SceneOpensOneSceneDirectly) {
  TempDir tmp;
  fs::path shots = tmp.path / "shots";
  EXPECT_EQ(run_window("'" + kDemo + "' --store '" + (tmp.path / "store.db").string() + "' --scene tebak --frames 2 " +
                      "--screenshots '" + shots.string() + "'"),
            0);
  std::set<std::string> got;
  for (const auto& e : fs::directory_iterator(shots)) got.insert(e.path().filename().string());
  EXPECT_EQ(got, std::set<std::string>{"01-tebak.png"});
  EXPECT_EQ(run_window("'" + kDemo + "' --scene nosuch --frames 1"), 2);
}

// Every renderer the command line names opens the window (on the dummy
// driver each draws with the software renderer).
TEST(SdlRun, EveryRendererChoiceRuns) {
  TempDir tmp;
  for (const char* r : {"auto", "hardware", "software"}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(run_window("'" + kDemo + "' --store '" + (tmp.path / "store.db").string() +
                        "' --scene tebak --frames 1 --renderer " + r),
              0);
  }
}

TEST(SdlRun, ScreenshotOfTheLastFrame) {
  TempDir tmp;
  fs::path png = tmp.path / "last.png";
  EXPECT_EQ(run_window("'" + kDemo + "' --store '" + (tmp.path / "store.db").string() + "' --frames 3 --screenshot '" +
                      png.string() + "'"),
            0);
  SDL_Surface* img = IMG_Load(png.string().c_str());
  ASSERT_TRUE(img);
  EXPECT_EQ(img->w, 1280);
  EXPECT_EQ(img->h, 720);
  SDL_FreeSurface(img);
}

// `taman run --script` drives the window's own inspector: its save writes the
// scene file, and the window shows the panel over the scene.
TEST(SdlRun, AScriptedWindowInspectsAndSavesIntoTheSceneFile) {
  TempDir tmp;
  std::ofstream(tmp / "app.json") << R"({"id": "t", "first_scene": "s", "scenes": {"s": "s.json"}})";
  const std::string scene = R"({"objects": [
  {"id": "cam", "position": [0, 0, -10], "components": [{"type": "camera", "background": [0, 0, 0, 1]}]},
  {"id": "box", "components": [{"type": "sprite", "size": [2, 2], "color": [0, 1, 0, 1]}]}
]}
)";
  std::ofstream(tmp / "s.json") << scene;
  std::ofstream(tmp / "s.play") << "wait 1f\ninspect open\ninspect tap box\ninspect set sprite.color \"#FF0000\"\ninspect save\n"
                                   "inspect selected box\nwait 1f\n";
  EXPECT_EQ(run_window("'" + tmp.path.string() + "' --store '" + (tmp / "store.db") + "' --script '" + (tmp / "s.play") +
                       "' --screenshot '" + (tmp / "shot.png") + "'"),
            0);
  std::ifstream in(tmp / "s.json");
  std::string saved((std::istreambuf_iterator<char>(in)), {});
  std::string want = scene;
  want.replace(want.find("[0, 1, 0, 1]"), 12, "[1, 0, 0, 1]");
  EXPECT_EQ(saved, want);
  SDL_Surface* img = IMG_Load((tmp / "shot.png").c_str());
  ASSERT_TRUE(img);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
  auto at = [&](int x, int y) {
    const uint8_t* px = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    return std::array<int, 3>{px[0], px[1], px[2]};
  };
  EXPECT_TRUE(near(at(640, 360), {255, 0, 0}));  // the box, red at once
  EXPECT_FALSE(near(at(1270, 400), {0, 0, 0}));  // the panel at the right, not the black background
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(img);
}

// --- under Xvfb: a real click -------------------------------------------------------------

bool on_path(const std::string& prog) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find(':', i);
    if (j == std::string::npos) j = p.size();
    if (access((p.substr(i, j - i) + "/" + prog).c_str(), X_OK) == 0) return true;
    i = j + 1;
  }
  return false;
}

// A private X server for one test.
struct Xvfb {
  pid_t pid = -1;
  std::string display;
  bool start() {
    for (int n = 200 + int(getpid() % 500), tries = 0; tries < 10; ++n, ++tries) {
      std::string d = ":" + std::to_string(n);
      if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      posix_spawn_file_actions_t fa;
      posix_spawn_file_actions_init(&fa);
      posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
      std::vector<std::string> args = {"Xvfb", d, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"};
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      int rc = posix_spawnp(&pid, "Xvfb", &fa, nullptr, argv.data(), environ);
      posix_spawn_file_actions_destroy(&fa);
      if (rc != 0) return false;
      for (int i = 0; i < 100; ++i) {
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
          display = d;
          return true;
        }
        int st;
        if (waitpid(pid, &st, WNOHANG) == pid) break;  // it did not start on this display
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      stop();
    }
    return false;
  }
  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
  ~Xvfb() { stop(); }
};

struct XvfbFixture : ::testing::Test {
  Xvfb x;
  void SetUp() override {
    if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    setenv("DISPLAY", x.display.c_str(), 1);
  }
  // A real pointer click by the X server at the object's place in the window.
  void real_click(sdl::Player& p, World& w, const std::string& name) {
    Object* o = w.find(name);
    ASSERT_TRUE(o) << name;
    int wx, wy;
    p.window_point(w.world_to_screen(o->position()), wx, wy);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GetWindowFromID(p.window_id()), &info));
    std::string cmd = "DISPLAY=" + x.display + " xdotool mousemove --window " +
                      std::to_string(info.info.x11.window) + " " + std::to_string(wx) + " " + std::to_string(wy) +
                      " mousedown 1 sleep 0.05 mouseup 1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // Frames until the scene is `want` (the X events arrive on their own time).
  bool until_scene(sdl::Player& p, World& w, const std::string& want) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
      step(p, w, 1);
      if (w.scene_name() == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  bool until_inactive(sdl::Player& p, World& w, const std::string& name) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
      step(p, w, 1);
      if (!w.find(name)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
};

// Under X the hardware renderer (OpenGL, where the machine has it) draws the
// same picture as the software renderer, its pictures batched by texture;
// without one, asking for it falls back to the software renderer.
TEST_F(XvfbFixture, TheHardwareRendererDrawsWhatTheSoftwareRendererDraws) {
  Drivers d("x11");
  unsetenv("SDL_RENDER_DRIVER");
  // SDL's video stays up between the two windows (a second start of the X
  // connection right after the first one ends is refused now and then).
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // The menu (shapes, pictures, texts) and the video page (a video frame, as planes on a hardware renderer).
  for (const char* scene : {"main", "video"}) {
  SCOPED_TRACE(scene);
  auto frame = [&](sdl::RendererChoice choice, std::vector<std::array<int, 3>>& out, bool& software) {
    auto s = demo_session();
    ASSERT_TRUE(s);
    Engine& w = *s->world;
    sdl::Player p;
    sdl::PlayerOptions o;
    o.renderer = choice;
    std::string err;
    ASSERT_TRUE(p.open(w, o, err)) << err;
    w.load_scene(scene);
    step(p, w, 3);
    software = p.software();
    if (choice == sdl::RendererChoice::Hardware) {
      EXPECT_EQ(logs(w, "no hardware renderer").size(), software ? 1u : 0u) << p.renderer_name();
    }
    for (int y = 20; y < w.screen_height(); y += 45)
      for (int x = 20; x < w.screen_width(); x += 45) {
        uint8_t c[4] = {};
        EXPECT_TRUE(p.pixel(x, y, c));
        out.push_back({c[0], c[1], c[2]});
      }
  };
  std::vector<std::array<int, 3>> soft, hard;
  bool soft_is_software = false, hard_is_software = false;
  frame(sdl::RendererChoice::Software, soft, soft_is_software);
  frame(sdl::RendererChoice::Hardware, hard, hard_is_software);
  EXPECT_TRUE(soft_is_software);
  ASSERT_EQ(soft.size(), hard.size());
  // Filtering differs a little between renderers, at edges most: nine in ten samples agree closely.
  size_t agree = 0;
  for (size_t i = 0; i < soft.size(); ++i) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(soft[i][k] - hard[i][k]));
    agree += d <= 12;
  }
  EXPECT_GE(agree * 10, soft.size() * 9) << agree << " of " << soft.size();
  }
}

// The same on the hardware renderer where the machine has one (its batches
// of one texture drawn whole wherever they meet a changed part).
TEST_F(XvfbFixture, FramesDrawnInPartsEqualFramesDrawnWholeOnTheHardwareRenderer) {
  Drivers d("x11");
  unsetenv("SDL_RENDER_DRIVER");
  frames_in_parts_equal_frames_whole(sdl::RendererChoice::Hardware, true);
}

TEST_F(XvfbFixture, RealClickOnAMenuButtonOpensItsScene) {
  Drivers d("x11");
  auto s = demo_session();
  ASSERT_TRUE(s);
  Engine& w = *s->world;
  sdl::Player p;
  std::string err;
  ASSERT_TRUE(p.open(w, {}, err)) << err;
  SDL_SetWindowPosition(SDL_GetWindowFromID(p.window_id()), 40, 30);
  w.load_scene(s->app.first_scene);
  ASSERT_TRUE(until_scene(p, w, "main"));
  step(p, w, 2);
  // The first run's welcome panel covers the menu; its button closes it.
  if (w.find("Selamat Datang")) {
    real_click(p, w, "Ayo Mulai");
    ASSERT_TRUE(until_inactive(p, w, "Selamat Datang"));
    step(p, w, 2);
  }
  // The menu shows its button (left of the centre, clear of its label and shine).
  Vec3 b = w.find("Tebak Buah")->position();
  EXPECT_TRUE(near(color_at(p, w, {b.x - 1.9f, b.y - 0.15f, 0}), hex(0xFF6B6B)));
  real_click(p, w, "Tebak Buah");
  ASSERT_TRUE(until_scene(p, w, "tebak"));
  step(p, w, 2);
  // The exercise shows: its background, and its back button where the menu had none.
  EXPECT_TRUE(near(color_at(p, w, {-7.5f, -3, 0}), hex(0xCAFFBF)));
  Vec3 k = w.find("Kembali")->position();
  EXPECT_TRUE(near(color_at(p, w, {k.x - 0.9f, k.y - 0.1f, 0}), hex(0xEF476F)));
}

// --- hot reload in the window ------------------------------------------------------

std::string page_json(const std::string& background, const std::string& extra = "") {
  return R"({"objects": [{"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "camera", "size": 5, )" +
         extra + R"("background": ")" + background + R"("}]}]})";
}

TEST_F(XvfbFixture, SavingTheSceneFileReloadsItAndAFileWithErrorsShowsItsProblemsOverTheOldScene) {
  Drivers d("x11");
  TempDir app;
  auto write = [&](const std::string& file, const std::string& text) { std::ofstream(app.path / file) << text; };
  write("app.json", R"({"id": "reload", "first_scene": "boot", "scenes": {"boot": "boot.json", "page": "page.json"}})");
  // The boot scene's DataApps object persists, drawn as a green square at the top left.
  write("boot.json", R"({"objects": [
    {"name": "DataApps", "position": [-7, 4, 0], "components": [{"type": "data_apps"},
      {"type": "sprite", "shape": "rect", "size": [1, 1], "color": "#00FF00"}]},
    {"name": "Boot", "components": [{"type": "loading", "load": "page", "jeda": 0.1}]}]})");
  write("page.json", page_json("#FF0000"));
  // An old file: a file saved just before its scene loads counts as changed.
  fs::last_write_time(app.path / "page.json", fs::file_time_type::clock::now() - std::chrono::hours(1));
  SessionOptions so;
  so.app_dir = app.path.string();
  so.memory_store = true;
  std::vector<std::string> early;
  auto s = open_session(so, early);
  ASSERT_TRUE(s);
  Engine& w = *s->world;
  sdl::Player p;
  std::string err;
  ASSERT_TRUE(p.open(w, {}, err)) << err;
  SceneReloader reloader{std::chrono::milliseconds(0)};
  // Frames as `taman run` makes them: the file is looked at between frames.
  auto until = [&](auto done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
      if (reloader.poll(w)) p.show_problems(reloader.problems());
      step(p, w, 1);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  };
  const Vec3 centre{0, 0, 0}, square{-7, 4, 0};
  w.load_scene(s->start_scene);
  ASSERT_TRUE(until([&] { return w.scene_name() == "page"; }));
  ASSERT_TRUE(until([&] { return near(color_at(p, w, centre), hex(0xFF0000)); }));
  w.store().set_int("kept", 7);

  write("page.json", page_json("#0000FF", R"("$comment": "now blue", )"));
  ASSERT_TRUE(until([&] { return near(color_at(p, w, centre), hex(0x0000FF)); }));
  EXPECT_EQ(reloader.reloads(), 1u);
  EXPECT_EQ(w.find_all("DataApps").size(), 1u);
  EXPECT_TRUE(near(color_at(p, w, square), hex(0x00FF00)));
  EXPECT_EQ(w.store().get_int("kept"), 7);
  EXPECT_EQ(logs(w, "scene \"page\" reloaded from").size(), 1u);
  EXPECT_TRUE(p.problems().empty());

  // A typo: the scene is not replaced, and the window says why.
  const uint64_t serial = w.scene_serial();
  write("page.json", page_json("#00FF00", R"("backgrund": "#00FF00", )"));
  ASSERT_TRUE(until([&] { return !p.problems().empty(); }));
  step(p, w, 2);
  ASSERT_GE(p.problems().size(), 2u);
  EXPECT_NE(p.problems()[0].find("page.json was saved with problems and not loaded"), std::string::npos);
  bool named = false;
  for (const auto& l : p.problems()) named |= l.find("backgrund") != std::string::npos;
  EXPECT_TRUE(named) << p.problems()[1];
  EXPECT_FALSE(logs(w, "backgrund").empty());
  EXPECT_EQ(w.scene_serial(), serial);
  EXPECT_TRUE(near(color_at(p, w, centre), hex(0x0000FF)));  // the old scene runs on
  uint8_t px[4];
  ASSERT_TRUE(p.pixel(4, 4, px));  // the panel over the top of the picture
  EXPECT_GT(px[0], 60);
  EXPECT_LT(px[2], px[0]);

  // Fixed and saved again: it loads, and the panel goes.
  write("page.json", page_json("#FFFF00"));
  ASSERT_TRUE(until([&] { return p.problems().empty(); }));
  step(p, w, 2);
  EXPECT_TRUE(near(color_at(p, w, centre), hex(0xFFFF00)));
  EXPECT_TRUE(near(color_at(p, w, square), hex(0x00FF00)));
  EXPECT_EQ(reloader.reloads(), 3u);
}

// `taman run` itself: the window's loop looks at the file between frames. Each
// load of the page writes one log line (its banner_destroy finds no ad client),
// which tells the test where the run is.
TEST(SdlRun, TheRunningWindowReloadsTheSavedSceneAndLogsTheProblemsOfABadOne) {
  TempDir app;
  auto write = [&](const std::string& file, const std::string& text) { std::ofstream(app.path / file) << text; };
  const std::string marker = R"({"name": "Mark", "components": [{"type": "banner_destroy", "onload": true}]})";
  auto page = [&](const std::string& extra) {
    return R"({"objects": [)" + marker + R"(, {"name": "Main Camera", "position": [0, 0, -10], "components": [)" +
           R"({"type": "camera", "size": 5, )" + extra + R"("background": "#0000FF"}]}]})";
  };
  write("app.json", R"({"id": "reload-run", "first_scene": "page", "scenes": {"page": "page.json"}})");
  write("page.json", page(""));
  fs::last_write_time(app.path / "page.json", fs::file_time_type::clock::now() - std::chrono::hours(1));
  const fs::path log = app.path / "log.txt", png = app.path / "last.png";
  std::string cmd = "exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software "
                    "LSAN_OPTIONS=suppressions=" TAMAN_SOURCE_DIR "/tests/lsan_sdl.supp '" TAMAN_BINARY "' run '" +
                    app.path.string() + "' --store '" + (app.path / "store.db").string() +
                    "' --frames 100000000 --screenshot '" + png.string() + "' >/dev/null 2>'" + log.string() + "'";
  std::vector<char*> argv = {const_cast<char*>("sh"), const_cast<char*>("-c"), cmd.data(), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ), 0);
  auto count = [&](const std::string& needle) {
    std::ifstream in(log);
    size_t n = 0;
    for (std::string l; std::getline(in, l);) n += l.find(needle) != std::string::npos;
    return n;
  };
  auto until = [&](const std::string& needle, size_t n) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (count(needle) >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  const std::string loaded = "no \"myads\" in scene \"page\"";
  // Saved at once after the first load, before the window may have looked at
  // the file: the save is not missed.
  EXPECT_TRUE(until(loaded, 1));
  write("page.json", page(R"("$comment": "saved again", )"));
  const std::string reloaded = "scene \"page\" reloaded from";
  EXPECT_TRUE(until(reloaded, 1));
  EXPECT_EQ(count(loaded), 2u);
  write("page.json", page(R"("backgrund": "#FF0000", )"));
  EXPECT_TRUE(until("has errors and was not loaded", 1));
  EXPECT_EQ(count("component camera, field backgrund: unknown field"), 1u);
  kill(pid, SIGTERM);  // SDL turns it into a quit: the run ends as a closed window does
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  EXPECT_EQ(count(loaded), 2u);
  EXPECT_EQ(count(reloaded), 1u);
  // The last frame: the page as it was (blue) under the panel of problems (red).
  SDL_Surface* img = IMG_Load(png.string().c_str());
  ASSERT_TRUE(img);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(img);
  ASSERT_TRUE(rgba);
  auto at = [&](int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_TRUE(near(at(640, 600), hex(0x0000FF)));
  EXPECT_GT(at(4, 4)[0], at(4, 4)[2]);
  SDL_FreeSurface(rgba);
}

// --- the simulated ads in the window ------------------------------------------

const char* kAdBoot = R"({"objects": [{"id": "m", "name": "myads", "components": [{"type": "myads", "testAds": true,
  "posisibaner": "bawah", "sizebaner": "SIZE_320X50"}]}]})";
const char* kAdPage = R"({"objects": [
  {"id": "camera", "name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "camera", "size": 5}]},
  {"id": "v", "name": "Video", "position": [-4, 0, 0], "components": [{"type": "box_collider_2d", "size": [1, 1]}, {"type": "video_show"}]},
  {"id": "i", "name": "Inters", "position": [0, 0, 0], "components": [{"type": "box_collider_2d", "size": [2, 2]}, {"type": "inters_show"}]},
  {"id": "b", "name": "BannerReq", "position": [4, 0, 0], "components": [{"type": "box_collider_2d", "size": [1, 1]},
    {"type": "banner_req", "posisibanner": "bawah", "sizebanner": "SIZE_320X50"}]},
  {"id": "s", "name": "BannerShow", "position": [4, 2, 0], "components": [{"type": "box_collider_2d", "size": [1, 1]}, {"type": "banner_show"}]}
]})";

struct AdWindow : ::testing::Test {
  Drivers d{"dummy"};
  Harness h{Scenes{{"boot", kAdBoot}, {"page", kAdPage}}, "boot"};
  sdl::Player p;
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(p.open(*h.world, {}, err)) << err;
    h.start();
    ASSERT_TRUE(h.play("load page\nad wait").empty());
  }
  SimAds& sim() { return *h.ads; }
  sdl::AdBoxes boxes() { return sdl::ad_boxes(sim(), h.world->screen_width(), h.world->screen_height()); }
  // Clicks the frame point (pixels, y down) through the window.
  void click(float x, float y) {
    int wx, wy;
    p.window_point({x, float(h.world->screen_height()) - y, 0}, wx, wy);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.windowID = p.window_id();
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = wx;
      e.button.y = wy;
      SDL_PushEvent(&e);
      step(p, *h.world, 1);
    }
    step(p, *h.world, 1);
  }
  std::array<int, 3> at(const SDL_FRect& r) {
    uint8_t c[4] = {0, 0, 0, 0};
    EXPECT_TRUE(p.pixel(int(r.x + r.w / 2), int(r.y + r.h / 2), c));
    return {c[0], c[1], c[2]};
  }
};

TEST_F(AdWindow, AnInterstitialCoversTheSceneUntilItsCloseButton) {
  ASSERT_TRUE(h.play("tap Inters\nwait 1f").empty());
  step(p, *h.world, 1);
  sdl::AdBoxes b = boxes();
  ASSERT_TRUE(b.full);
  EXPECT_TRUE(near(at(b.screen), {46, 115, 158}));
  // A click on the middle reaches neither the ad's buttons nor the scene's.
  const size_t shows = h.world->trace().entries().size();
  click(b.screen.w / 2, b.screen.h / 2);
  EXPECT_TRUE(sim().full_screen().has_value());
  for (size_t i = shows; i < h.world->trace().entries().size(); ++i) EXPECT_NE(h.world->trace().entries()[i].text.rfind("show", 0), 0u);
  click(b.close.x + b.close.w / 2, b.close.y + b.close.h / 2);
  EXPECT_FALSE(sim().full_screen().has_value());
  EXPECT_TRUE(h.world->trace().has("ad", "child closes interstitial 2"));
}

TEST_F(AdWindow, ARewardedVideoCountsDownAndItsLinkLeavesTheApp) {
  ASSERT_TRUE(h.play("tap Video\nwait 1f").empty());
  step(p, *h.world, 1);
  sdl::AdBoxes b = boxes();
  ASSERT_TRUE(b.full);
  EXPECT_EQ(b.kind, AdKind::Video);
  EXPECT_GT(b.seconds_to_reward, 4.0);
  EXPECT_GT(b.leave.w, 0);
  EXPECT_TRUE(near(at(b.screen), {20, 26, 56}));
  click(b.leave.x + b.leave.w / 2, b.leave.y + b.leave.h / 2);
  EXPECT_TRUE(h.world->trace().has("ad", "child leaves the app from video 1"));
  EXPECT_TRUE(sim().full_screen().has_value()) << "the video stays until it is closed";
  click(b.close.x + b.close.w / 2, b.close.y + b.close.h / 2);
  EXPECT_TRUE(h.world->trace().has("ad", "child closes video 1"));
}

TEST_F(AdWindow, ABannerIsDrawnAtItsPlaceAndTakesItsClick) {
  ASSERT_TRUE(h.play("tap BannerReq\nad wait\ntap BannerShow\nwait 1f").empty());
  step(p, *h.world, 1);
  sdl::AdBoxes b = boxes();
  ASSERT_EQ(b.banners.size(), 1u);
  const SDL_FRect r = b.banners[0].rect;
  // 320x50 units on a 1280x720 frame (2 pixels a unit), centred at the bottom.
  EXPECT_FLOAT_EQ(r.w, 640);
  EXPECT_FLOAT_EQ(r.h, 100);
  EXPECT_FLOAT_EQ(r.x, 320);
  EXPECT_FLOAT_EQ(r.y, 620);
  EXPECT_TRUE(near(at(r), {250, 217, 64}));
  click(r.x + r.w / 2, r.y + r.h / 2);
  EXPECT_TRUE(h.world->trace().has("ad", "child taps banner 3"));
}

// A scroll view draws its content only inside itself, the wheel moves it, and
// a slider fills its track up to the handle.
TEST(SdlWidgets, AScrollViewClipsItsContentTheWheelScrollsItAndASliderFillsUpToItsHandle) {
  Drivers d("dummy");
  Harness h(R"({"objects": [
    {"id": "cam", "position": [0, 0, -10], "components": [{"type": "camera", "size": 5, "background": [0, 0, 0, 1]}]},
    {"id": "view", "name": "View", "components": [{"type": "scroll_view", "width": 4, "height": 4, "content": "content"}],
     "children": [{"id": "content", "name": "Content", "position": [0, -4, 0],
                   "components": [{"type": "sprite", "size": [4, 12], "color": [1, 0, 0, 1]}]}]},
    {"id": "s", "position": [5, 0, 0], "components": [{"type": "slider", "width": 4, "height": 1, "value": 0.5,
       "color": [0, 0, 1, 1], "fill_color": [0, 1, 0, 1], "handle_size": 0.5}]}]})");
  sdl::Player p;
  std::string err;
  ASSERT_TRUE(p.open(*h.world, {}, err)) << err;
  h.start();
  step(p, *h.world, 2);
  EXPECT_TRUE(near(color_at(p, *h.world, {0, 1, 0}), {255, 0, 0}));
  EXPECT_TRUE(near(color_at(p, *h.world, {0, -3, 0}), {0, 0, 0}));  // content below the view
  EXPECT_TRUE(near(color_at(p, *h.world, {3.5f, 0, 0}), {0, 255, 0}));
  EXPECT_TRUE(near(color_at(p, *h.world, {6.6f, 0, 0}), {0, 0, 255}));
  int x, y;
  p.window_point(h.world->world_to_screen({0, 0, 0}), x, y);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = p.window_id();
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = p.window_id();
  e.wheel.y = -2;
  e.wheel.preciseY = -2;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&e);
  step(p, *h.world, 1);
  EXPECT_FLOAT_EQ(h.find("Content")->position().y, -3);
}

}  // namespace
}  // namespace taman::test

#else

TEST(SdlPlayer, NotBuilt) { GTEST_SKIP() << "this build has no SDL backend"; }

#endif
