#pragma once
// Typed-answer checks: `jawab` opens a scene or switches two objects,
// `tombol_lanjut` adds 20 points, when the typed text matches the key.
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/ui.h"
#include "skor_add.h"

namespace taman {

// Equal after Unicode upper-casing of both; spaces, punctuation and accents count.
bool answer_matches(std::string_view key, std::string_view typed);

class jawab : public Component {
 public:
  CompRef<RichTextInput> input_jawaban;
  ObjRef objek_aktif;      // activated on a right answer (when not `open_scene`)
  ObjRef objek_non_aktif;  // deactivated on a right answer (when not `open_scene`)
  std::string scene;       // loaded on a right answer (when `open_scene`)
  bool open_scene = false;

  void jawaban(std::string kunci);
  void check(CheckCtx& ctx) const override;

  static void declare(Decl<jawab>& d) {
    d.doc("Checks the typed answer against the key given to `jawaban`; on a match loads `scene` or switches two objects.");
    d.required("input_jawaban", &jawab::input_jawaban, "the rich-text input field where the answer is typed");
    d.field("objek_aktif", &jawab::objek_aktif, "shown on a correct answer, when open_scene is false");
    d.field("objek_non_aktif", &jawab::objek_non_aktif, "hidden on a correct answer, when open_scene is false");
    d.field("scene", &jawab::scene, TextKind::Scene, "name of the scene loaded on a correct answer, when open_scene is true");
    d.field("open_scene", &jawab::open_scene,
            "true: a correct answer loads scene; false: it shows and hides the two objects");
    d.op("jawaban", &jawab::jawaban);
  }
};

class tombol_lanjut : public Component {
 public:
  CompRef<RichTextInput> jawaban;
  CompRef<skor_add> add_skor;

  static constexpr int kPoints = 20;
  void lanjut(std::string kunci);

  static void declare(Decl<tombol_lanjut>& d) {
    d.doc("Adds 20 points through `add_skor` when the typed answer matches the key given to `lanjut`.");
    d.required("jawaban", &tombol_lanjut::jawaban, "the rich-text input field where the answer is typed");
    d.required("add_skor", &tombol_lanjut::add_skor,
            "the object whose skor_add receives 20 points for a correct answer");
    d.op("lanjut", &tombol_lanjut::lanjut);
  }
};

}  // namespace taman
