#pragma once
namespace taman {
// Registers the engine's components and every kit folder's components, once.
// Throws std::logic_error when a type name or class is registered twice.
void register_all();
}  // namespace taman
