/*
 * Declares four components that combine Component with the motion and grab state they inherit. One
 * macro gives them the same callbacks: pointer events lead to tekan, drag and lepas, trigger
 * events to overlap and overlap_end. Entering and staying both call overlap, so it must tolerate
 * repeated calls for the same place. The macro only declares start(), update() and the three
 * operations, so each class needs its own definitions, and it is undefined again at the end of the
 * header.
 */
#pragma once
// The drag variants: every place accepts (drag_objek_skor), an endless source
// of copies (drag_copy), show objects and hide (drag_active), switch
// animators on (drag_objek_anim). Each has the motion fields of every drag
// component (DragMotion) and its own fields.
#include <vector>

#include "drag_common.h"
#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/component.h"
#include "platform/score_counter.h"

namespace taman {

// The hooks every variant has: the pointer forwards to its operations.
#define TAMAN_DRAG_HOOKS                                             \
  void pointer_down() override { tekan(); }                          \
  void pointer_held() override { drag(); }                           \
  void pointer_up() override { lepas(); }                            \
  void trigger_enter(Object& other) override { overlap(other); }     \
  void trigger_stay(Object& other) override { overlap(other); }      \
  void trigger_exit(Object& other) override { overlap_end(other); }  \
  void start() override;                                             \
  void update() override;                                            \
  void tekan();                                                      \
  void drag();                                                       \
  void lepas();

// Keeps benar apart from on_pos because a wrong place holds the picture as well; only the points
// depend on benar.
class drag_objek_skor : public Component, public DragMotion, public DragGrab {
 public:
  bool nice_drag = false;
  CompRef<AudioSource> suara_balik, suara_tempel, suara_ambil, suara_salah;
  std::vector<ObjRef> target;
  ObjRef target_benar;
  // dragging starts true to hold update() back until the first release; on_pos false makes that
  // release count as off every place unless an overlap came before.
  bool dragging = true, on_pos = false, benar = true;
  CompRef<ScoreCounter> skor;
  int skor_tambah = 0;
  ObjRef target_active;

  // The inline hooks may call overlap and overlap_end before their declarations below, since
  // member bodies are compiled with the whole class known.
  TAMAN_DRAG_HOOKS
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<drag_objek_skor>& d);

 private:
  void overlap(Object& other);
  void overlap_end(Object& other);
};

// An instance is first the waiting source and then, once pressed, the picture being dragged; its
// copy takes over as source.
class drag_copy : public Component, public DragMotion, public DragGrab {
 public:
  bool nice_drag = false;
  CompRef<AudioSource> suara_balik, suara_tempel, suara_salah;
  ObjRef feed_benar, feed_salah;
  std::vector<ObjRef> target;
  bool dragging = true, on_pos = false, benar = true;
  ObjRef target_active;
  // The copy made by the latest press of this instance; no copy is made when the world is full.
  ObjRef dup;

  TAMAN_DRAG_HOOKS
  static void declare(Decl<drag_copy>& d);

 private:
  void overlap(Object& other);
  void overlap_end(Object& other);
};

// Has no benar, as every accepted place leads to the same result.
class drag_active : public Component, public DragMotion, public DragGrab {
 public:
  std::vector<ObjRef> target;
  bool dragging = true, on_pos = false;
  bool pindahparent = false, colider_target = false;
  std::vector<ObjRef> objek_active;
  ObjRef target_active;

  TAMAN_DRAG_HOOKS
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<drag_active>& d);

 private:
  void overlap(Object& other);
  void overlap_end(Object& other);
};

// Unlike drag_active, the picture stays visible after a drop, so its parent matters: pindahparent
// decides whether it follows the place.
class drag_objek_anim : public Component, public DragMotion, public DragGrab {
 public:
  std::vector<ObjRef> target;
  bool dragging = true, on_pos = false;
  bool pindahparent = false, colider_target = false;
  std::vector<ObjRef> objek_animasi;
  ObjRef target_active;

  TAMAN_DRAG_HOOKS
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<drag_objek_anim>& d);

 private:
  void overlap(Object& other);
  void overlap_end(Object& other);
};

#undef TAMAN_DRAG_HOOKS

}  // namespace taman
