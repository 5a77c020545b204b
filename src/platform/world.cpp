#include "world.h"

#include <algorithm>
#include <cmath>

#include "ads.h"
#include "camera.h"
#include "font.h"
#include "format.h"
#include "link.h"
#include "escape.h"
#include "object_keys.h"
#include "physics2d.h"
#include "physics3d.h"
#include "ui.h"

namespace taman {

// --- construction ---------------------------------------------------------

World::World(AppInfo app, Store& store, WorldOptions opt)
    : app_(std::move(app)), store_(store), opt_(opt), rng_(opt.seed),
      physics_(std::make_unique<Physics2D>()),
      physics3d_(std::make_unique<Physics3D>()), ui_(std::make_unique<UiSystem>()) {
  store_.log = [this](const std::string& l) { log(l); };
  store_.notice = [this](const std::string& l) { notice(l); };
  store_.on_commit = [this](const std::string& key, StoreType t) {
    record("store", "wrote " + quoted_value(key) + " (" + store_type_name(t) + ")");
  };
}

World::~World() {
  // Free everything without hooks: the app is gone.
  for (auto& s : slots_) s.obj.reset();
  store_.log = nullptr;
  store_.notice = nullptr;
  store_.on_commit = nullptr;
}

Object* World::resolve(uint32_t index, uint32_t gen) const {
  if (index >= slots_.size()) return nullptr;
  const Slot& s = slots_[index];
  // A slot's generation goes up when its object is freed: a handle (5, 1) gives null once slot 5
  // has moved on to generation 2, even if a new object lives there.
  return s.gen == gen ? s.obj.get() : nullptr;
}

Object* World::alloc(std::string name) {
  uint32_t idx;
  if (!free_slots_.empty()) {
    idx = free_slots_.back();
    free_slots_.pop_back();
  } else {
    idx = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[idx];
  s.obj = std::make_unique<Object>(*this, idx, s.gen);
  s.obj->name_ = std::move(name);
  // Serials grow with each allocation, also when a slot is reused, so they tell the age of objects
  // where slot indices cannot.
  s.obj->serial_ = next_serial_++;
  return s.obj.get();
}

void World::free_object(Object* o) {
  if (o->live_) {
    auto it = by_name_.find(o->name_);
    if (it != by_name_.end()) {
      std::erase(it->second, o);
      if (it->second.empty()) by_name_.erase(it);
    }
    --live_count_;
  }
  uint32_t idx = o->index_;
  Slot& s = slots_[idx];
  ++s.gen;
  if (s.gen == 0) s.gen = 1;  // 0 never names a live object
  s.obj.reset();
  free_slots_.push_back(idx);
}

void World::index_name(Object* o, const std::string& old_name) {
  if (!o->live_) return;
  if (auto it = by_name_.find(old_name); it != by_name_.end()) {
    std::erase(it->second, o);
    if (it->second.empty()) by_name_.erase(it);
  }
  auto& v = by_name_[o->name_];
  // Keeps objects of one name in creation order, whatever the order of renaming: with serials 3
  // and 9 present, 5 goes between them. find() thus returns the oldest match that is active and
  // not marked.
  auto pos = std::upper_bound(v.begin(), v.end(), o, [](Object* a, Object* b) { return a->serial_ < b->serial_; });
  v.insert(pos, o);
}

bool World::room_for(size_t more, std::string_view what, std::string_view name, const Component* by) {
  const std::string who = by ? "component " + by->type().name + " of " + quoted_value(by->object().path())
                             : std::string(what) + " " + quoted_value(name);
  if (made_this_frame_ + more > opt_.max_made_per_frame) {
    // A storm of copies stops for the frame with one line; the next frame has its budget again.
    if (!over_frame_budget_)
      log(who + (by ? " stopped copying" : " refused") + " for this frame: " + with_commas(made_this_frame_) +
          " objects were made in this frame, at most " + with_commas(opt_.max_made_per_frame) + " a frame");
    over_frame_budget_ = true;
    return false;
  }
  if (live_count_ + more <= opt_.max_objects) {
    at_ceiling_ = false;
    made_this_frame_ += more;
    return true;
  }
  // One line for a run of refusals: a storm of copies is not a storm of lines.
  if (!at_ceiling_)
    log((by ? who + ": a copy of " + quoted_value(name) : who) + " refused: the world holds " +
        std::to_string(live_count_) + " objects and takes at most " + std::to_string(opt_.max_objects));
  at_ceiling_ = true;
  return false;
}

Object* World::create(std::string name, Object* parent) {
  if (!room_for(1, "creating", name)) return nullptr;
  Object* o = alloc(std::move(name));
  o->live_ = true;
  ++live_count_;
  index_name(o, "\x01");
  o->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(o);
  on_structure_changed();
  // Comes last, when the object is counted, indexed and linked, because this runs on_create and
  // on_enable hooks.
  propagate_active(o);
  return o;
}

// Allocates without making live: until commit_staged the object is not found by name, not counted
// towards the limit and not among the roots.
Object* World::create_staged(std::string name) { return alloc(std::move(name)); }

void World::collect_subtree(Object* o, std::vector<Object*>& out) {
  out.push_back(o);
  for (Object* c : o->children_) collect_subtree(c, out);
}

void World::discard_staged(const std::vector<Object*>& roots) {
  for (Object* r : roots) {
    std::vector<Object*> all;
    collect_subtree(r, all);
    for (auto it = all.rbegin(); it != all.rend(); ++it) free_object(*it);
  }
}

void World::commit_staged(const std::vector<Object*>& roots) {
  std::vector<Object*> all;
  for (Object* r : roots) collect_subtree(r, all);
  by_name_.reserve(by_name_.size() + all.size());  // one rehash at most
  for (Object* o : all) {
    o->live_ = true;
    ++live_count_;
    index_name(o, "\x01");
  }
  roots_.insert(roots_.end(), roots.begin(), roots.end());
  on_structure_changed();
  // Activation waits until the whole batch is live and indexed, so a hook of the first root can
  // already find objects of the last.
  for (Object* r : roots)
    if (r->live_) propagate_active(r);
}

void World::attach(Component& c, Object& o, const TypeInfo& t) {
  c.obj_ = &o;
  c.type_ = &t;
  // The epoch also moves for another component that takes overlap reports:
  // the overlap step keeps which component of an object takes them.
  if ((o.hooks_ | t.hooks) != o.hooks_ || (t.hooks & (H_TENTER | H_TSTAY | H_TEXIT))) {
    o.hooks_ |= t.hooks;
    ++hooks_epoch_;
  }
  // Staged or inactive objects get on_create and on_enable later, from propagate_active.
  if (!o.live_) return;
  on_structure_changed();
  if (o.active_h_) {
    c.created_ = true;
    if (t.hooks & H_CREATE) c.on_create();
    component_enabled_changed(c);
  }
}

// --- activation -----------------------------------------------------------

// Visits the children as they were when the visit began (hooks may re-parent
// them meanwhile). The snapshot lives on one shared stack, not a fresh vector.
template <class Fn>
void World::each_child_snapshot(Object* o, Fn&& fn) {
  if (o->children_.empty()) return;
  const size_t base = child_stack_.size();
  child_stack_.insert(child_stack_.end(), o->children_.begin(), o->children_.end());
  const size_t end = child_stack_.size();
  // Goes by index because fn may recurse into this function and make the stack reallocate. Nested
  // calls cut it back to their own base, so this range stays intact.
  for (size_t i = base; i < end; ++i) fn(child_stack_[i]);
  child_stack_.resize(base);
}

void World::component_enabled_changed(Component& c) {
  Object& o = *c.obj_;
  bool should = c.enabled_ && o.active_h_ && o.live_;
  if (should == c.enabled_h_) return;
  c.enabled_h_ = should;
  ++order_version_;  // the main camera may have changed
  if (should) {
    // A component that has started is not queued again when re-enabled, and one still waiting is
    // not queued twice.
    if (!c.started_ && !c.start_queued_) {
      c.start_queued_ = true;
      pending_start_.push_back({o.ref(), &c});
    }
    if (c.type_->hooks & H_ENABLE) c.on_enable();
  } else {
    if (c.type_->hooks & H_DISABLE) c.on_disable();
  }
}

void World::propagate_active(Object* o) {
  if (!o->live_) return;
  bool should = o->active_self_ && (!o->parent_ || o->parent_->active_h_);
  if (should != o->active_h_) {
    o->active_h_ = should;
    ++order_version_;
    ObjRef self = o->ref();
    if (should) {
      o->created_ = true;
      // Created is per component: one added while its object was inactive
      // gets it at its first activation too.
      for (size_t i = 0; i < o->comps_.size() && self.get() && o->active_h_; ++i) {
        // A hook may add components, switch the object off or free it, so the loop goes by index
        // and tests for that each round.
        Component& c = *o->comps_[i];
        if (!c.created_) {
          c.created_ = true;
          if (c.type_->hooks & H_CREATE) c.on_create();
        }
        if (o->active_h_) component_enabled_changed(c);
      }
    } else {
      for (size_t i = 0; i < o->comps_.size() && !o->active_h_; ++i) {
        Component& c = *o->comps_[i];
        ++c.epoch_;  // ends the component's timed tasks
        component_enabled_changed(c);
      }
    }
  }
  // Children are visited even when this object did not change. One moved elsewhere by a hook is
  // skipped, since its new parent now decides its state.
  each_child_snapshot(o, [this, o](Object* k) {
    if (k->parent_ == o) propagate_active(k);
  });
}

// --- copying ----------------------------------------------------------------

Object* World::copy_tree(const Object& src, Object* parent, CopyCtx& cc,
                         std::vector<std::pair<Component*, const Component*>>& pairs) {
  Object* o = alloc(src.name_);  // the name is indexed when the copy goes live
  for (const ObjectKey& k : object_keys())
    if (k.copy) k.copy(*o, src);
  o->hooks_ = src.hooks_;
  o->parent_ = parent;
  if (parent) parent->children_.push_back(o);
  // The field copies in instantiate run after the whole tree is built, so the map they get also
  // covers objects copied later than the one being filled in.
  cc.map[&src] = o;
  for (const auto& sc : src.comps_) {
    auto c = sc->type_->make();
    c->obj_ = o;
    c->type_ = sc->type_;
    c->enabled_ = sc->enabled_;
    pairs.push_back({c.get(), sc.get()});
    o->comps_.push_back(std::move(c));
  }
  for (const Object* k : src.children_) copy_tree(*k, o, cc, pairs);
  return o;
}

Object* World::instantiate(const Object& src, Object* parent, bool same_parent, const Component* by) {
  size_t n = 0;
  for (std::vector<const Object*> todo{&src}; !todo.empty();) {
    const Object* o = todo.back();
    todo.pop_back();
    ++n;
    todo.insert(todo.end(), o->children_.begin(), o->children_.end());
  }
  if (!room_for(n, "a copy of", src.name_, by)) return nullptr;
  if (!parent && same_parent) parent = src.parent_;
  CopyCtx cc;
  std::vector<std::pair<Component*, const Component*>> pairs;
  Object* root = copy_tree(src, nullptr, cc, pairs);
  for (auto& [dst, s] : pairs)
    for (const FieldInfo& f : s->type_->fields)
      if (f.editor) f.copy(*dst, *s, cc);
  std::vector<Object*> all;
  collect_subtree(root, all);
  for (Object* o : all) {
    o->live_ = true;
    ++live_count_;
    index_name(o, "\x01");
  }
  root->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(root);
  on_structure_changed();
  propagate_active(root);
  return root;
}

// --- destroying -------------------------------------------------------------

void World::destroy(Object* o) {
  if (!o || o->marked_self_ || !o->live_) return;
  o->marked_self_ = true;
  // From now on find() passes over the object and its subtree, though they exist until
  // destroy_marked runs.
  refresh_destroying(o);
  marked_.push_back(o->ref());
}

void World::refresh_destroying(Object* o) {
  bool d = o->marked_self_ || (o->parent_ && o->parent_->destroying_);
  if (d == o->destroying_ && !o->marked_self_) return;  // the subtree already agrees
  o->destroying_ = d;
  for (Object* k : o->children_) refresh_destroying(k);
}

void World::deactivate_tree(Object* o) {
  if (o->active_h_) {
    o->active_h_ = false;
    ++order_version_;
    for (size_t i = 0; i < o->comps_.size(); ++i) {
      Component& c = *o->comps_[i];
      ++c.epoch_;
      component_enabled_changed(c);
    }
  }
  each_child_snapshot(o, [this, o](Object* k) {
    if (k->parent_ == o) deactivate_tree(k);
  });
}

void World::destroy_now(Object* o) {
  ObjRef ref = o->ref();
  o->destroying_ = true;
  deactivate_tree(o);
  if (!ref.get()) return;
  std::vector<Object*> all;
  collect_subtree(o, all);
  // on_destroy hooks can free objects of this list, hence handles that are resolved one by one.
  std::vector<ObjRef> refs;
  for (Object* x : all) refs.push_back(x->ref());
  for (size_t i = 0; i < refs.size(); ++i) {
    Object* x = refs[i].get();
    if (!x) continue;
    // on_destroy is the counterpart of on_create: a component that was never activated gets
    // neither.
    for (size_t k = 0; k < x->comps_.size(); ++k)
      if (x->comps_[k]->created_ && (x->comps_[k]->type_->hooks & H_DESTROY)) x->comps_[k]->on_destroy();
  }
  if (!(o = ref.get())) return;
  auto& from = o->parent_ ? o->parent_->children_ : roots_;
  std::erase(from, o);
  o->parent_ = nullptr;
  // Collected anew because hooks may have re-parented objects: one moved out of the subtree
  // survives.
  all.clear();
  collect_subtree(o, all);
  for (auto it = all.rbegin(); it != all.rend(); ++it) free_object(*it);
  on_structure_changed();
}

void World::destroy_marked() {
  // Hooks may mark further objects, which the next round takes. The limit stops a chain that keeps
  // making more; what remains waits for the next frame.
  for (int round = 0; round < 64 && !marked_.empty(); ++round) {
    std::vector<ObjRef> now;
    now.swap(marked_);
    for (const ObjRef& r : now)
      if (Object* o = r.get()) destroy_now(o);
  }
}

void World::persist(Object* o) {
  if (!o || !o->live_ || o->persistent_) return;
  if (o->parent_) o->set_parent(nullptr, true);
  std::erase(roots_, o);
  o->persistent_ = true;
  // Persistent roots stand together at the front, in the order they became so: with P, Q, a, b,
  // persisting b gives P, Q, b, a.
  auto it = roots_.begin();
  while (it != roots_.end() && (*it)->persistent_) ++it;
  roots_.insert(it, o);
  on_structure_changed();
}

// --- finding ----------------------------------------------------------------

Object* World::find(std::string_view name) const {
  auto it = by_name_.find(name);
  if (it == by_name_.end()) return nullptr;
  for (Object* o : it->second)
    if (o->active_h_ && !o->destroying_) return o;
  return nullptr;
}

std::vector<Object*> World::find_all(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? std::vector<Object*>{} : it->second;
}

void World::rebuild_order() {
  order_.clear();
  // Pushed in reverse so that the first is popped first. Roots A and D, with B and C as children
  // of A, come out as A, B, C, D.
  std::vector<Object*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    o->order_index_ = uint32_t(order_.size());
    order_.push_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  order_dirty_ = false;
}

const std::vector<Object*>& World::hierarchy() {
  if (order_dirty_) rebuild_order();
  return order_;
}

// --- scenes -----------------------------------------------------------------

void World::load_scene(const std::string& name) {
  if (app_.scenes.find(name) == app_.scenes.end()) {
    log("scene " + quoted_value(name) + " is not a scene of this app; staying in \"" + scene_name_ + "\"");
    return;
  }
  pending_scene_ = name;
  has_pending_ = true;
}

void World::unload_scene() {
  std::vector<ObjRef> doomed;
  for (Object* r : roots_)
    if (!r->persistent_) doomed.push_back(r->ref());
  for (const ObjRef& r : doomed)
    if (Object* o = r.get()) destroy_now(o);
}

void World::apply_pending_load() {
  if (!has_pending_) return;
  // Cleared before loading, so a load_scene call made by a hook meanwhile stays pending for the
  // next frame.
  has_pending_ = false;
  applying_load_ = true;
  load_scene_now(pending_scene_);
  applying_load_ = false;
}

// --- frame ------------------------------------------------------------------

void World::run_starts() {
  std::vector<std::pair<ObjRef, Component*>> now;
  now.swap(pending_start_);
  if (!now.empty()) changed_ = true;
  for (auto& [ref, c] : now) {
    if (!ref.get()) continue;
    c->start_queued_ = false;
    if (c->started_ || !c->enabled_h_) continue;
    c->started_ = true;
    if (c->type_->hooks & H_START) c->start();
  }
}

void World::run_updates() {
  if (updaters_dirty_) {
    const auto& order = hierarchy();
    updaters_.clear();
    for (Object* o : order)
      for (const auto& c : o->comps_)
        if (c->type_->hooks & H_UPDATE) updaters_.push_back(c.get());
    updaters_dirty_ = false;
  }
  // The list is the hierarchy as it stood when the pass began; each component
  // is checked when its turn comes. Nothing is freed during the pass.
  const size_t n = updaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updaters_[i];
    // A component enabled after step 2 has not started yet, so its first update waits for the next
    // frame.
    if (c->enabled_h_ && c->started_) c->update();
  }
}

void World::frame() {
  in_frame_ = true;
  flush_repeated_logs();  // those of the time between frames
  ++frame_;
  made_this_frame_ = 0;
  over_frame_budget_ = false;
  delta_ = fixed_dt_;
  time_ += double(fixed_dt_);
  // What the frame starts from, to tell afterwards whether it changed anything.
  clock_read_ = changed_ = false;
  const uint64_t order0 = order_version_, xform0 = transform_version_, scene0 = scene_serial_;
  const uint32_t hooks0 = hooks_epoch_;
  const size_t trace0 = trace_.entries().size();
  const bool input = input_.pointer_down || input_.prev_pointer_down || input_.back_down || input_.prev_back_down ||
                     !input_.touches.empty() || !input_.typed.empty() || input_.backspaces || input_.submit ||
                     input_.toggle_debug || input_.wheel.x != 0 || input_.wheel.y != 0 ||
                     !(input_.pointer == last_pointer_);
  last_pointer_ = input_.pointer;
  // While a full-screen ad covers the screen the scene takes no input.
  covered_ = services_.ads && services_.ads->covers_screen();
  if (covered_) input_.drop_keys();
  apply_pending_load();      // 1
  run_starts();              // 2
  physics_->step(*this);     // 3
  run_pointer();             // 4
  physics_->hooks_ran();     // the pick's grid serves step 4 only
  run_updates();             // 5
  run_tasks();               // 6
  run_posted();              // 7
  if (services_.renderer) services_.renderer->draw(*this);  // 8
  destroy_marked();          // 9
  const size_t commits = store_.commit();  // 10
  flush_repeated_logs();  // a line said again this frame, with its count
  still_ = !frame_changed(order0, xform0, hooks0, scene0, trace0, commits, input);
  input_.end_frame();
  in_frame_ = false;
}

// --- stillness ------------------------------------------------------------------

// Whether the frame that just ran may differ from the next one with no new
// input: it changed the hierarchy, a transform, the scene, the store or the
// picture, logged, ran starts, tasks or posted work, read the clock, took
// input, or left work for the next frame.
bool World::frame_changed(uint64_t order, uint64_t xform, uint32_t hooks, uint64_t scene, size_t trace,
                          size_t commits, bool input) const {
  if (changed_ || clock_read_ || input || commits || covered_ || has_pending_ || !pending_start_.empty()) return true;
  if (order != order_version_ || xform != transform_version_ || hooks != hooks_epoch_ || scene != scene_serial_ ||
      trace != trace_.entries().size())
    return true;
  if (services_.renderer && !services_.renderer->still()) return true;
  return posted_count() != 0;
}

double World::next_change() const {
  if (!still_) return time_;
  double next = INFINITY;
  for (const Task& t : tasks_)
    if (t.obj.get() && t.owner->epoch_ == t.epoch) next = std::min(next, t.due);
  if (services_.ads) next = std::min(next, services_.ads->next_due());
  // A batch the store could not write yet is retried about once a second.
  if (store_.backend() && store_.backend()->pending()) next = std::min(next, time_ + 1.0);
  if (posted_count() != 0) next = time_;
  return next;
}

void World::skip_time(double seconds) {
  if (in_frame_ || !(seconds > 0) || !std::isfinite(seconds)) return;
  time_ += seconds;
}

// --- work from other threads -------------------------------------------------

void World::post(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard lock(posted_mu_);
  posted_.push_back(std::move(fn));
  if (wake_) wake_();
}

void World::set_wake(std::function<void()> fn) {
  std::lock_guard lock(posted_mu_);
  wake_ = std::move(fn);
}

size_t World::posted_count() const {
  std::lock_guard lock(posted_mu_);
  return posted_.size();
}

// Lets the ad client deliver what is due, then runs what was posted before
// the step began, in posting order; work posted meanwhile (also by the work
// itself) waits for the next frame.
void World::run_posted() {
  if (services_.ads) services_.ads->advance(time_);
  {
    std::lock_guard lock(posted_mu_);
    if (posted_.empty()) return;
    running_.swap(posted_);
  }
  changed_ = true;
  for (auto& fn : running_) fn();
  running_.clear();
}

// --- services ---------------------------------------------------------------

void World::record(std::string kind, std::string text) { trace_.add(frame_, time_, std::move(kind), std::move(text)); }

void World::log(const std::string& text) {
  const std::string line = one_line(text);  // whatever a caller put in, one line without controls
  // A line said again in the same frame is counted, and told once with its count when the frame ends.
  if (log_frame_ != frame_) flush_repeated_logs();
  auto [it, fresh] = log_repeats_.try_emplace(line, 0);
  if (!fresh) {
    ++it->second;
    return;
  }
  log_order_.push_back(line);
  emit_log(line);
}

void World::flush_repeated_logs() {
  std::vector<std::string> order;
  order.swap(log_order_);
  std::unordered_map<std::string, size_t> repeats;
  repeats.swap(log_repeats_);
  log_frame_ = frame_;
  for (const std::string& line : order)
    if (size_t n = repeats[line]) emit_log(line + " (" + with_commas(n) + " more time" + (n == 1 ? "" : "s") + " in this frame)");
}

void World::emit_log(const std::string& line) {
  record("log", line);
  if (services_.device) services_.device->log(line);
}

void World::notice(const std::string& text) {
  const std::string line = one_line(text);
  log(line);
  record("notice", line);
  if (services_.device) services_.device->notice(line);
}

bool World::open_link(const std::string& url) {
  std::string why = link_refusal(url);
  if (!why.empty()) {
    log("link refused (" + why + "): " + quoted_value(url));
    return false;
  }
  record("link", url);
  if (services_.device) services_.device->open_url(url);
  return true;
}

void World::quit() {
  if (quit_) return;
  quit_ = true;
  record("quit", "");
}

void World::set_orientation(Orientation o) {
  orientation_ = o;
  record("orientation", o == Orientation::Landscape ? "landscape" : "portrait");
  // Swaps only if the shape disagrees: 720 by 1280 asked for landscape becomes 1280 by 720, and
  // asking again changes nothing.
  if ((o == Orientation::Portrait) != (opt_.height > opt_.width)) std::swap(opt_.width, opt_.height);
  if (services_.device) services_.device->set_orientation(o);
}

int World::random_int(int lo, int hi) {
  // The upper bound is excluded: 0 and 3 give 0, 1 or 2. An empty range returns lo without drawing
  // from rng_, so the sequence does not advance.
  if (hi <= lo) return lo;
  std::uniform_int_distribution<int> d(lo, hi - 1);
  return d(rng_);
}

}  // namespace taman
