// Timed tasks (step 6 of the frame) and messages sent by name.
#include "world.h"

namespace taman {

void World::start_task(Component& owner, float seconds, std::function<void()> then) {
  Object& o = owner.object();
  if (!o.live_ || !o.active_h_) return;  // a task of an inactive object ends at once
  tasks_.push_back({time_ + double(seconds), &owner, o.ref(), owner.epoch_, std::move(then)});
}

void World::run_tasks() {
  const size_t n = tasks_.size();
  std::vector<Task> due;
  size_t keep = 0;
  for (size_t i = 0; i < n; ++i) {
    Task& t = tasks_[i];
    bool dead = !t.obj.get() || t.owner->epoch_ != t.epoch;
    if (dead) continue;
    if (t.due <= time_ + 1e-9) {
      due.push_back(std::move(t));
    } else {
      if (keep != i) tasks_[keep] = std::move(t);
      ++keep;
    }
  }
  // Tasks started while this step ran were appended after n.
  std::move(tasks_.begin() + static_cast<long>(n), tasks_.end(), tasks_.begin() + static_cast<long>(keep));
  tasks_.resize(keep + (tasks_.size() - n));
  if (!due.empty()) changed_ = true;
  for (Task& t : due) {
    if (!t.obj.get() || t.owner->epoch_ != t.epoch || !t.owner->object().active_h_) continue;
    t.fn();
  }
}

void World::send_message(Object& o, std::string_view name, const Arg& arg) {
  ObjRef self = o.ref();
  for (size_t i = 0; i < o.comps_.size() && self.get(); ++i) {
    Component& c = *o.comps_[i];
    if (const OpInfo* m = c.type_->message(name)) m->call(c, arg);
  }
}

}  // namespace taman
