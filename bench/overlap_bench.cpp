// The overlap pass (Physics2D::step) with the uniform grid against the plain
// all-pairs loop, at 100, 1,000 and 10,000 colliders: half moving pictures
// (boxes), half places (boxes, circles, or both on one place). Every step of
// the grid world is checked report for report against an all-pairs twin.
//
// Step times are the thread's CPU time, so that other work on a busy machine
// does not count. Counters: ratio = grid step / all-pairs step, measured in the same
// iterations (goals: <= 1.0 at 100, <= 0.15 at 1,000, <= 0.03 at 10,000);
// BM_OverlapRescale's ratio = a step in which every picture also rescales /
// a move-only step, both with the grid (goal <= 1.4); BM_OverlapAt's ratio =
// a step of equal colliders centred far away / the same step at the origin
// (goal <= 1.2).
#include <benchmark/benchmark.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>
#include <stdexcept>

#include "app/register_all.h"
#include "bench_clock.h"
#include "platform/physics2d.h"
#include "platform/registry.h"
#include "platform/world.h"
#include "platform/engine.h"

namespace taman {
namespace {

std::vector<uint64_t>* g_sink = nullptr;

// Records each report as (kind, own serial, other serial).
class BenchRec : public Component {
 public:
  void trigger_enter(Object& o) override { note(1, o); }
  void trigger_stay(Object& o) override { note(2, o); }
  void trigger_exit(Object& o) override { note(3, o); }
  void note(uint64_t kind, Object& o) {
    if (g_sink) g_sink->push_back(kind << 60 | object().serial() << 30 | o.serial());
  }
  static void declare(Decl<BenchRec>&) {}
};


enum Mix { Boxes = 0, Circles = 1, Both = 2 };

struct Sim {
  Store store;
  std::unique_ptr<Engine> w;
  std::vector<Object*> pics;
  std::vector<uint64_t> log;
  std::mt19937 rng;
  float side = 1, origin = 0, unit = 1;
  int step_no = 0;

  Sim(int n, Mix mix, Physics2D::BroadPhase bp) : Sim(n, mix, bp, 0, 0) {}
  // `unit` > 0: every collider a box of that side, in a square centred on
  // (centre, centre); else pictures of side 1 and places as for `mix`, from (0, 0) up.
  Sim(int n, Mix mix, Physics2D::BroadPhase bp, float unit_side, float centre) : rng(1234) {
    static bool reg = [] {
      register_all();
      registry().add<BenchRec>("bench_rec");
      return true;
    }();
    (void)reg;
    AppInfo app;
    app.id = "bench";
    w = std::make_unique<Engine>(app, store);
    w->physics().set_broad_phase(bp);
    const bool equal = unit_side > 0;
    unit = equal ? unit_side : 1;
    side = std::sqrt(float(n)) * 1.4f * unit;  // about one place under each picture
    origin = equal ? centre - side / 2 : 0;
    std::uniform_real_distribution<float> at(0, side);
    // A place with both shapes counts as two colliders.
    const int places = mix == Both ? n / 4 : n / 2;
    for (int i = 0; i < places; ++i) {
      Object* o = w->create("place");
      o->set_position({origin + at(rng), origin + at(rng), 0});
      if (equal) {
        o->add<BoxCollider2D>()->size = {unit, unit, 0};
        continue;
      }
      if (mix != Circles) o->add<BoxCollider2D>()->size = {1.5f, 1.5f, 0};
      if (mix != Boxes) o->add<CircleCollider2D>()->radius = 0.9f;
    }
    for (int i = n / 2; i < n; ++i) {
      Object* o = w->create("pic");
      o->set_position({origin + at(rng), origin + at(rng), 0});
      o->add<BenchRec>();
      o->add<BoxCollider2D>()->size = {unit, unit, 0};
      pics.push_back(o);
    }
  }

  // Moves every picture a little (wrapping in the area); optionally rescales it.
  void move(bool rescale) {
    std::uniform_real_distribution<float> d(-0.2f * unit, 0.2f * unit);
    ++step_no;
    for (size_t i = 0; i < pics.size(); ++i) {
      Vec3 p = pics[i]->position();
      p.x = origin + std::fmod(p.x - origin + d(rng) + side, side);
      p.y = origin + std::fmod(p.y - origin + d(rng) + side, side);
      pics[i]->set_position(p);
      if (rescale) {
        float s = 1.0f + 0.25f * std::sin(float(step_no) * 0.2f + float(i));
        pics[i]->set_local_scale({s, s, 1});
      }
    }
  }

  // One timed overlap pass; its reports go to `log`.
  double step() {
    log.clear();
    g_sink = &log;
    double t0 = cpu_now();
    w->physics().step(*w);
    double s = cpu_now() - t0;
    g_sink = nullptr;
    return s;
  }
};

void check_equal(benchmark::State& st, const Sim& a, const Sim& b) {
  if (a.log != b.log) st.SkipWithError("the grid's reports differ from the all-pairs reference");
}

// One untimed step first: it finds the first contacts and sizes the buffers
// that every later step reuses.
void warm_up(std::initializer_list<Sim*> sims) {
  for (Sim* s : sims) {
    s->move(false);
    s->step();
  }
}

int iterations(int n) { return n <= 100 ? 3000 : n <= 1000 ? 300 : 24; }

// The grid against the all-pairs loop, stepped side by side on twin worlds.
void BM_Overlap(benchmark::State& st) {
  const int n = int(st.range(0));
  const Mix mix = Mix(st.range(1));
  Sim grid(n, mix, Physics2D::BroadPhase::Grid), ref(n, mix, Physics2D::BroadPhase::AllPairs);
  warm_up({&grid, &ref});
  double tg = 0, tr = 0;
  size_t reports = 0, tests = 0;
  for (auto _ : st) {
    grid.move(false);
    ref.move(false);
    double g = grid.step();
    tr += ref.step();
    tg += g;
    reports += grid.log.size();
    tests += grid.w->physics().last_tests();
    check_equal(st, grid, ref);
    st.SetIterationTime(g);
  }
  const double it = double(st.iterations());
  st.counters["grid_us"] = tg / it * 1e6;
  st.counters["allpairs_us"] = tr / it * 1e6;
  st.counters["ratio"] = tg / tr;
  st.counters["reports"] = double(reports) / it;
  st.counters["grid_tests"] = double(tests) / it;
  st.SetLabel(n <= 100 ? "goal <= 1.0" : n <= 1000 ? "goal <= 0.15" : "goal <= 0.03");
}

// A step in which every picture also rescales, against a move-only step.
void BM_OverlapRescale(benchmark::State& st) {
  const int n = int(st.range(0));
  const Mix mix = Mix(st.range(1));
  Sim moving(n, mix, Physics2D::BroadPhase::Grid), scaling(n, mix, Physics2D::BroadPhase::Grid),
      ref(n, mix, Physics2D::BroadPhase::AllPairs);
  warm_up({&moving, &scaling, &ref});
  double tm = 0, ts = 0;
  for (auto _ : st) {
    moving.move(false);
    scaling.move(true);
    ref.move(true);
    tm += moving.step();
    double s = scaling.step();
    ts += s;
    ref.step();
    check_equal(st, scaling, ref);
    st.SetIterationTime(s);
  }
  st.counters["move_us"] = tm / double(st.iterations()) * 1e6;
  st.counters["rescale_us"] = ts / double(st.iterations()) * 1e6;
  st.counters["ratio"] = ts / tm;
  st.SetLabel("goal <= 1.4");
}

// Equal boxes of side 0.5 (the cell is barely larger than one) centred far
// from the origin, against the same world at the origin stepped alternately;
// the far world is checked against an all-pairs twin. ratio = far step /
// step at the origin (goal <= 1.2 at every centre).
void BM_OverlapAt(benchmark::State& st) {
  const int n = int(st.range(0));
  const float centre = float(st.range(1));
  Sim home(n, Boxes, Physics2D::BroadPhase::Grid, 0.5f, 0), far(n, Boxes, Physics2D::BroadPhase::Grid, 0.5f, centre),
      ref(n, Boxes, Physics2D::BroadPhase::AllPairs, 0.5f, centre);
  warm_up({&home, &far, &ref});
  double th = 0, tf = 0;
  size_t tests = 0, turn = 0;
  for (auto _ : st) {
    home.move(false);
    far.move(false);
    ref.move(false);
    // The two alternate in going first, so each starts as often after the
    // all-pairs twin (caches cold) as after the other.
    const bool home_first = (turn++ & 1) == 0;
    if (home_first) th += home.step();
    double f = far.step();
    if (!home_first) th += home.step();
    tf += f;
    tests += far.w->physics().last_tests();
    ref.step();
    check_equal(st, far, ref);
    st.SetIterationTime(f);
  }
  const double it = double(st.iterations());
  st.counters["origin_us"] = th / it * 1e6;
  st.counters["far_us"] = tf / it * 1e6;
  st.counters["ratio"] = tf / th;
  st.counters["grid_tests"] = double(tests) / it;
  st.SetLabel("goal <= 1.2");
}

// One entry per size and kind of place; the iteration count bounds the
// untimed all-pairs twin at 10,000 colliders.
const bool registered = [] {
  const char* kinds[] = {"boxes", "circles", "both"};
  for (int n : {100, 1000, 10000})
    for (int mix : {Boxes, Circles, Both}) {
      std::string tail = "/" + std::to_string(n) + "/" + kinds[mix];
      for (auto [name, fn] : {std::pair{"BM_Overlap", &BM_Overlap}, std::pair{"BM_OverlapRescale", &BM_OverlapRescale}})
        benchmark::RegisterBenchmark((name + tail).c_str(), fn)
            ->Args({n, mix})
            ->Iterations(iterations(n))
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
  for (int n : {1000, 10000})
    for (int centre : {0, 300, 100000})
      benchmark::RegisterBenchmark(("BM_OverlapAt/" + std::to_string(n) + "/" + std::to_string(centre)).c_str(),
                                   BM_OverlapAt)
          ->Args({n, centre})
          ->Iterations(iterations(n))
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
}  // namespace taman
