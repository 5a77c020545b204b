#pragma once
// Decoding a picture file's bytes within the budget (platform/budgets.h): the
// header is probed first, so a PNG declaring more than the budget is refused
// before SDL_image allocates anything for it. The window and the picture fuzz
// target decode through this one function.
#include <SDL.h>

#include <string>

namespace taman::sdl {

// The picture in `data` as a surface of `format` (the caller frees it), or
// null with `problem` ("is a picture of 100000x100000 pixels; ...", "cannot
// be read (...)"), a phrase to follow the file's name.
SDL_Surface* decode_picture(const std::string& data, Uint32 format, std::string& problem);

}  // namespace taman::sdl
