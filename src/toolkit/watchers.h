#pragma once
// Completion watchers, evaluated each frame: they reveal (or hide) objects
// once a simple condition holds on a frame.
#include "platform/component.h"

namespace taman {

// Switches the hints when its object has exactly `jumlah_alat` children, then
// compares against 0 from then on.
class cek_alat : public Component {
 public:
  int jumlah_alat = 0;
  ObjRef petunjuknonaktif;
  ObjRef petunjukaktif;
  void update() override;
  static void declare(Decl<cek_alat>& d);
};

// Shows `tombol` once both watched objects have their own active flag set.
class cek_bahan : public Component {
 public:
  ObjRef bahan1, bahan2;
  ObjRef tombol;
  void update() override;
  static void declare(Decl<cek_bahan>& d);
};

// When its object has children and none is active, shows `objekactive` and
// hides `objeknonactive`.
class cek_baju : public Component {
 public:
  ObjRef objekactive;
  ObjRef objeknonactive;
  void update() override;
  static void declare(Decl<cek_baju>& d);
};

// Shows `objek` on every frame in which the score counter on its own object
// holds exactly `nilai`.
class jumlah_action : public Component {
 public:
  int nilai = 0;
  ObjRef objek;
  void update() override;
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<jumlah_action>& d);
};

}  // namespace taman
