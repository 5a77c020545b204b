#pragma once
// A player of the whole kit: registering every component type and the `taman`
// command line, for a studio's own player (examples/own-component).
namespace taman {
// Registers the engine's components and every kit folder's components, and
// the simulated ad service's play-script commands, once.
// Throws std::logic_error when a type name or class is registered twice.
void register_all();

// The `taman` command line (play, run, check, test, schema, store, keys) over
// every registered type: a studio's own player registers its components
// first, then calls this from main().
int taman_main(int argc, char** argv);
}  // namespace taman
