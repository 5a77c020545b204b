#pragma once
// The entry point of the media folder: registers its components.
namespace taman {

class Registry;

// Registers every component of this folder, under the names scene files use.
void register_media(Registry& r);

}  // namespace taman
