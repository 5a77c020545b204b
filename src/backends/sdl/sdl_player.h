#pragma once
// The desktop backend: one SDL window showing the world through its main
// camera, window events turned into the world's input, sound through
// SDL2_mixer, and the device services (links, orientation, log).
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/ads.h"
#include "platform/draw_list.h"
#include "platform/inspect.h"
#include "sdl_inspector.h"
#include "platform/services.h"
#include "platform/sound_mix.h"
#include "platform/text_layout.h"
#include "platform/video_player.h"
#include "platform/engine.h"
#include "sdl_turn.h"

namespace taman::sdl {

// Which of SDL's renderers draws the window.
enum class RendererChoice {
  Auto,      // the hardware renderer where the machine has one, else the software one
  Hardware,  // asked for; the software renderer (and one log line) when there is none
  Software,  // always the software renderer (the same pictures on every machine)
};

struct PlayerOptions {
  std::string title = "Taman";
  bool vsync = false;  // pace presents to the display (interactive runs)
  RendererChoice renderer = RendererChoice::Auto;
  // A frame that differs from the last in a small part (at most half the
  // picture) redraws only that part; off, every changed frame is drawn whole.
  bool partial_redraws = true;
  // A window larger than the display's usable area opens smaller, keeping the
  // aspect ratio; off, it opens at the world's screen size whatever the display.
  bool fit_display = true;
  // The window's surface keeps its pixels from frame to frame (the page's
  // does: the page puts the changed parts on the canvas itself). On the
  // software renderer every frame of the window's size is then drawn
  // straight into the window, in parts too; off, only frames drawn whole are.
  bool window_keeps_pixels = false;
};

// Sound through SDL2_mixer. When no audio device opens it goes on silently:
// voices then last one second of the world's time, as in the headless player.
class Audio : public AudioOut {
 public:
  Audio();
  ~Audio() override;
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;
  // Opens the device; false (after one log line) when it runs silently.
  bool open(Engine& w, const std::string& sounds_dir);
  bool silent() const { return !open_; }

  uint32_t play(const std::string& clip, float volume, bool loop, const std::string& source_name) override;
  void stop(uint32_t voice) override;
  bool playing(uint32_t voice) override;
  void set_volume(uint32_t voice, float volume) override;
  // The mixer channel of a playing voice (-1: none) and its volume (0 to 1).
  int channel(uint32_t voice) const;
  float volume(uint32_t voice) const;
  // Video sound: each stream is converted to the device's format and mixed
  // into the mixer's output after its channels.
  uint32_t open_stream() override;
  void queue_stream(uint32_t stream, const int16_t* frames, size_t count) override;
  size_t stream_queued(uint32_t stream) override;
  void clear_stream(uint32_t stream) override;
  void close_stream(uint32_t stream) override;

 private:
  Mix_Chunk* chunk(const std::string& clip);
  Engine* world_ = nullptr;
  std::string dir_;
  bool open_ = false;
  std::map<std::string, Mix_Chunk*> chunks_;  // null: the clip could not be read
  std::map<uint32_t, int> voice_channel_;
  std::vector<uint32_t> channel_voice_;
  std::vector<char> channel_loops_;  // the channel's voice loops (music): taken last when all are busy
  uint32_t next_ = 1;
  struct Silent {
    double until;
  };
  std::map<uint32_t, Silent> silent_;
  static void post_mix(void* self, Uint8* out, int len);  // on the mixer's thread
  int rate_ = 44100, channels_ = 2;
  Uint16 format_ = AUDIO_S16SYS;   // the device's, as the mixer opened it
  SoundMix mix_;                      // the only state the mixer's thread touches
  std::map<uint32_t, SDL_AudioStream*> streams_;  // video sound streams: their conversion
};

// Where the ads of a client that draws nothing itself (the simulated
// service) are on a frame of that size (pixels, y down).
struct AdBoxes {
  struct Banner {
    AdId id;
    BannerSize size;
    SDL_FRect rect;
  };
  std::vector<Banner> banners;  // drawn, in creation order
  bool full = false;            // a full-screen ad is shown
  AdKind kind = AdKind::Interstitial;
  SDL_FRect screen{}, close{}, leave{};  // leave: a video's link, else empty
  double seconds_to_reward = 0;
  double reward_after = 0;  // a video's reward point, seconds after it opened
  bool rewarded = false;
};
AdBoxes ad_boxes(AdScreen& ads, int width, int height);

// A streaming texture showing a video's frames, remade when their size or
// kind changes; the window's and the video benchmark's way to show a frame.
class VideoTexture {
 public:
  VideoTexture() = default;
  VideoTexture(const VideoTexture&) = delete;
  VideoTexture& operator=(const VideoTexture&) = delete;
  ~VideoTexture();
  // One frame, as the decoder can hand it over.
  struct Frame {
    int width = 0, height = 0;
    std::function<bool(uint8_t* rows, int pitch, bool bgra)> into;  // converts into given pixels
    std::function<bool(VideoPlanes&)> planes;                        // the planes unconverted
    std::function<const VideoPicture*()> picture;                    // converted to RGBA
  };
  // Shows a frame as the window does: on the software renderer converted once
  // straight into the texture in the frame's format `frame_format`; on a
  // hardware renderer as the decoder's planes, which it converts as it draws
  // (else the RGBA picture). Null when the frame cannot be decoded.
  SDL_Texture* show(SDL_Renderer* r, bool software, Uint32 frame_format, const Frame& f);
  // Puts a frame into the texture, made or remade to its size and kind; null on failure.
  SDL_Texture* show(SDL_Renderer* r, const VideoPlanes& planes);
  SDL_Texture* show(SDL_Renderer* r, const VideoPicture& pic);
  // A frame converted by `fill` straight into the texture's pixels, a texture
  // of `format` (32-bit: ARGB8888, RGB888, ABGR8888 or BGR888).
  SDL_Texture* show(SDL_Renderer* r, Uint32 format, int w, int h,
                    const std::function<bool(uint8_t* rows, int pitch, bool bgra)>& fill);

 private:
  SDL_Texture* ready(SDL_Renderer* r, Uint32 format, int w, int h);
  SDL_Texture* tex_ = nullptr;
  Uint32 format_ = 0;
  int w_ = 0, h_ = 0;
};

// The window, its drawing and its input.
class Player : public Device, public Renderer {
 public:
  Player();
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Opens the window at the world's screen size and plugs itself into the
  // world's services as device and renderer (the rest of the bundle stays;
  // the player puts the earlier two back when it goes). False with a message
  // on failure.
  bool open(Engine& w, const PlayerOptions& o, std::string& error);

  // Reads the window's pending events into the world's input. A press and
  // its release never land in the same frame: the release waits for the next.
  // False once the window has been closed.
  bool pump();
  // Shows the last drawn frame in the window, letterboxed; nothing when the
  // frame kept the picture the window already shows.
  void present();
  // Frames shown in the window by present().
  uint64_t frames_presented() const { return presented_count_; }
  // Between frames on the real clock: how many seconds the world and the
  // picture stay as they are by themselves (0: the next frame may differ;
  // infinity: until input or posted work).
  double still_for(Engine& w) const;
  // When still_for() is above 0: waits for an event, a post from another
  // thread or the world's next change, at most `max_seconds`, then moves the
  // world's clock on by the time it waited. Returns the seconds waited.
  double rest(Engine& w, double max_seconds);
  // Whether the last rest ended on an event (input, a post) rather than at its time.
  bool woken() const { return woken_; }
  // Saves the last drawn frame (logical size) as a PNG.
  bool save_png(const std::string& path, std::string& error);
  // The last drawn frame's pixels: RGBA, rows of the frame's width, top row first.
  bool frame_pixels(std::vector<uint8_t>& rgba);
  // The last drawn frame's colour at a logical pixel (x right, y down from the
  // top left); false outside the frame.
  bool pixel(int x, int y, uint8_t rgba[4]);
  // The window point (in window coordinates) showing a screen point of the
  // world (pixels, origin bottom left), through the letterbox.
  void window_point(Vec3 screen, int& x, int& y) const;
  uint32_t window_id() const;
  bool debug_overlay() const { return debug_; }
  // Whether the window draws with SDL's software renderer, and that renderer's name.
  bool software() const { return software_; }
  const std::string& renderer_name() const { return renderer_name_; }
  // Frames drawn into the frame picture, and frames whose drawing was the
  // same as the frame before and so was kept instead of drawn again.
  uint64_t frames_drawn() const { return draw_count_ - kept_count_; }
  uint64_t frames_kept() const { return kept_count_; }
  // Of the frames drawn, those of which only the changed part was drawn again.
  uint64_t frames_partial() const { return partial_count_; }
  // Glyph pictures kept between frames (at least those of the last frame).
  void set_glyph_limit(size_t n) { max_glyphs_ = n; }
  size_t glyphs_kept() const { return glyphs_.size(); }
  // Called when a frame is about to be drawn in a new scene; the last drawn
  // frame (still the old scene's) can then be saved.
  std::function<void(const std::string& old_scene)> on_scene_change;

  // Device
  void open_url(const std::string& url) override;
  void set_orientation(Orientation o) override;
  void log(const std::string& line) override;
  // Shown along the bottom of the window for 10 seconds.
  void notice(const std::string& line) override;
  const std::string& last_notice() const { return notice_; }
  // Lines shown in a panel over the top of the picture until they are
  // replaced or cleared (an empty list): a scene file that did not load.
  void show_problems(std::vector<std::string> lines) { problems_ = std::move(lines); }
  const std::vector<std::string>& problems() const { return problems_; }
  // The live inspector (F2, or three fingers held): its model and what the
  // panel last drew. Made by open().
  Inspector& inspector() { return *inspector_; }
  const InspectorView& inspector_view() const { return iv_; }
  // The panel's box of a value ("TYPE.FIELD" or an object key) or of a kind
  // of box, as last drawn; null when it is not shown.
  const InspectorBox* inspector_box(InspectorBox::What what, const std::string& field = "") const;
  // Renderer
  void draw(World& w) override;
  bool drew(const Object& o) const override { return drawn_.contains(o); }
  bool still() const override;

 private:
  std::vector<DrawItem> items_;  // the frame's draw list, kept for its storage
  DrawnSet drawn_;
  // A glyph's picture at one pixel size (white, tinted when drawn).
  struct Glyph {
    SDL_Texture* tex = nullptr;  // null: nothing to draw (a space)
    int w = 0, h = 0, left = 0, top = 0;
    uint64_t used = 0;  // the last draw that asked for it
  };
  void handle(const SDL_Event& e);
  bool apply(const SDL_Event& e);
  // apply() by kind of event; each false when the event must wait for the next frame.
  bool apply_mouse(const SDL_Event& e, Input& in);
  bool apply_finger(const SDL_Event& e, Input& in);
  bool apply_key(const SDL_Event& e, Input& in);
  long touch_index(SDL_FingerID f) const;  // the finger's place in the input's touches, or -1
  Vec3 finger_screen(float nx, float ny) const;  // a finger's window-relative place on the screen
  Vec3 to_screen(float wx, float wy) const;
  void fitted_size(int display, int& w, int& h) const;
  // The window at the world's screen size, fitted to its display.
  void fit_window();
  bool ensure_target();
#ifdef __EMSCRIPTEN__
  // The page (sdl_web.cpp): the window takes the canvas's size on the page in
  // device pixels, and the frame the page's aspect ratio within the app's.
  void fit_canvas();
  // The finger's touch was cancelled by the browser, not lifted.
  static bool touch_cancelled(SDL_FingerID f);
  // Asks the browser to hold the screen in that orientation (an installed or
  // full-screen page only; elsewhere nothing happens).
  static void lock_orientation(bool landscape);
  // The software renderer's frames go to the canvas by the page's own
  // upload of the parts that changed since the last present (put_canvas).
  bool put_canvas();
  void mark_changed(const SDL_Rect& r);
  std::vector<SDL_Rect> changed_;  // frame pixels not yet on the canvas
  bool bars_ = true;               // the canvas's bars need painting
  std::vector<uint8_t> upload_;    // RGBA pixels of one part
  bool read_rgba(const SDL_Rect& r);  // sdl_web.cpp: the frame's pixels in r into upload_
#endif
  // A picture file of images/, in the frame's format (null: missing).
  struct Picture {
    SDL_Surface* surf = nullptr;  // kept for scaling on the software renderer
    SDL_Texture* tex = nullptr;
    uint32_t id = 0;
    int w = 0, h = 0;
  };
  const Picture* image(const std::string& file);
  Picture make_picture(SDL_Surface* s);  // takes the surface
  // On the software renderer: the picture scaled (and flipped) to w x h
  // pixels, made once and kept while it is drawn, so a frame copies it
  // pixel for pixel. The picture's own texture at its own size, and where
  // scaling beforehand does not pay (the hardware renderer, huge sizes).
  SDL_Texture* scaled(const Picture& p, int w, int h, int flip);
  // A text's picture at one size and colour, kept while it is drawn: its
  // glyphs put together once. False when the text is too large for one
  // picture; it is then drawn glyph by glyph.
  bool draw_text_picture(const TextLayout& l, float left, float top, float em, Color color);
  void sweep_caches();

  // A frame's drawing is recorded first, then replayed into the frame
  // picture, unless it is the same as the last frame's: then the picture
  // stays as it is.
  struct Op {
    SDL_Texture* tex = nullptr;
    uint32_t kind = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;  // fill colour, or the texture's colour and alpha
    uint32_t flip = 0;
    uint32_t flags = 0;  // kHasSrc, kWhole, kClip
    SDL_Rect src{};      // kHasSrc: the part of the texture; Clip: the clip rectangle
    SDL_FRect dst{};
    float angle = 0;
    uint32_t first = 0, count = 0;    // vertices (geometry) or points (lines)
    uint32_t ifirst = 0, icount = 0;  // indices (geometry)
    uint32_t serial = 0;  // the texture's contents (see stamp): a texture remade at a freed address differs
  };
  struct Canvas {
    std::vector<Op> ops;
    std::vector<SDL_Vertex> verts;
    std::vector<int> idx;
    std::vector<SDL_FPoint> pts;
    // Per op, filled in once the frame is recorded: the pixels it may touch
    // (inside its clip; empty for clip steps), its clip (w < 0: none) and a
    // hash of everything it draws.
    std::vector<SDL_Rect> bounds, clips;
    std::vector<uint64_t> keys;
    void reset();
    bool same(const Canvas& o) const;
    bool same_op(size_t i, const Canvas& o, size_t j) const;
  };
  struct Pen;
  struct SceneDraw;  // sdl_draw.cpp: the drawing of one frame of the scene
  void record(Op op) {
    if (op.tex) {
      op.serial = uint32_t(reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(op.tex)));
      if (op.serial == 0) unstamped_ = true;
    }
    if (oversized(op)) return record_clipped(op);
    canvas_.ops.push_back(op);
  }
  // A step reaching far beyond the frame, and the same clipped to it (sdl_clip.cpp).
  bool oversized(const Op& op) const;
  void record_clipped(Op op);
  void record_fill(SDL_FRect q, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  // Draws the recorded frame into the frame picture: whole, or only inside
  // `area` (the rest of the picture keeps the last frame's pixels).
  void replay(const SDL_Rect* area = nullptr);
  std::vector<SDL_FRect> fill_rects_;  // replay's rectangles of one fill
  // The first step worth drawing in `area`: those before an opaque fill
  // that covers it are hidden (0: none).
  size_t hidden_under_fill(const SDL_Rect& area) const;
  // replay()'s pictures ops[i .. j), all of one texture: more than one go as
  // one batch of triangles (quad_, quad_idx_ hold it).
  void replay_copies(size_t i, size_t j);
  std::vector<SDL_Vertex> quad_;
  std::vector<int> quad_idx_;
  // sdl_turn.cpp: on the software renderer, the turned picture ops[i] drawn
  // by draw_turned into the frame's pixels; false when SDL draws it.
  bool replay_turned(size_t i);
  std::vector<uint8_t> turn_px_;  // the frame texture's pixels under one turned picture
  // Each picture's drawn box (sdl_turn.h), by its surface: made with the
  // picture, whose surface lives as long as the player.
  std::unordered_map<const SDL_Surface*, ClipRect> drawn_boxes_;
  // The window's surface when the frame is drawn there and its pixels can be
  // written directly (32 bits, no lock, the renderer's output its size), with
  // what SDL has queued drawn first; null otherwise.
  SDL_Surface* window_pixels();
  // An opaque fill of `f` (a clear of an area when `clear`: no clip) straight
  // into the window's surface, when the frame is drawn there; false: SDL
  // draws it.
  bool fill_window(const SDL_FRect& f, Uint8 r, Uint8 g, Uint8 b, bool clear);
  void measure(Canvas& c) const;  // fills in bounds, clips and keys
  // The parts of the picture that differ between the last frame and this
  // one, as a few disjoint rectangles; false when that is too much to be
  // worth drawing in parts (then the frame is drawn whole).
  bool changed_parts(std::vector<SDL_Rect>& out);
  std::vector<SDL_Rect> parts_;  // the frame's changed parts
  std::vector<uint32_t> diff_a_, diff_b_;
  std::vector<uint64_t> diff_keys_a_, diff_keys_b_;
  std::vector<std::vector<int>> diff_trace_;
  bool exact_when_clipped(const Op& op) const;
  // Gives a texture whose contents were just made or changed a new serial.
  void stamp(SDL_Texture* t) {
    if (++tex_serial_ == 0) ++tex_serial_;  // 0 is "no serial"
    SDL_SetTextureUserData(t, reinterpret_cast<void*>(uintptr_t(tex_serial_)));
  }
  Canvas canvas_, last_;
  uint32_t tex_serial_ = 0;
  bool unstamped_ = false;  // the frame draws a texture without a serial: drawn whole
  // The frame picture does not hold the last recorded frame (none yet, a new
  // picture, the window changed, the renderer lost its textures).
  bool stale_ = true;
  bool partial_ = true;  // PlayerOptions::partial_redraws
  bool window_keeps_ = false;  // PlayerOptions::window_keeps_pixels
  bool fit_display_ = true;  // PlayerOptions::fit_display
  bool kept_ = false;    // the last draw kept the picture as it was
  bool shown_ = false;   // the window shows the frame picture as it is
  uint64_t presented_count_ = 0;
  Uint32 wake_event_ = 0;  // pushed by World::post from another thread while resting
  std::atomic<bool> resting_{false};
  bool woken_ = false;
  // The current picture of a video player as a texture, updated when it changes.
  SDL_Texture* video_texture(const VideoPlayer& vp);
  const Glyph& glyph(char32_t cp, int px);
  void sweep_glyphs();
  // Draws a layout whose box's left edge is at `left` and whose first line's
  // top is at `top` (pixels, y down), an em `em` pixels high; lines outside
  // the frame are skipped.
  void draw_layout(const TextLayout& l, float left, float top, float em, Color color);
  void draw_scene(Engine& w);
  void draw_ads(Engine& w);
  bool ad_click(float x, float y);  // true when an ad took the click
  void draw_overlay(Engine& w);
  void draw_notice(Engine& w);
  void draw_problems(Engine& w);
  // The inspector (sdl_inspector.cpp): its drawing, and the events it takes
  // while open (true: the game does not see the event).
  void draw_inspector(Engine& w);
  bool inspector_event(const SDL_Event& e);
  void inspector_tick();
  void inspector_click(float x, float y);  // frame pixels, y down
  void inspector_commit();
  struct InspectorDraw;  // sdl_inspector.cpp: the drawing of one frame of the panel
  // inspector_event() by kind of event.
  void inspector_fingers(const SDL_Event& e);  // a finger down or up
  void inspector_toggle();                     // F2
  void inspector_pointer(const SDL_Event& e);  // the mouse or a finger
  void inspector_wheel(const SDL_Event& e);
  void inspector_key(SDL_Keycode k);
  void record_clip(const SDL_Rect* r);
  std::unique_ptr<Inspector> inspector_;
  InspectorView iv_;

  Engine* world_ = nullptr;
  bool started_ = false;   // SDL video and SDL_image are up
  bool attached_ = false;  // plugged into the world as device and renderer
  Services before_;        // the world's services before that
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* target_ = nullptr;
  // On the software renderer with the window at the frame's size, frames
  // drawn whole go straight into the window. SDL does not promise that the
  // window keeps its pixels after a present, so a frame kept or drawn in
  // parts uses the frame texture, which does, unless the window keeps them
  // (window_keeps_): then every frame goes there.
  bool direct_ = false;
  uint32_t whole_run_ = 0;  // frames drawn whole in a row
  SDL_Texture* frame_target() const { return direct_ ? nullptr : target_; }
  Picture disc_;  // a white anti-aliased disc for circles and corners
  int target_w_ = 0, target_h_ = 0;
  std::string images_dir_;
  std::unordered_map<std::string, Picture> images_;  // no texture: missing file
  uint32_t next_picture_ = 1;
  bool software_ = false;
  std::string renderer_name_;
  Uint32 frame_format_ = SDL_PIXELFORMAT_ARGB8888;    // the window's
  Uint32 picture_format_ = SDL_PIXELFORMAT_ARGB8888;  // the same with alpha
  // Scaled pictures and text pictures, by what they show; `used`: the last draw.
  struct Cached {
    SDL_Texture* tex = nullptr;
    uint64_t used = 0;
    size_t bytes = 0;
    int x = 0, y = 0, w = 0, h = 0;  // text: the picture's place from the text's origin
  };
  std::unordered_map<uint64_t, Cached> scaled_, texts_;
  size_t cache_bytes_ = 0;
  uint64_t kept_count_ = 0, partial_count_ = 0;
  std::unordered_map<uint64_t, Glyph> glyphs_;  // by pixel size and code point
  size_t max_glyphs_ = 8192;                     // more kept after a frame: those it did not draw go
  struct VideoTex {
    std::unique_ptr<VideoTexture> tex = std::make_unique<VideoTexture>();
    SDL_Texture* shown = nullptr;  // null: no frame
    uint64_t key = ~0ull;  // the player's picture_key() the texture shows
    uint64_t drawn = 0;    // the draw that last used it
  };
  std::unordered_map<const VideoPlayer*, VideoTex> videos_;
  bool font_logged_ = false;
  bool debug_ = false;
  std::string notice_;
  std::vector<std::string> problems_;
  uint32_t notice_until_ = 0;  // SDL ticks
  uint64_t drawn_serial_ = 0;
  std::string drawn_scene_;
  uint64_t draw_count_ = 0;
  double last_present_ = 0;
  float frame_ms_ = 0;

  // Input state kept from events only.
  std::deque<SDL_Event> queue_;
  bool press_fresh_ = false;  // a press not yet seen by a frame
  bool back_fresh_ = false;
  int pointer_finger_ = -1;   // the touch that drives the pointer
  int next_touch_id_ = 0;
  std::map<int64_t, int> finger_ids_;  // SDL finger -> Touch::id
  bool closed_ = false;
};

}  // namespace taman::sdl
