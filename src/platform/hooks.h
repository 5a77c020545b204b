#pragma once
// The engine's hooks, listed once. The list makes the virtuals of Component,
// the bit of each hook (Hook) and the detection of a type's overrides at
// registration. A new hook is one line here plus the place that calls it.
#include <cstdint>

// X(function, bit, parameters)
#define TAMAN_HOOKS(X)                                                                          \
  /* Lifecycle. */                                                                              \
  X(on_create, H_CREATE, ())    /* the first time its object is active in the hierarchy */     \
  X(on_enable, H_ENABLE, ())    /* each time it becomes active (after on_create) */            \
  X(start, H_START, ())         /* once, before its first frame */                             \
  X(update, H_UPDATE, ())       /* each frame */                                               \
  X(on_disable, H_DISABLE, ())  /* deactivated */                                              \
  X(on_destroy, H_DESTROY, ())  /* destroyed (only if it was ever created) */                  \
  /* Pointer on the object's 2D collider. */                                                    \
  X(pointer_down, H_PDOWN, ())                                                                  \
  X(pointer_held, H_PHELD, ())                                                                  \
  X(pointer_up, H_PUP, ())      /* the release of a press on this object, wherever */          \
  X(pointer_enter, H_PENTER, ())                                                                \
  X(pointer_exit, H_PEXIT, ())                                                                  \
  /* UI events on the object's UI element; button 0 is the primary button. */                   \
  X(ui_down, H_UIDOWN, ())                                                                      \
  X(ui_up, H_UIUP, ())                                                                          \
  X(ui_click, H_UICLICK, (int /*button*/))                                                      \
  /* Dragging on the object's UI element: begins once the pressed pointer has moved a few      \
     pixels, goes on each frame it moves, ends on the release. */                               \
  X(ui_drag_begin, H_UIDRAGBEGIN, ())                                                           \
  X(ui_drag, H_UIDRAG, ())                                                                      \
  X(ui_drag_end, H_UIDRAGEND, ())                                                               \
  /* The scroll wheel over the object's UI element: notches this frame (x right, y up). */     \
  X(ui_scroll, H_UISCROLL, (Vec3 /*notches*/))                                                  \
  /* 2D trigger overlap with another object. */                                                 \
  X(trigger_enter, H_TENTER, (Object & /*other*/))                                              \
  X(trigger_stay, H_TSTAY, (Object & /*other*/))                                                \
  X(trigger_exit, H_TEXIT, (Object & /*other*/))

namespace taman {

namespace hook_detail {
enum : uint32_t {
#define TAMAN_HOOK_INDEX(fn, bit, params) bit##_index,
  TAMAN_HOOKS(TAMAN_HOOK_INDEX)
#undef TAMAN_HOOK_INDEX
  count
};
}  // namespace hook_detail

// Bits of the hooks a type overrides; the engine calls only those.
enum Hook : uint32_t {
#define TAMAN_HOOK_BIT(fn, bit, params) bit = 1u << hook_detail::bit##_index,
  TAMAN_HOOKS(TAMAN_HOOK_BIT)
#undef TAMAN_HOOK_BIT
};
static_assert(hook_detail::count <= 32, "the hook mask holds 32 hooks");

}  // namespace taman
