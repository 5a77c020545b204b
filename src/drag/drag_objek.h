#pragma once
// drag_objek: a picture that follows the pointer, locks onto a correct place
// or glides back, with sounds, feedback objects and points.
#include <vector>

#include "platform/audio_source.h"
#include "platform/component.h"
#include "platform/score_counter.h"

namespace taman {

class drag_objek : public Component {
 public:
  ObjRef feed_salah;
  ObjRef feed_benar;
  Vec3 Trans;
  Vec3 newScale_tempel;
  Vec3 newScale_drag;
  Vec3 Scale;
  float backspeed = 0;
  float new_z_Trans = 0;
  float new_y_Trans = 0;
  float new_x_Trans = 0;
  bool nice_drag = false;
  CompRef<AudioSource> suara_balik;
  CompRef<AudioSource> suara_tempel;
  CompRef<AudioSource> suara_ambil;
  CompRef<AudioSource> suara_salah;
  std::vector<ObjRef> target;
  bool dragging = true;
  bool on_pos = false;
  bool benar = true;
  CompRef<ScoreCounter> skor;
  int skor_tambah = 0;
  bool target_colider = false;
  ObjRef target_active;
  float new_y_save = 0, new_z_save = 0;
  Vec3 dist;
  float posX = 0, posY = 0;

  void tekan();
  void drag();
  void lepas();

  void start() override;
  void update() override;
  void pointer_down() override { tekan(); }
  void pointer_held() override { drag(); }
  void pointer_up() override { lepas(); }
  // The overlap rule runs on every step the areas overlap, the first one included.
  void trigger_enter(Object& other) override { overlap(other); }
  void trigger_stay(Object& other) override { overlap(other); }
  void trigger_exit(Object& other) override;

  static void declare(Decl<drag_objek>& d);

 private:
  void overlap(Object& other);
  void lock();
};

}  // namespace taman
