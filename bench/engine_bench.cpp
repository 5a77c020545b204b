// Engine costs against baselines measured in the same run: a frame step
// against a plain loop of virtual calls over the same components, a frame
// with 10,000 hovered colliders against the update-only frame and at four
// depths of nesting, a scene load against a bare JSON parse of the same
// file, and find by name against a tree walk. Ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/register_all.h"
#include "bench_clock.h"
#include "platform/registry.h"
#include "platform/world.h"
#include "platform/engine.h"

using namespace taman;

namespace {

// A typical per-frame component: a few fields, a reference, a little work each frame.
class Tick : public Component {
 public:
  int step = 1;
  float speed = 0.5f;
  std::string label;
  ObjRef next;
  Color tint{1, 1, 1, 1};
  int total = 0;
  static void declare(Decl<Tick>& d) {
    d.field("step", &Tick::step).field("speed", &Tick::speed).field("label", &Tick::label);
    d.field("next", &Tick::next).field("tint", &Tick::tint);
    d.state("total", &Tick::total);
  }
  void update() override { total += step; }
};

void setup_registry() {
  static bool done = false;
  if (done) return;
  done = true;
  register_all();
  registry().add<Tick>("bench_tick");
}

// A camera and `n` objects in groups of 100: a root with 99 children. Each has a tick that
// refers to the next object; every other one has a sprite.
std::string make_scene(int n) {
  std::string s = "{\"objects\": [\n{\"id\": \"cam\", \"name\": \"Main Camera\", \"position\": [0, 0, -10], "
                  "\"components\": [{\"type\": \"camera\", \"size\": 5}]},\n";
  for (int i = 0; i < n; ++i) {
    const bool root = i % 100 == 0;
    if (root && i > 0) s += "]},\n";
    if (!root) s += i % 100 == 1 ? "" : ",\n";
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"id\": \"o%d\", \"name\": \"obj%d\", \"position\": [%d.5, %d, 0], \"components\": ["
                  "{\"type\": \"bench_tick\", \"step\": %d, \"speed\": 0.25, \"label\": \"tick %d\", \"next\": \"o%d\", "
                  "\"tint\": \"#ff8800\"}%s]",
                  i, i, i % 17, i % 13, 1 + i % 3, i, (i + 1) % n,
                  i % 2 ? ", {\"type\": \"sprite\", \"color\": [1, 0.5, 0.25, 1]}" : "");
    s += buf;
    s += root ? ", \"children\": [\n" : "}";
  }
  s += "]}\n]}\n";
  return s;
}

// The same shape with a 2D box collider on every object, in groups of 100
// nested to `depth`: the k-th object of a group sits at depth (k - 1) % depth
// + 1, a child of the one before it unless it starts a new chain under the
// group's root. Every box stands on its own spot of a lattice (pitch 1.5,
// side 1), so no two overlap.
std::string make_collider_scene(int n, int depth) {
  std::string s = "{\"objects\": [\n{\"id\": \"cam\", \"name\": \"Main Camera\", \"position\": [0, 0, -10], "
                  "\"components\": [{\"type\": \"camera\", \"size\": 5}]}";
  auto spot = [](int i) { return std::pair<float, float>{float(i % 100) * 1.5f, float(i / 100) * 1.5f}; };
  auto level = [depth](int k) { return k == 0 ? 0 : (k - 1) % depth + 1; };
  for (int g = 0; g * 100 < n; ++g) {
    int open = 0;  // objects whose children list is open
    for (int k = 0; k < 100 && g * 100 + k < n; ++k) {
      const int i = g * 100 + k, lv = level(k);
      // Close the lists down to this object's parent: the root, or the one before.
      const int want = k == 0 ? 0 : (lv == 1 ? 1 : open);
      for (; open > want; --open) s += "]}";
      const int parent = k == 0 ? -1 : (lv == 1 ? g * 100 : i - 1);
      auto [x, y] = spot(i);
      float px = 0, py = 0;
      if (parent >= 0) std::tie(px, py) = spot(parent);
      char buf[512];
      std::snprintf(buf, sizeof buf,
                    "%s{\"id\": \"o%d\", \"name\": \"obj%d\", \"position\": [%g, %g, 0], \"components\": ["
                    "{\"type\": \"bench_tick\", \"step\": %d, \"speed\": 0.25, \"label\": \"tick %d\", \"next\": \"o%d\", "
                    "\"tint\": \"#ff8800\"}, {\"type\": \"box_collider_2d\", \"size\": [1, 1]}%s], \"children\": [",
                    k == 0 || s.back() == '[' ? (k == 0 ? ",\n" : "") : ",", i, i, double(x - px), double(y - py), 1 + i % 3,
                    i, (i + 1) % n, i % 2 ? ", {\"type\": \"sprite\", \"color\": [1, 0.5, 0.25, 1]}" : "");
      s += buf;
      ++open;
    }
    for (; open > 0; --open) s += "]}";
  }
  s += "\n]}\n";
  return s;
}

struct Scene {
  AppInfo app;
  Store store;
  std::unique_ptr<Engine> world;
  explicit Scene(const std::string& text) {
    setup_registry();
    app.id = "bench";
    app.scenes["big"] = "big.json";
    app.first_scene = "big";
    world = std::make_unique<Engine>(app, store);
    if (!world->load_scene_text("big", text, "big.json")) std::abort();
  }
};

const std::string& scene_text(int n) {
  static std::map<int, std::string> cache;
  auto& s = cache[n];
  if (s.empty()) s = make_scene(n);
  return s;
}

// --- frame step ---------------------------------------------------------------

void BM_FrameStep(benchmark::State& st) {
  Scene sc(scene_text(10000));
  sc.world->frame();  // starts
  for (auto _ : st) sc.world->frame();
  st.counters["objects"] = double(sc.world->object_count());
}

void BM_VirtualLoop(benchmark::State& st) {
  Scene sc(scene_text(10000));
  sc.world->frame();
  std::vector<Component*> comps;
  for (Object* o : sc.world->hierarchy())
    for (const auto& c : o->components())
      if (c->type().hooks & H_UPDATE) comps.push_back(c.get());
  for (auto _ : st) {
    for (Component* c : comps) c->update();
    benchmark::ClobberMemory();
  }
  st.counters["components"] = double(comps.size());
}

// A frame of the collider scene at a depth, the pointer hovering over the
// first box (the screen centre); the first frames start everything and
// settle the hover.
void BM_ColliderFrame(benchmark::State& st) {
  static std::map<int, std::string> texts;
  std::string& text = texts[int(st.range(0))];
  if (text.empty()) text = make_collider_scene(10000, int(st.range(0)));
  Scene sc(text);
  Engine& w = *sc.world;
  w.input().pointer = {float(w.screen_width()) / 2, float(w.screen_height()) / 2, 0};
  w.frame();
  w.frame();
  for (auto _ : st) w.frame();
  st.counters["colliders"] = double(w.physics().live_count());
}

// The same 10,000 colliders (depth 1) under a pointer that moves every frame,
// over boxes and the gaps between them, against the update-only frame of the
// 10,000-object scene under the same pointer: one frame of each in turn, on
// the thread's CPU clock, so both meet the same machine. Counter: ratio =
// hovered / update-only (goal <= 3).
void BM_ColliderHoverVsUpdate(benchmark::State& st) {
  static const std::string text = make_collider_scene(10000, 1);
  Scene hovered(text), plain(scene_text(10000));
  World* worlds[2] = {hovered.world.get(), plain.world.get()};
  const float cx = float(hovered.world->screen_width()) / 2, cy = float(hovered.world->screen_height()) / 2;
  for (World* w : worlds) {
    w->input().pointer = {cx, cy, 0};
    Engine::of(*w).frame();
    Engine::of(*w).frame();
  }
  double t[2] = {0, 0};
  int k = 0;
  for (auto _ : st) {
    ++k;
    const Vec3 at{cx + 300 * std::sin(float(k) * 0.05f), cy + 200 * std::cos(float(k) * 0.031f), 0};
    double spent = 0;
    for (int i = 0; i < 2; ++i) {
      worlds[i]->input().pointer = at;
      const double a = cpu_now();
      Engine::of(*worlds[i]).frame();
      const double d = cpu_now() - a;
      t[i] += d;
      if (i == 0) spent = d;
    }
    st.SetIterationTime(spent);
  }
  st.counters["hovered_us"] = t[0] / double(st.iterations()) * 1e6;
  st.counters["update_us"] = t[1] / double(st.iterations()) * 1e6;
  st.counters["ratio"] = t[0] / t[1];
}

// --- scene load ---------------------------------------------------------------

// An app of the one generated scene "big", with the benchmark types registered.
AppInfo big_scene_app() {
  setup_registry();
  AppInfo app;
  app.id = "bench";
  app.scenes["big"] = "big.json";
  return app;
}

void BM_SceneLoad(benchmark::State& st) {
  const std::string& text = scene_text(10000);
  const AppInfo app = big_scene_app();
  for (auto _ : st) {
    st.PauseTiming();
    auto store = std::make_unique<Store>();
    auto w = std::make_unique<Engine>(app, *store);
    st.ResumeTiming();
    bool ok = w->load_scene_text("big", text, "big.json");
    benchmark::DoNotOptimize(ok);
    st.PauseTiming();
    w.reset();
    store.reset();
    malloc_trim(0);  // each load starts from the same heap, whatever ran before
    st.ResumeTiming();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(text.size()));
}

void BM_JsonParse(benchmark::State& st) {
  const std::string& text = scene_text(10000);
  for (auto _ : st) {
    st.PauseTiming();  // the same timer overhead as the load
    malloc_trim(0);    // from the same heap as the load (the last DOM's destruction was timed)
    st.ResumeTiming();
    nlohmann::json doc = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(doc);
    st.PauseTiming();
    st.ResumeTiming();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(text.size()));
}

// The load against the bare parse in one loop: each iteration times one of
// each, in alternating order, so both meet the same heap and the same machine
// and the ratio does not drift with what ran before (the two benchmarks above
// run apart and give the absolute times).
void BM_SceneLoadVsParse(benchmark::State& st) {
  const std::string& text = scene_text(10000);
  const AppInfo app = big_scene_app();
  double t_load = 0, t_parse = 0;
  bool load_first = false;
  auto parse = [&] {
    const double a = cpu_now();
    {
      nlohmann::json doc = nlohmann::json::parse(text);
      benchmark::DoNotOptimize(doc);
    }
    t_parse += cpu_now() - a;
  };
  auto load = [&] {
    auto store = std::make_unique<Store>();
    auto w = std::make_unique<Engine>(app, *store);
    const double a = cpu_now();
    bool ok = w->load_scene_text("big", text, "big.json");
    t_load += cpu_now() - a;
    benchmark::DoNotOptimize(ok);
  };
  for (auto _ : st) {
    load_first = !load_first;
    if (load_first) load(), parse();
    else parse(), load();
  }
  st.counters["ratio"] = t_parse > 0 ? t_load / t_parse : 0;
  st.counters["load_ms"] = t_load / double(st.iterations()) * 1e3;
  st.counters["parse_ms"] = t_parse / double(st.iterations()) * 1e3;
}

// --- find by name -------------------------------------------------------------

// Names spread evenly over the scene, looked up in turn.
std::vector<std::string> probe_names(int n) {
  std::vector<std::string> v;
  for (int i = 0; i < 64; ++i) v.push_back("obj" + std::to_string((i * 997 + 13) % n));
  return v;
}

void BM_FindByName(benchmark::State& st) {
  Scene sc(scene_text(1000));
  auto names = probe_names(1000);
  size_t i = 0;
  for (auto _ : st) {
    Object* o = sc.world->find(names[i++ & 63]);
    benchmark::DoNotOptimize(o);
  }
}

// The same question answered without an index: walk the hierarchy for the
// first active object of that name.
Object* walk(Object* o, std::string_view name) {
  if (o->active() && o->name() == name) return o;
  for (Object* c : o->children())
    if (Object* f = walk(c, name)) return f;
  return nullptr;
}

void BM_TreeWalk(benchmark::State& st) {
  Scene sc(scene_text(1000));
  auto names = probe_names(1000);
  size_t i = 0;
  for (auto _ : st) {
    std::string_view name = names[i++ & 63];
    Object* found = nullptr;
    for (Object* r : sc.world->roots())
      if ((found = walk(r, name))) break;
    benchmark::DoNotOptimize(found);
  }
}

// Five repetitions each; the ratios use the medians, which a busy machine disturbs least.
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_VirtualLoop)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ColliderFrame)->Arg(1)->Arg(10)->Arg(30)->Arg(99)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ColliderHoverVsUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SceneLoadVsParse)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FindByName)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TreeWalk)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps each benchmark's median time per iteration (or its single run's, when
// run without repetitions) for the summary.
class Summary : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> median, single;
  std::map<std::string, double> ratio;  // a benchmark's own "ratio" counter (median), for paired runs
  double ns(const std::string& name) const {
    if (auto it = median.find(name); it != median.end()) return it->second;
    auto it = single.find(name);
    return it == single.end() ? 0 : it->second;
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        median[name] = r.GetAdjustedRealTime() * unit_ns(r.time_unit);
        if (auto c = r.counters.find("ratio"); c != r.counters.end()) ratio[name] = c->second.value;
      }
      else if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        single[name] = r.real_accumulated_time * 1e9 / double(r.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  static double unit_ns(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kNanosecond: return 1;
      case benchmark::kMicrosecond: return 1e3;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kSecond: return 1e9;
    }
    return 1;
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Summary rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  struct Ratio {
    const char* what;
    const char* a;
    const char* b;
    double goal;
  };
  const Ratio ratios[] = {
      {"frame step / virtual-call loop (10,000 objects)", "BM_FrameStep", "BM_VirtualLoop", 2.0},
      {"10,000 colliders, hovered / update-only frame", "BM_ColliderFrame/1", "BM_FrameStep", 3.0},
      {"10,000 colliders, moving pointer / update-only frame (paired)", "BM_ColliderHoverVsUpdate", nullptr, 3.0},
      {"collider frame at depth 10 / at depth 1", "BM_ColliderFrame/10", "BM_ColliderFrame/1", 1.5},
      {"collider frame at depth 30 / at depth 1", "BM_ColliderFrame/30", "BM_ColliderFrame/1", 1.5},
      {"collider frame at depth 99 / at depth 1", "BM_ColliderFrame/99", "BM_ColliderFrame/1", 1.5},
      {"scene load / bare JSON parse (10,000 objects, paired)", "BM_SceneLoadVsParse", nullptr, 1.5},
      {"find by name / tree walk (1,000 objects)", "BM_FindByName", "BM_TreeWalk", 0.01},
      {"unchanged / committed store write", "BM_StoreUnchangedWrite", "BM_StoreCommittedWrite", 0.05},
      {"window frame / bare SDL loop (500 sprites, 50 labels)", "BM_Render500", nullptr, 1.2},
      {"window frame / bare SDL loop (2,000 sprites, 50 labels)", "BM_Render2000", nullptr, 1.2},
      {"window frame / bare loop, OpenGL on the offscreen driver (500 sprites)", "BM_Render500Hardware", nullptr, 1.2},
      {"one sprite moves: drawn in parts / drawn whole (500 sprites)", "BM_RenderOneMoves500", nullptr, 0.5},
      {"500 animated sprites, 50 labels / bare loop (dummy)", "BM_RenderAnimated500", nullptr, 1.2},
      {"500 animated sprites, 50 labels / bare loop (offscreen)", "BM_RenderAnimated500Offscreen", nullptr, 1.1},
  };
  std::printf("\nratios of medians (goal in brackets)\n");
  for (const Ratio& r : ratios) {
    double x = 0;
    if (!r.b) {
      auto it = rep.ratio.find(r.a);
      if (it == rep.ratio.end()) continue;
      x = it->second;
    } else {
      const double a = rep.ns(r.a), b = rep.ns(r.b);
      if (a <= 0 || b <= 0) continue;
      x = a / b;
    }
    bool ok = x <= r.goal;
    std::printf("  %-56s %8.4f  (<= %g) %s\n", r.what, x, r.goal, ok ? "met" : "MISSED");
  }
  benchmark::Shutdown();
  return 0;
}
