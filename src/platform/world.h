#pragma once
// The engine: the scene objects of the loaded scene and the persistent ones,
// the frame loop with its fixed order, timed tasks, scene loading by name,
// find by name, copying and destroying, the main camera, input and services.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app.h"
#include "budgets.h"
#include "component.h"
#include "input.h"
#include "object.h"
#include "services.h"
#include "store.h"
#include "trace.h"

namespace taman {

class Camera;
class Font;
class Physics2D;
class Physics3D;
class UiSystem;
struct Ray;

// The screen a world starts with, until the player tells it the real one.
inline constexpr int kDefaultScreenWidth = 1280, kDefaultScreenHeight = 720;

// The main camera as a frame sees it: orthographic, `size` half the visible height.
struct CameraView {
  Vec3 position{0, 0, -10};
  float size = 5;
  int width = kDefaultScreenWidth, height = kDefaultScreenHeight;  // screen pixels
  float aspect() const { return height > 0 ? float(width) / float(height) : 1.0f; }
  // Screen points are pixels with the origin at the bottom left; a screen z is
  // the depth in front of the camera.
  Vec3 world_to_screen(Vec3 w) const;
  Vec3 screen_to_world(Vec3 s) const;
};

struct WorldOptions {
  Platform platform = Platform::Android;
  uint64_t seed = 0;
  int width = kDefaultScreenWidth, height = kDefaultScreenHeight;
  // The most objects a world holds at once (World::max_objects); tests set a lower ceiling.
  size_t max_objects = 1'000'000;
  size_t max_made_per_frame = kMaxCopiesPerFrame;  // objects copied or created in one frame (budgets.h)
};

// A component's world: objects, scenes, the clock, input, the camera and the
// services, the members the kit's components call. The players' plumbing
// (making a world, frames, plugging services in, loading from text, the
// trace, stillness, the versions the engine's caches look at) is private
// here and public on `Engine` (engine.h, internal, not installed): every
// world is made as an Engine, by a player, a tool or a test.
class World {
 public:
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const Services& services() const { return services_; }
  // Work from any thread: `fn` runs on the main thread in step 7 of a later
  // frame, in posting order. Safe to call from any thread while the world lives.
  void post(std::function<void()> fn);

  // --- objects ---
  // Copies `src` with its children and components under `parent` (the source's
  // parent when null and `same_parent`), at the same local position and scale;
  // null when the copy would pass the ceiling (Engine::max_objects) or this
  // frame's budget of objects made (the one line then names `by`, the
  // component copying).
  Object* instantiate(const Object& src, Object* parent, bool same_parent = true, const Component* by = nullptr);
  // Destroys the object and its children at the end of the frame.
  void destroy(Object* o);
  // Keeps the object (a root; a child is first moved to the root) across scene loads.
  void persist(Object* o);
  // The first-created active object of that name, among the loaded scene and
  // the persistent objects; null if none.
  Object* find(std::string_view name) const;

  // --- scenes ---
  // Requests a load by name at the start of the next frame; the last request wins.
  // A name that names no scene of the app is refused with a log line.
  void load_scene(const std::string& name);
  const std::string& scene_name() const { return scene_name_; }
  const AppInfo& app() const { return app_; }

  // --- clock and input ---
  // Reading the clock during a frame marks the frame as one whose work
  // depends on time, so the world is not still after it (Engine::next_change).
  float delta_time() const { return clock_read_ = true, delta_; }
  Input& input() { return input_; }

  // Calls the handler of that name on every component of the object that has one.
  void send_message(Object& o, std::string_view name, const Arg& arg);

  // --- camera ---
  CameraView camera_view();
  // The view of any camera of the scene, on the same screen.
  CameraView camera_view(const Camera& c);
  // The ray from a camera through a screen point (x and y; depth 0): from the
  // camera's plane straight ahead (+z), as the camera is orthographic.
  Ray screen_ray(const Camera& c, Vec3 screen);
  Vec3 world_to_screen(Vec3 w) { return camera_view().world_to_screen(w); }
  Vec3 screen_to_world(Vec3 s) { return camera_view().screen_to_world(s); }

  // --- services ---
  Store& store() { return store_; }
  void log(const std::string& line);
  void record(std::string kind, std::string text);  // a trace line
  // Opens an http, https or mailto address; refuses anything else with a log line.
  bool open_link(const std::string& url);
  void quit();
  void set_orientation(Orientation o);
  // A uniform integer in [lo, hi) from the engine's one shared generator.
  int random_int(int lo, int hi);
  Platform platform() const { return opt_.platform; }
  Physics3D& physics3d() { return *physics3d_; }

 private:
  // --- the players' plumbing, public on Engine (engine.h) ---
  friend class Engine;
  World(AppInfo app, Store& store, WorldOptions opt = {});
  ~World();

  // A backend plugs its services in here, all at once; set an empty bundle
  // before the services go away.
  void set_services(const Services& s) { services_ = s; }
  size_t posted_count() const;
  // Called on the posting thread after every post, so that a player asleep
  // between frames wakes up; set it while no other thread posts.
  void set_wake(std::function<void()> fn);

  // The most objects a world holds at once. A create or a copy that would go
  // beyond is refused (null, and one log line for a run of refusals), so that
  // runaway copying cannot take the machine down.
  size_t max_objects() const { return opt_.max_objects; }
  // Creates an active root object (or a child of `parent`) with no components;
  // null at the ceiling.
  Object* create(std::string name, Object* parent = nullptr);
  // Every live object of that name, in creation order, active or not.
  std::vector<Object*> find_all(std::string_view name) const;
  Object* resolve(uint32_t index, uint32_t gen) const;
  const std::vector<Object*>& roots() const { return roots_; }
  // Live objects in hierarchy order: persistent roots first, then the scene's.
  const std::vector<Object*>& hierarchy();
  size_t object_count() const { return live_count_; }

  uint64_t scene_serial() const { return scene_serial_; }
  // Loads a scene now, from a file or from text; false (and log lines) on errors.
  // Asked for by name inside a hook, the load waits for the next frame's step 1.
  bool load_scene_now(const std::string& name);
  bool load_scene_text(const std::string& name, const std::string& text, const std::string& file = "<text>");
  // Where scene text comes from; by default the app folder's files. Tests
  // serve scenes from memory.
  std::function<bool(const std::string& name, std::string& text, std::string& file)> scene_source;
  // Whether a load also runs the components' content checks (check()).
  bool run_checks_on_load = true;
  // Checks a file a scene names (a picture, a sound, a video) while loading:
  // true when it is fine, else false with the problem. `taman check` sets it;
  // unset, the players take a missing file as they meet it (docs/player.md).
  std::function<bool(TextKind kind, const std::string& name, std::string& problem)> check_file;

  // --- frame ---
  void frame();  // one frame, in the documented order
  double time() const { return clock_read_ = true, time_; }
  void set_frame_time(float dt) { fixed_dt_ = dt; }
  float frame_time() const { return fixed_dt_; }
  uint64_t frame_count() const { return clock_read_ = true, frame_; }
  bool quit_requested() const { return quit_; }

  // --- stillness, between frames ---
  // When the world can next change by itself, in game time, as the last
  // frame left it: that frame's time() when it changed anything or may
  // change something the next time (docs/frame-order.md, "Still frames");
  // else the due time of the earliest timed task or ad event; infinity
  // when only input or posted work can change anything.
  double next_change() const;
  // Moves the clock on by `seconds` between frames, without a frame: for a
  // player that slept while the world was still. Hooks do not run and
  // delta_time() stays the frame's.
  void skip_time(double seconds);
  // A hook changed something no version, picture or clock read shows (an
  // animator's trigger): the next frame must run.
  void note_change() { changed_ = true; }
  // Bumped whenever an existing object gains a hook or another component
  // that takes overlap reports (a component added), so that copies of
  // Object::hooks() and of which component takes the reports look again.
  uint32_t hooks_epoch() const { return hooks_epoch_; }
  // Bumped by every change of the hierarchy, of an object's activation or of
  // a component's enabling.
  uint64_t order_version() const { return order_version_; }
  // Whether the object in a slot (Object::index) moved, turned, rescaled or
  // changed parent since the last clear_moved(): the overlap step looks at
  // these objects only, and clears the marks.
  bool moved(uint32_t slot) const { return slot < moved_.size() && moved_[slot]; }
  void clear_moved() {
    for (uint32_t s : moved_list_) moved_[s] = 0;
    moved_list_.clear();
  }
  // Bumped by every change of an object's local position, scale, rotation or parent.
  uint64_t transform_version() const { return transform_version_; }

  // --- tasks ---
  void start_task(Component& owner, float seconds, std::function<void()> then);
  size_t task_count() const { return tasks_.size(); }

  // --- camera and screen ---
  Camera* main_camera();
  void set_screen_size(int w, int h);
  int screen_width() const { return opt_.width; }
  int screen_height() const { return opt_.height; }

  // --- the engine's side of the services ---
  Trace& trace() { return trace_; }
  // A line for the person at the screen, logged too (the window shows it).
  void notice(const std::string& line);
  Orientation orientation() const { return orientation_; }
  // Starts the shared generator afresh from `seed` (a play script's `seed` line).
  void reseed(uint64_t seed) { rng_.seed(seed); }
  void set_platform(Platform p) { opt_.platform = p; }
  AudioOut* audio() const { return services_.audio; }
  Physics2D& physics() { return *physics_; }
  UiSystem& ui() { return *ui_; }
  // The app's font (Font::open_app), read at first use; when it cannot be read,
  // one log line and the system font, or a fallback with fixed metrics.
  const Font& font();

  // --- the engine's own ---
  friend class Object;
  friend class Component;
  friend struct SceneStaging;  // world_internal.h: scene loading stages objects
  // Component lifecycle plumbing, for Object and the engine's own files.
  void on_structure_changed() {
    order_dirty_ = updaters_dirty_ = true;
    ++order_version_;
  }
  void propagate_active(Object* o);
  void component_enabled_changed(Component& c);
  void attach(Component& c, Object& o, const TypeInfo& t);
  Object* create_staged(std::string name);
  void discard_staged(const std::vector<Object*>& roots);
  void commit_staged(const std::vector<Object*>& roots);
  void index_name(Object* o, const std::string& old_name);
  // Recomputes "to be destroyed" for a subtree after a destroy or a move:
  // an object goes with the end-of-frame destruction exactly when it or a
  // parent was marked.
  void refresh_destroying(Object* o);
  void apply_pending_load();
  void run_pointer();
  template <class Fn>
  void each_component(Object* o, uint32_t hook, Fn&& fn);
  void deactivate_tree(Object* o);
  template <class Fn>
  void each_child_snapshot(Object* o, Fn&& fn);
  void collect_subtree(Object* o, std::vector<Object*>& out);
  void run_starts();
  void run_updates();
  void run_tasks();
  void run_posted();
  void destroy_marked();
  void destroy_now(Object* o);
  void unload_scene();
  void rebuild_order();
  Object* alloc(std::string name);
  bool room_for(size_t more, std::string_view what, std::string_view name, const Component* by = nullptr);
  void flush_repeated_logs();
  void emit_log(const std::string& line);
  void free_object(Object* o);
  Object* copy_tree(const Object& src, Object* parent, CopyCtx& cc, std::vector<std::pair<Component*, const Component*>>& pairs);

  AppInfo app_;
  Store& store_;
  WorldOptions opt_;
  Services services_;
  // Work posted from other threads; the only state of the world that is not
  // the main thread's alone.
  mutable std::mutex posted_mu_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> running_;  // the batch step 7 is running
  Trace trace_;
  Input input_;
  std::mt19937_64 rng_;
  Orientation orientation_ = Orientation::Landscape;
  std::unique_ptr<Physics2D> physics_;
  std::unique_ptr<Physics3D> physics3d_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<Font> font_;

  struct Slot {
    std::unique_ptr<Object> obj;
    uint32_t gen = 1;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_slots_;
  size_t live_count_ = 0;
  bool at_ceiling_ = false;  // the last create or copy was refused
  size_t made_this_frame_ = 0;     // objects copied or created since the frame began
  bool over_frame_budget_ = false;  // ... and one was refused for it, with its line
  // Log lines of this frame, each with how often it came again (told once, at the frame's end).
  std::unordered_map<std::string, size_t> log_repeats_;
  std::vector<std::string> log_order_;
  uint64_t log_frame_ = 0;
  uint64_t next_serial_ = 1;
  std::vector<Object*> roots_;  // persistent roots first, then the scene's
  // Name -> live objects in creation order; looked up by string_view without a copy.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::vector<Object*>, NameHash, std::equal_to<>> by_name_;

  bool order_dirty_ = true;
  bool updaters_dirty_ = true;
  uint64_t order_version_ = 0;
  std::vector<Object*> order_;
  std::vector<Object*> child_stack_;  // snapshots of children during activation walks
  std::vector<Object*> xform_stack_;  // the walk that marks moved subtrees
  uint64_t transform_version_ = 0;
  std::vector<uint8_t> moved_;  // by slot
  std::vector<uint32_t> moved_list_;
  std::vector<Component*> updaters_;
  std::vector<std::pair<ObjRef, Component*>> pending_start_;
  std::vector<ObjRef> marked_;
  ObjRef pressed_, hover_;

  struct Task {
    double due;
    Component* owner;
    ObjRef obj;
    uint32_t epoch;
    std::function<void()> fn;
  };
  std::vector<Task> tasks_;

  std::string scene_name_;
  std::string pending_scene_;
  bool has_pending_ = false;
  uint64_t scene_serial_ = 0;
  ObjRef camera_obj_;
  Camera* camera_cache_ = nullptr;
  uint64_t camera_cache_version_ = ~0ull;

  // Stillness: what a frame changed, looked at as it ends.
  mutable bool clock_read_ = false;
  bool changed_ = false;
  bool still_ = false;  // the last frame changed nothing (next_change)
  Vec3 last_pointer_{};
  std::function<void()> wake_;  // under posted_mu_
  bool frame_changed(uint64_t order, uint64_t xform, uint32_t hooks, uint64_t scene, size_t trace, size_t commits,
                     bool input) const;

  double time_ = 0;
  float delta_ = 0;
  float fixed_dt_ = 1.0f / 60.0f;
  uint64_t frame_ = 0;
  bool quit_ = false;
  bool in_frame_ = false;
  uint32_t hooks_epoch_ = 0;
  bool applying_load_ = false;  // step 1 of a frame is loading a scene
  bool covered_ = false;        // a full-screen ad covers the screen this frame
};

}  // namespace taman
