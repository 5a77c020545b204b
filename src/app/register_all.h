#pragma once
namespace taman {
// Registers the engine's components and every kit folder's components, once.
void register_all();
}  // namespace taman
