#pragma once
// Press feedback on a button's own object: `kliktombol` squashes (or shrinks)
// and plays its own click, `tombolscale` squashes or shrinks by its factor,
// `tombolgelap` darkens the sprite. Each press works on the current scale, so
// presses without a release between them compound; a release restores the
// scale taken before the first frame, with z 1.
#include <string>

#include "platform/audio_source.h"
#include "platform/component.h"

namespace taman {

class kliktombol : public Component {
 public:
  static constexpr float kFactor = 1.2f;
  bool nogepeng = false;
  bool unscale = false;
  std::string suaratombol;
  float Xawal = 0, Yawal = 0;
  CompRef<AudioSource> obj;

  void gepeng();
  void normal();

  void start() override;
  void pointer_down() override { gepeng(); }
  void pointer_up() override { normal(); }
  void ui_down() override;
  void ui_up() override;
  static void declare(Decl<kliktombol>& d);
};

class tombolscale : public Component {
 public:
  static constexpr float kDefaultScale = 1.2f;
  float scale = 0;
  float Xawal = 0, Yawal = 0;
  bool pencet_gepeng = false;

  void gepeng();
  void normal();

  void start() override;
  void pointer_down() override { gepeng(); }
  void pointer_up() override { normal(); }
  static void declare(Decl<tombolscale>& d);
};

class tombolgelap : public Component {
 public:
  void gepeng();
  void normal();

  void pointer_down() override { gepeng(); }
  void pointer_up() override { normal(); }
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<tombolgelap>& d);
};

}  // namespace taman
