// The main camera and the conversions between world and screen points.
#include "camera.h"
#include "physics3d.h"
#include "world.h"

namespace taman {

Vec3 CameraView::world_to_screen(Vec3 w) const {
  const float hh = size, hw = size * aspect();
  const float W = float(width), H = float(height);
  return {(w.x - position.x) / hw * (W / 2) + W / 2, (w.y - position.y) / hh * (H / 2) + H / 2, w.z - position.z};
}

Vec3 CameraView::screen_to_world(Vec3 s) const {
  const float hh = size, hw = size * aspect();
  const float W = float(width), H = float(height);
  return {position.x + (s.x - W / 2) / (W / 2) * hw, position.y + (s.y - H / 2) / (H / 2) * hh, position.z + s.z};
}

Camera* World::main_camera() {
  // The version changes with the hierarchy and with every activation or
  // enabling, so a cached answer (a camera or none) is still the right one.
  if (camera_cache_version_ == order_version_) return camera_cache_;
  camera_cache_ = nullptr;
  camera_obj_ = {};
  for (Object* o : hierarchy()) {
    if (!o->active_h_) continue;
    if (auto* c = o->get<Camera>(); c && c->enabled()) {
      camera_cache_ = c;
      camera_obj_ = o->ref();
      break;
    }
  }
  camera_cache_version_ = order_version_;
  return camera_cache_;
}

CameraView World::camera_view() {
  CameraView v;
  v.width = opt_.width;
  v.height = opt_.height;
  if (Camera* c = main_camera()) {
    v.position = c->object().position();
    v.size = c->size;
  }
  return v;
}

CameraView World::camera_view(const Camera& c) {
  CameraView v;
  v.width = opt_.width;
  v.height = opt_.height;
  v.position = c.object().position();
  v.size = c.size;
  return v;
}

Ray World::screen_ray(const Camera& c, Vec3 screen) {
  return {camera_view(c).screen_to_world({screen.x, screen.y, 0}), {0, 0, 1}};
}

void World::set_screen_size(int w, int h) {
  opt_.width = w;
  opt_.height = h;
}

}  // namespace taman
