/*
 * Decodes picture bytes held in memory, then converts the result to the pixel format the caller
 * asks for.
 */
#include "sdl_picture.h"

#include <SDL_image.h>

#include <climits>

#include "platform/media_files.h"

namespace taman::sdl {

SDL_Surface* decode_picture(const std::string& data, Uint32 format, std::string& problem) {
  if (!probe_media(TextKind::Image, data, problem)) return nullptr;
  if (data.size() > size_t(INT_MAX)) return problem = "is too large to read", nullptr;
  // The final 1 makes SDL_image close the stream even when loading fails; the stream borrows the
  // bytes of data.
  SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(data.data(), int(data.size())), 1);
  SDL_Surface* conv = s ? SDL_ConvertSurfaceFormat(s, format, 0) : nullptr;
  if (s) SDL_FreeSurface(s);
  if (!conv) problem = std::string("cannot be read (") + IMG_GetError() + ")";
  return conv;
}

}  // namespace taman::sdl
