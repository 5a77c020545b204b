#pragma once
// The entry point of the shell folder: registers its components.
namespace taman {

class Registry;

// Registers every component of this folder, under the names scene files use.
void register_shell(Registry& r);

}  // namespace taman
