/*
 * Pairs the score classes with string names in the registry; the strings are separate from the C++
 * identifiers, so renaming a class leaves its registered name unchanged.
 */
#include "register.h"

#include "answers.h"
#include "platform/registry.h"
#include "skor.h"
#include "skor_add.h"
#include "skorreset.h"
#include "timer.h"

namespace taman {

// Registers every component of this folder.
void register_score(Registry& r) {
  r.add<skor>("skor");
  r.add<skor_add>("skor_add");
  r.add<jawab>("jawab");
  r.add<tombol_lanjut>("tombol_lanjut");
  r.add<timer>("timer");
  r.add<skorreset>("skorreset");
}

}  // namespace taman
