// The `taman` program: the kit's command line with the kit's own components.
#include "register_all.h"

int main(int argc, char** argv) { return taman::taman_main(argc, argv); }
