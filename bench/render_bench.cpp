// The window's drawing against a bare SDL loop, both on SDL's dummy video
// driver with the software renderer at 1280x720. The page: N sprites with
// the demo's pictures (each drawn at its own size) and 50 labels, the sprites
// moving by one pixel every frame so that every frame is drawn anew. The
// window's frame is the whole World::frame() (update, drawing) and the
// present. The bare loop draws the same pictures, scaled beforehand to the
// same sizes, and the same texts as ready pictures, at the same places
// straight into its window, and presents it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#ifdef TAMAN_HAVE_SDL
#include <SDL.h>
#include <SDL_image.h>

#include "app/register_all.h"
#include "bench_clock.h"
#include "backends/sdl/sdl_player.h"
#include "platform/font.h"
#include "platform/sprite.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "platform/engine.h"

namespace taman {
namespace {

const std::string kDemo = TAMAN_SOURCE_DIR "/content/demo";
const char* kPictures[] = {"apple.png", "banana.png", "cat.png",  "dog.png",   "fish.png",
                           "bird.png",  "flower.png", "grape.png", "orange.png", "hat.png"};
constexpr int kLabels = 50;

// The camera shows 10 units of height: 72 pixels per unit at 720 pixels.
// `animated`: each sprite has an animator looping a position clip of its own
// length (1 to 2 s) around its place, so that every sprite moves every frame.
std::string page(int sprites, bool animated = false) {
  std::string s = R"({"objects": [
  {"id": "cam", "name": "cam", "position": [0, 0, -10], "components": [{"type": "camera", "size": 5, "background": [0.9, 0.95, 1, 1]}]},
  {"id": "layer", "name": "layer", "children": [)";
  for (int i = 0; i < sprites; ++i) {
    char buf[320];
    // Spread over the frame (17.8 x 10 units), sizes 0.6 to 1.4 units.
    float x = -8.4f + float((i * 37) % 168) * 0.1f, y = -4.6f + float((i * 53) % 92) * 0.1f;
    float size = 0.6f + float(i % 9) * 0.1f;
    std::snprintf(buf, sizeof buf,
                  R"(%s{"id": "s%d", "name": "s%d", "position": [%.2f, %.2f, 0], "components": [{"type": "sprite", "image": "%s", "size": [%.2f, %.2f]})",
                  i ? ",\n" : "", i, i, double(x), double(y), kPictures[i % 10], double(size), double(size));
    s += buf;
    if (animated) {
      const double len = 1.0 + double(i % 5) * 0.25;
      std::snprintf(buf, sizeof buf,
                    R"(, {"type": "animator", "states": [{"name": "sway", "loop": true, "length": %.2f, "keys": [)"
                    R"({"t": 0, "position": [%.2f, %.2f, 0]}, {"t": %.3f, "position": [%.2f, %.2f, 0]}, {"t": %.2f, "position": [%.2f, %.2f, 0]}]}]})",
                    len, double(x), double(y), len / 2, double(x) + 0.6, double(y) + 0.3, len, double(x), double(y));
      s += buf;
    }
    s += "]}";
  }
  s += "]}";
  for (int i = 0; i < kLabels; ++i) {
    char buf[320];
    float x = -7.0f + float(i % 5) * 3.5f, y = -4.5f + float(i / 5) * 1.0f;
    std::snprintf(buf, sizeof buf,
                  R"(,
  {"id": "l%d", "name": "l%d", "position": [%.2f, %.2f, -1], "components": [{"type": "text_label", "text": "Kata nomor %d", "width": 3.4, "height": 0.8, "font_size": 0.4}]})",
                  i, i, double(x), double(y), i);
    s += buf;
  }
  s += "]}";
  return s;
}

struct Page {
  AppInfo app;
  Store store;
  std::unique_ptr<Engine> world;
  explicit Page(int sprites, bool animated = false) {
    static bool registered = false;
    if (!registered) register_all();
    registered = true;
    app.id = "bench";
    app.dir = kDemo;
    app.scenes["page"] = "page.json";
    app.first_scene = "page";
    world = std::make_unique<Engine>(app, store);
    if (!world->load_scene_text("page", page(sprites, animated), "page.json")) std::abort();
  }
  Object& layer() { return *world->find("layer"); }
};

// Waits for the GL work of the present just made, if it went through GL: the
// software renderer's window on SDL's offscreen driver is shown by an OpenGL
// texture, and llvmpipe was seen to finish one window's drawing only when the
// other window's context was made current, which charged each loop with the
// other's present. On the dummy driver there is no context and nothing to do.
void settle() {
  if (!SDL_GL_GetCurrentContext()) return;
  static auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
  if (finish) finish();
}

// The same page drawn by hand: every picture and text prepared once at its
// drawn size, then one copy each per frame, straight into its own window.
struct BareLoop {
  SDL_Window* win = nullptr;
  SDL_Renderer* r = nullptr;
  struct Item {
    SDL_Texture* tex;
    SDL_Rect at;
  };
  std::vector<Item> items;
  size_t sprites = 0;
  std::vector<Object*> objects;  // the sprites' objects, in the order of items

  explicit BareLoop(World& w, bool hardware = false) {
    win = SDL_CreateWindow("bare", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
    r = SDL_CreateRenderer(win, -1, hardware ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE);
    const Uint32 fmt = SDL_PIXELFORMAT_ARGB8888;
    const float ppu = 72;
    auto screen = [&](Vec3 p) {
      Vec3 s = w.world_to_screen(p);
      return SDL_FPoint{s.x, 720 - s.y};
    };
    std::vector<Item> labels;
    for (Object* o : Engine::of(w).hierarchy()) {
      if (auto* sp = o->get<Sprite>()) {
        SDL_Surface* img = IMG_Load((kDemo + "/images/" + sp->image).c_str());
        SDL_Surface* src = SDL_ConvertSurfaceFormat(img, fmt, 0);
        SDL_FPoint c = screen(o->position());
        SDL_FRect q{c.x - sp->size.x * ppu / 2, c.y - sp->size.y * ppu / 2, sp->size.x * ppu, sp->size.y * ppu};
        SDL_Rect at{int(q.x), int(q.y), int(q.w), int(q.h)};
        SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, at.w, at.h, 32, fmt);
        SDL_SoftStretchLinear(src, nullptr, scaled, nullptr);
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, scaled);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(img);
        SDL_FreeSurface(src);
        SDL_FreeSurface(scaled);
        items.push_back({t, at});
        objects.push_back(o);
      } else if (auto* l = o->get<TextLabel>()) {
        // The text as one picture: its glyphs in the label's colour.
        const TextLayout& lay = l->layout();
        const float em = l->font_size * ppu;
        const int px = int(std::lround(em));
        SDL_FPoint c = screen(o->position());
        const float left = c.x - l->width * ppu / 2, top = c.y - lay.height() * em / 2;
        const LaidLine& line = lay.lines[0];
        int tw = int(std::ceil(line.width * em)) + px, th = int(std::ceil(lay.line_height * em)) + 2;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, fmt);
        SDL_FillRect(s, nullptr, 0);
        const float ox = line.x * em;
        for (uint32_t gi = line.first; gi < line.first + line.count; ++gi) {
          GlyphBitmap bm;
          if (!Engine::of(w).font().raster(lay.glyphs[gi].cp, px, bm)) continue;
          int gx = int(std::lround(lay.glyphs[gi].x * em - ox)) + bm.left, gy = int(std::lround(lay.ascender * em)) - bm.top;
          for (int y = 0; y < bm.height; ++y)
            for (int x = 0; x < bm.width; ++x) {
              int X = gx + x, Y = gy + y;
              if (X < 0 || Y < 0 || X >= tw || Y >= th) continue;
              auto* p = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(s->pixels) + Y * s->pitch) + X;
              Uint32 a = bm.alpha[size_t(y) * size_t(bm.width) + size_t(x)];
              if (a) *p = a << 24 | 0x1a1a33;
            }
        }
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(s);
        labels.push_back({t, {int(left + ox), int(top), tw, th}});
      }
    }
    sprites = items.size();
    items.insert(items.end(), labels.begin(), labels.end());
  }
  ~BareLoop() {
    for (Item& i : items) SDL_DestroyTexture(i.tex);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
  }
  // The sprites' places as the world has them now (top left corners, pixels).
  void places(World& w, std::vector<SDL_Point>& at) const {
    at.resize(sprites);
    for (size_t i = 0; i < sprites; ++i) {
      Vec3 s = w.world_to_screen(objects[i]->position());
      at[i] = {int(std::lround(s.x - float(items[i].at.w) / 2)), int(std::lround(720 - s.y - float(items[i].at.h) / 2))};
    }
  }
  // One frame with the sprites at `at`.
  void frame(const std::vector<SDL_Point>& at) {
    SDL_SetRenderDrawColor(r, 230, 242, 255, 255);
    SDL_RenderClear(r);
    for (size_t i = 0; i < items.size(); ++i) {
      SDL_Rect d = items[i].at;
      if (i < sprites) d.x = at[i].x, d.y = at[i].y;
      SDL_RenderCopy(r, items[i].tex, nullptr, &d);
    }
    SDL_RenderPresent(r);
    settle();
  }
  void frame(int dx) {
    SDL_SetRenderDrawColor(r, 230, 242, 255, 255);
    SDL_RenderClear(r);
    for (size_t i = 0; i < items.size(); ++i) {
      SDL_Rect d = items[i].at;
      if (i < sprites) d.x += dx;
      SDL_RenderCopy(r, items[i].tex, nullptr, &d);
    }
    SDL_RenderPresent(r);
    settle();
  }
};

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Each iteration draws one frame of the window and one of the bare loop, in
// turn, so that both meet the same machine. Counters: frame_ms and bare_ms
// per frame, ratio = frame / bare (goal <= 1.2). The iteration's time is the
// window's frame.
// `hardware`: both draw with SDL's OpenGL renderer on the offscreen driver
// (Mesa's llvmpipe where there is no graphics card).
void BM_RenderFrame(benchmark::State& st, int sprites, bool moving = true, bool hardware = false) {
  setenv("SDL_VIDEODRIVER", hardware ? "offscreen" : "dummy", 1);
  if (hardware) unsetenv("SDL_RENDER_DRIVER");
  else setenv("SDL_RENDER_DRIVER", "software", 1);
  Page pg(sprites);
  Engine& w = *pg.world;
  sdl::Player p;
  sdl::PlayerOptions po;
  po.renderer = hardware ? sdl::RendererChoice::Hardware : sdl::RendererChoice::Software;
  // These drivers' display is smaller than the frame: the window opens at the
  // frame's size all the same, so that the frame is shown pixel for pixel.
  po.fit_display = false;
  std::string err;
  if (!p.open(w, po, err)) return st.SkipWithError(err.c_str());
  if (hardware && p.software()) return st.SkipWithError("no hardware renderer");
  p.pump();
  w.frame();  // starts the scene and loads every picture
  p.present();
  BareLoop bare(w, hardware);
  Object& layer = pg.layer();
  int k = 1;  // the first frame moves away from the one drawn above
  double t_frame = 0, t_bare = 0;
  for (auto _ : st) {
    const int dx = moving ? k++ & 1 : 0;
    double a = now();
    layer.set_local_position({float(dx) / 72.0f, 0, 0});
    w.frame();
    p.present();
    settle();
    double b = now();
    bare.frame(dx);
    double c = now();
    t_frame += b - a;
    t_bare += c - b;
    st.SetIterationTime(b - a);
  }
  if (moving && p.frames_kept() != 0) st.SkipWithError("a moving page was kept instead of drawn");
  if (!moving && p.frames_kept() < uint64_t(st.iterations())) st.SkipWithError("a still page was drawn again");
  const double n = double(st.iterations());
  st.counters["frame_ms"] = t_frame / n * 1e3;
  st.counters["bare_ms"] = t_bare / n * 1e3;
  st.counters["ratio"] = t_frame / t_bare;
}

// Opens `p` on `w` with the software renderer, the window at the frame's
// 1280x720, and draws the first frame (which starts the scene and loads its
// pictures); false, the benchmark skipped, when it cannot.
bool open_software(benchmark::State& st, Engine& w, sdl::Player& p) {
  sdl::PlayerOptions po;
  po.renderer = sdl::RendererChoice::Software;
  po.fit_display = false;  // the drivers' display is smaller than the frame
  std::string err;
  if (!p.open(w, po, err)) return st.SkipWithError(err.c_str()), false;
  p.pump();
  w.frame();
  p.present();
  return true;
}

// 500 sprites, each moved by its own animator every frame, and 50 labels:
// the whole World::frame() (the animators, the drawing) and the present,
// against the bare loop drawing the same pictures at the places the
// animators gave them (read from the world beforehand, outside its time).
// On the dummy driver, or with `offscreen` on SDL's offscreen driver.
void BM_RenderAnimated(benchmark::State& st, const char* driver) {
  setenv("SDL_VIDEODRIVER", driver, 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  Page pg(500, true);
  Engine& w = *pg.world;
  sdl::Player p;
  if (!open_software(st, w, p)) return;
  BareLoop bare(w);
  std::vector<SDL_Point> at;
  double t_frame = 0, t_bare = 0;
  const uint64_t kept = p.frames_kept();
  for (auto _ : st) {
    double a = now();
    w.frame();
    p.present();
    settle();
    double b = now();
    bare.places(w, at);
    double c = now();
    bare.frame(at);
    double d = now();
    t_frame += b - a;
    t_bare += d - c;
    st.SetIterationTime(b - a);
  }
  if (p.frames_kept() != kept) st.SkipWithError("a moving page was kept instead of drawn");
  const double n = double(st.iterations());
  st.counters["frame_ms"] = t_frame / n * 1e3;
  st.counters["bare_ms"] = t_bare / n * 1e3;
  st.counters["ratio"] = t_frame / t_bare;
}

void BM_Render500(benchmark::State& st) { BM_RenderFrame(st, 500); }
void BM_RenderAnimated500(benchmark::State& st) { BM_RenderAnimated(st, "dummy"); }
void BM_RenderAnimated500Offscreen(benchmark::State& st) { BM_RenderAnimated(st, "offscreen"); }
void BM_Render2000(benchmark::State& st) { BM_RenderFrame(st, 2000); }
void BM_Render500Hardware(benchmark::State& st) { BM_RenderFrame(st, 500, true, true); }
// The same 500-sprite page standing still: each frame is recorded, found
// equal to the last one and kept.
void BM_RenderStill500(benchmark::State& st) { BM_RenderFrame(st, 500, false); }
// One sprite of the 500-sprite page moves by a pixel every frame: the window
// that redraws only the changed part against one that draws every changed
// frame whole, each with its own page, one frame of each in turn. Counters:
// parts_ms and whole_ms per frame (the thread's CPU time of World::frame()
// and the present), ratio = parts / whole.
void BM_RenderOneMoves500(benchmark::State& st) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  struct Side {
    Page pg{500};
    sdl::Player p;
    Object* mover = nullptr;
    Vec3 from{};
    double t = 0;
  } sides[2];
  for (int i = 0; i < 2; ++i) {
    sdl::PlayerOptions po;
    po.renderer = sdl::RendererChoice::Software;
    po.partial_redraws = i == 0;
    po.fit_display = false;
    std::string err;
    if (!sides[i].p.open(*sides[i].pg.world, po, err)) return st.SkipWithError(err.c_str());
    sides[i].p.pump();
    sides[i].pg.world->frame();
    sides[i].p.present();
    sides[i].mover = sides[i].pg.world->find("s250");
    sides[i].from = sides[i].mover->local_position();
  }
  int k = 0;
  for (auto _ : st) {
    const float dx = float(++k & 1) / 72.0f;
    double parts = 0;
    for (Side& s : sides) {
      const double a = cpu_now();
      s.mover->set_local_position({s.from.x + dx, s.from.y, s.from.z});
      s.pg.world->frame();
      s.p.present();
      const double spent = cpu_now() - a;
      s.t += spent;
      if (&s == sides) parts = spent;
    }
    st.SetIterationTime(parts);
  }
  const uint64_t n = uint64_t(st.iterations());
  if (sides[0].p.frames_partial() < n) st.SkipWithError("a frame of one moving sprite was drawn whole");
  if (sides[1].p.frames_drawn() < n + 1) st.SkipWithError("a frame of the whole side was kept");
  st.counters["parts_ms"] = sides[0].t / double(n) * 1e3;
  st.counters["whole_ms"] = sides[1].t / double(n) * 1e3;
  st.counters["ratio"] = sides[0].t / sides[1].t;
}

// Turned pictures, as the dancing page has them: 60 of the demo's animals,
// 1.2 to 2 units (86 to 144 pixels), each swaying between -12 and 12 degrees
// and stretching to 1.12 x 0.9 on an animator of its own length, so that no
// two frames share an angle or a size. The window's frame (World::frame()
// and the present) against a bare SDL loop that clears and draws each
// picture with SDL_RenderCopyExF at the angle and size the animator gave it
// (read from the world beforehand), and presents.
std::string turned_page(int sprites) {
  std::string s = R"({"objects": [
  {"id": "cam", "name": "cam", "position": [0, 0, -10], "components": [{"type": "camera", "size": 5, "background": [0.9, 0.95, 1, 1]}]})";
  const char* animals[] = {"cat.png", "dog.png", "fish.png"};
  for (int i = 0; i < sprites; ++i) {
    char buf[700];
    const float x = -7.6f + float(i % 10) * 1.7f, y = -3.8f + float(i / 10) * 1.5f, size = 1.2f + float(i % 5) * 0.2f;
    const double len = 1.0 + double(i % 7) * 0.1;
    std::snprintf(buf, sizeof buf,
                  R"(,
  {"id": "t%d", "name": "t%d", "position": [%.2f, %.2f, 0], "components": [{"type": "sprite", "image": "%s", "size": [%.2f, %.2f]},)"
                  R"( {"type": "animator", "states": [{"name": "sway", "loop": true, "length": %.2f, "keys": [)"
                  R"({"t": 0, "rotation": -12, "scale": [1, 1, 1]}, {"t": %.3f, "rotation": 0, "scale": [1.12, 0.9, 1]},)"
                  R"( {"t": %.3f, "rotation": 12, "scale": [1, 1, 1]}, {"t": %.2f, "rotation": -12, "scale": [1, 1, 1]}]}]}]})",
                  i, i, double(x), double(y), animals[i % 3], double(size), double(size), len, len / 4, len / 2, len);
    s += buf;
  }
  return s + "]}";
}

void BM_RenderTurned60(benchmark::State& st) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  constexpr int kSprites = 60;
  AppInfo app;
  app.id = "bench";
  app.dir = kDemo;
  app.scenes["turned"] = "turned.json";
  app.first_scene = "turned";
  Store store;
  register_all();
  Engine w(app, store);
  if (!w.load_scene_text("turned", turned_page(kSprites), "turned.json")) return st.SkipWithError("the page does not load");
  sdl::Player p;
  if (!open_software(st, w, p)) return;
  // The bare loop: each animal's picture at its own size, turned and scaled as it is drawn.
  SDL_Window* win = SDL_CreateWindow("bare", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
  SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  std::vector<Object*> objects;
  std::vector<SDL_Texture*> tex;
  for (int i = 0; i < kSprites; ++i) {
    Object* o = w.find("t" + std::to_string(i));
    SDL_Surface* img = IMG_Load((kDemo + "/images/" + o->get<Sprite>()->image).c_str());
    SDL_Surface* src = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, src);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    SDL_FreeSurface(img);
    SDL_FreeSurface(src);
    objects.push_back(o);
    tex.push_back(t);
  }
  struct At {
    SDL_FRect dst;
    double angle;
  };
  std::vector<At> at(static_cast<size_t>(kSprites));
  double t_frame = 0, t_bare = 0;
  for (auto _ : st) {
    double a = cpu_now();
    w.frame();
    p.present();
    double b = cpu_now();
    for (size_t i = 0; i < objects.size(); ++i) {
      const Object& o = *objects[i];
      const Vec3 c = w.world_to_screen(o.position()), sc = o.lossy_scale(), sz = o.get<Sprite>()->size;
      const float pw = std::fabs(sz.x * sc.x) * 72, ph = std::fabs(sz.y * sc.y) * 72;
      at[i] = {{c.x - pw / 2, 720 - c.y - ph / 2, pw, ph}, double(-o.rotation())};
    }
    double c = cpu_now();
    SDL_SetRenderDrawColor(r, 230, 242, 255, 255);
    SDL_RenderClear(r);
    for (size_t i = 0; i < at.size(); ++i) SDL_RenderCopyExF(r, tex[i], nullptr, &at[i].dst, at[i].angle, nullptr, SDL_FLIP_NONE);
    SDL_RenderPresent(r);
    double d = cpu_now();
    t_frame += b - a;
    t_bare += d - c;
    st.SetIterationTime(b - a);
  }
  for (SDL_Texture* t : tex) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  const double n = double(st.iterations());
  st.counters["frame_ms"] = t_frame / n * 1e3;
  st.counters["bare_ms"] = t_bare / n * 1e3;
  st.counters["ratio"] = t_frame / t_bare;
}

BENCHMARK(BM_Render500)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Render500Hardware)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Render2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderAnimated500)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderAnimated500Offscreen)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderOneMoves500)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderTurned60)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderStill500)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace taman
#endif
