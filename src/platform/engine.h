#pragma once
// Internal to the engine (not installed): the world as the players, the tools
// and the tests drive it. A component sees `World` (world.h); whatever makes a
// world, runs its frames, plugs services in or reads the trace holds an
// `Engine`. Every World is made as an Engine, so the engine's own files reach
// the plumbing behind a component's World& with Engine::of.
#include <utility>

#include "world.h"

namespace taman {

class Engine final : public World {
 public:
  Engine(AppInfo app, Store& store, WorldOptions opt = {}) : World(std::move(app), store, opt) {}

  // The engine behind a World: sound, as no World is made but as an Engine.
  static Engine& of(World& w) { return static_cast<Engine&>(w); }
  static const Engine& of(const World& w) { return static_cast<const Engine&>(w); }

  // Services and threads
  using World::posted_count;
  using World::set_services;
  using World::set_wake;
  // Objects
  using World::create;
  using World::find_all;
  using World::hierarchy;
  using World::max_objects;
  using World::object_count;
  using World::resolve;
  using World::roots;
  // Scenes
  using World::check_file;
  using World::load_scene_now;
  using World::load_scene_text;
  using World::run_checks_on_load;
  using World::scene_serial;
  using World::scene_source;
  // Frames, the clock and stillness
  using World::clear_moved;
  using World::frame;
  using World::frame_count;
  using World::frame_time;
  using World::hooks_epoch;
  using World::moved;
  using World::next_change;
  using World::note_change;
  using World::order_version;
  using World::quit_requested;
  using World::set_frame_time;
  using World::skip_time;
  using World::time;
  using World::transform_version;
  // Tasks
  using World::start_task;
  using World::task_count;
  // Camera and screen
  using World::main_camera;
  using World::screen_height;
  using World::screen_width;
  using World::set_screen_size;
  // The engine's side of the services
  using World::audio;
  using World::font;
  using World::notice;
  using World::orientation;
  using World::physics;
  using World::reseed;
  using World::set_platform;
  using World::trace;
  using World::ui;
};

}  // namespace taman
