#pragma once
// drag_objek: a picture that follows the pointer, locks onto a correct place
// or glides back, with sounds, feedback objects and points.
#include <vector>

#include "drag_common.h"
#include "platform/audio_source.h"
#include "platform/component.h"
#include "platform/score_counter.h"

namespace taman {

class drag_objek : public Component, public DragMotion, public DragGrab {
 public:
  ObjRef feed_salah;
  ObjRef feed_benar;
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
