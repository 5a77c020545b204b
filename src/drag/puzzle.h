#pragma once
// Picture reset on every activation (reset_drag), the start-up shuffle of a
// puzzle's pieces (random_pos_puzzle) and the finish check (puzzle_selesai).
#include <string>
#include <vector>

#include "platform/component.h"

namespace taman {

class reset_drag : public Component {
 public:
  ObjRef parent;
  Vec3 posisi, skala;

  void start() override;
  void on_enable() override;
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<reset_drag>& d);

 private:
  void reset();
};

class random_pos_puzzle : public Component {
 public:
  std::vector<Vec3> pos;
  std::vector<bool> sudah;

  // Gives child i a position not yet given out; does nothing once all are taken.
  void random(int i);
  void on_create() override;
  static void declare(Decl<random_pos_puzzle>& d);
};

class puzzle_selesai : public Component {
 public:
  std::vector<ObjRef> objek_aktif;
  std::vector<ObjRef> objek_nonaktif;
  std::string nama_scene;
  bool pindah_scene = false;
  bool selesai = false;

  void update() override;
  void check(CheckCtx& ctx) const override;
  static void declare(Decl<puzzle_selesai>& d);

 private:
  void aktif_objek(const std::vector<ObjRef>& obj, bool aktif);
};

}  // namespace taman
