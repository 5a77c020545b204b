#pragma once
// Fuzz targets: each takes any bytes and must neither crash, hang, leak nor
// hit undefined behaviour. libFuzzer drives them (tests/fuzz/main.cpp), and
// the normal tests replay every kept reproducer (tests/fuzz_replay_test.cpp).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace taman::fuzz {

using Target = int (*)(const uint8_t* data, size_t size);

// Scene text, built and validated with every component registered.
int scene(const uint8_t* data, size_t size);
// Scene text, then after a NUL byte the input: each byte pair a pointer move,
// press or release at a point, or the back key; frames run with it.
int scene_frames(const uint8_t* data, size_t size);
// The text of an app.json.
int app(const uint8_t* data, size_t size);
// A play script, parsed and run against the demo app (frames bounded).
int playscript(const uint8_t* data, size_t size);
// The bytes of a settings store file, opened, written and read back.
int store_file(const uint8_t* data, size_t size);
// Rich text after two bytes of style (wrap, alignment, markup on; box width),
// laid out with the real font; the layout's links and lines must agree.
int rich_text(const uint8_t* data, size_t size);

// The bytes of a file a scene names, probed as a picture and as a sound; with
// the window's backend built (TAMAN_FUZZ_DRAW), also decoded as the window
// decodes a picture.
int media(const uint8_t* data, size_t size);

#ifdef TAMAN_FUZZ_DRAW
// Scene text (then, after a NUL byte, the bytes of images/fuzz.png) drawn for
// three frames by the window's player on SDL's dummy driver (tests/fuzz/draw.cpp).
int draw(const uint8_t* data, size_t size);
void decode_as_window(const std::string& bytes);
#endif

struct Named {
  const char* name;
  Target fn;
};
// Every target by its name: scene, scene_frames, app, playscript, store_file, rich_text, media (and draw).
const std::vector<Named>& targets();

}  // namespace taman::fuzz
