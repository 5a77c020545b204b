// The studio's player: the whole `taman` command line, with its own
// component registered next to the kit's.
#include "app/register_all.h"
#include "platform/registry.h"
#include "tap_counter.h"

int main(int argc, char** argv) {
  return taman::taman_main(argc, argv, [](taman::Registry& r) { r.add<studio::tap_counter>("tap_counter"); });
}
