// The studio's player: the whole `taman` command line, with its own
// components registered next to the kit's.
#include "app/register_all.h"
#include "platform/registry.h"
#include "spinner.h"
#include "tap_counter.h"

namespace {

void register_studio(taman::Registry& r) {
  r.add<studio::tap_counter>("tap_counter");
  r.add<studio::spinner>("spinner");
}

}  // namespace

int main(int argc, char** argv) { return taman::taman_main(argc, argv, register_studio); }
