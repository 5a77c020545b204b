/*
 * Compares a typed text with a key and acts only on a match. A wrong answer or a missing input
 * field returns without a message or a change. No answer is remembered, so repeating a right one
 * acts again, and tombol_lanjut adds its points again.
 */
#include "answers.h"

#include "platform/text.h"
#include "platform/world.h"

namespace taman {

bool answer_matches(std::string_view key, std::string_view typed) {
  return to_upper_utf8(key) == to_upper_utf8(typed);
}

void jawab::jawaban(std::string kunci) {
  RichTextInput* in = input_jawaban.get();
  if (!in || !answer_matches(kunci, in->text)) return;
  if (open_scene) {
    world().load_scene(scene);
    return;
  }
  // The references are tested separately, so a missing one does not stop the other.
  if (Object* o = objek_aktif.get()) o->set_active(true);
  if (Object* o = objek_non_aktif.get()) o->set_active(false);
}

void jawab::check(CheckCtx& ctx) const {
  if (open_scene) {
    if (scene.empty()) ctx.error(*this, "scene", "the scene name is empty but `open_scene` is set");
    return;
  }
  if (!objek_aktif) ctx.error(*this, "objek_aktif", "a required reference is not set (`open_scene` is false)");
  if (!objek_non_aktif) ctx.error(*this, "objek_non_aktif", "a required reference is not set (`open_scene` is false)");
}

void tombol_lanjut::lanjut(std::string kunci) {
  RichTextInput* in = jawaban.get();
  if (!in || !answer_matches(kunci, in->text)) return;
  if (skor_add* a = add_skor.get()) a->add_skor_baru(kPoints);
}

}  // namespace taman
