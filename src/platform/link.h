#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// Which addresses may be handed to the desktop's opener: http, https and
// mailto only, with no leading '-' or whitespace and no control characters,
// and no mailto address that asks for an attachment.
#include <string>
#include <string_view>
#include <vector>

namespace taman {

// Empty when the address may be opened, else the reason it is refused.
std::string link_refusal(std::string_view url);
// Starts `xdg-open URL` (or `opener`) with posix_spawn and an argument vector,
// never through a shell, and does not wait for it. Returns false if it could
// not be started. With `pid_out` the caller reaps the child.
bool spawn_opener(const std::string& url, const std::string& opener = "xdg-open", int* pid_out = nullptr);

}  // namespace taman
