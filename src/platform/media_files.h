#pragma once
// Internal to the engine: not installed, not for components (docs/architecture.md).
// Files a scene names by their name inside a folder of the app: pictures in
// images/, sounds in sounds/, videos in videos/. The players read them with
// read_media_file; `taman check` checks each with check_media_file. Every
// problem names the path tried, relative to the app folder.
#include <string>

#include "reflect.h"

namespace taman {

// A name inside a folder: not empty, relative, no ".." part, no backslash.
bool safe_media_name(const std::string& name);

// Reads the file `name` of the folder of `kind` ("images/NAME" ...), which
// must be a regular file inside the app folder. False with the problem, such
// as "images/baskett.png does not exist".
bool read_media_file(const std::string& app_dir, TextKind kind, const std::string& name, std::string& data,
                     std::string& problem);
// The same with the folder given as it is (a backend opened on "APP/sounds").
bool read_media_file_in(const std::string& folder, TextKind kind, const std::string& name, std::string& data,
                        std::string& problem);

// Whether `data` holds a picture (PNG) or a sound (WAV or Ogg Vorbis) that
// the players read: its headers and the structure around them, not every
// sample. False with the problem, "is not a PNG picture" and the like; a
// picture whose header declares a size beyond picture_fits is refused too.
bool probe_media(TextKind kind, const std::string& data, std::string& problem);

// read_media_file, then probe_media for pictures and sounds.
bool check_media_file(const std::string& app_dir, TextKind kind, const std::string& name, std::string& problem);

}  // namespace taman
