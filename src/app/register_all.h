#pragma once
// A player of the whole kit: registering every component type and the `taman`
// command line, for a studio's own player (examples/own-component).
namespace taman {
class Registry;

// Registers the engine's components and every kit folder's components, and
// wires in the simulated ad service (its app.json settings and play-script
// commands), once.
// Throws std::logic_error when a type name or class is registered twice.
void register_all();

// The `taman` command line (play, run, check, test, schema, store, keys) over
// every registered type. A studio's own player passes the function that
// registers its components: it runs after the kit's, and a name registered
// twice is then a one-line error with exit status 2.
int taman_main(int argc, char** argv, void (*register_own)(Registry&) = nullptr);
}  // namespace taman
