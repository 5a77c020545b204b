// The ads of a client that draws nothing itself (the simulated service) as a
// child sees them, drawn over the scene, and clicks on them: a banner at its place, an interstitial or a rewarded video over the
// whole screen with a close button (and, for the video, the countdown to the
// reward point and a "leave" link).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/world.h"
#include "sdl_player.h"

namespace taman::sdl {

namespace {

AdScreen* screen_of(World& w) { return dynamic_cast<AdScreen*>(w.services().ads); }

bool inside(const SDL_FRect& r, float x, float y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

uint8_t u8c(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

AdBoxes ad_boxes(AdScreen& sim, int width, int height) {
  AdBoxes b;
  const float W = float(width), H = float(height);
  // One service unit: 1/360 of the shorter side, as on a 360-unit-wide phone.
  const float u = std::max(std::min(W, H) / 360.0f, 0.01f);
  for (const AdScreen::Banner& v : sim.banners()) {
    int wu = 0, hu = 0;
    banner_units(v.size, int(H / u), wu, hu);
    float pw = wu == 0 ? W : std::min(float(wu) * u, W), ph = std::min(float(hu) * u, H);
    float x = (W - pw) / 2, y = 0;
    switch (v.position) {
      case BannerPosition::Top: break;
      case BannerPosition::Bottom: y = H - ph; break;
      case BannerPosition::TopLeft: x = 0; break;
      case BannerPosition::TopRight: x = W - pw; break;
      case BannerPosition::BottomLeft: x = 0, y = H - ph; break;
      case BannerPosition::BottomRight: x = W - pw, y = H - ph; break;
      case BannerPosition::Center: y = (H - ph) / 2; break;
    }
    b.banners.push_back({v.id, v.size, SDL_FRect{x, y, pw, ph}});
  }
  if (auto f = sim.full_screen()) {
    b.full = true;
    b.kind = f->kind;
    b.screen = {0, 0, W, H};
    const float s = 32 * u, m = 10 * u;
    b.close = {W - s - m, m, s, s};
    if (f->kind == AdKind::Video) b.leave = {m, H - 30 * u - m, 110 * u, 30 * u};
    b.seconds_to_reward = f->rewarded ? 0 : std::max(0.0, f->reward_after - f->shown_for);
    b.reward_after = f->reward_after;
    b.rewarded = f->rewarded;
  }
  return b;
}

// A click at a point of the frame (pixels, y down): the ad on top takes it.
bool Player::ad_click(float x, float y) {
  AdScreen* sim = world_ ? screen_of(*world_) : nullptr;
  if (!sim) return false;
  AdBoxes b = ad_boxes(*sim, target_w_, target_h_);
  if (b.full) {
    if (inside(b.close, x, y)) sim->close();
    else if (b.leave.w > 0 && inside(b.leave, x, y)) sim->leave();
    return true;  // the scene below takes no input
  }
  for (const AdBoxes::Banner& bn : b.banners)
    if (inside(bn.rect, x, y)) return sim->tap_banner(), true;
  return false;
}

void Player::draw_ads(Engine& w) {
  AdScreen* sim = screen_of(w);
  if (!sim) return;
  AdBoxes b = ad_boxes(*sim, target_w_, target_h_);
  const float u = std::max(std::min(float(target_w_), float(target_h_)) / 360.0f, 0.01f);
  auto fill = [&](SDL_FRect r, Color c) { record_fill(r, u8c(c.r), u8c(c.g), u8c(c.b), u8c(c.a)); };
  auto label = [&](const std::string& s, float x, float y, float em, Color c, bool centre_in = false, float box_w = 0) {
    TextLayout l = lay_out(w.font(), s, {0, false, Align::Left, false});
    if (l.lines.empty()) return;
    if (centre_in) x += (box_w - l.lines[0].width * em) / 2;
    draw_layout(l, x, y, em, c);
  };
  for (const AdBoxes::Banner& bn : b.banners) {
    const SDL_FRect& r = bn.rect;
    fill(r, {0.98f, 0.85f, 0.25f, 1});
    fill({r.x, r.y, r.w, std::max(1.0f, u)}, {0.55f, 0.42f, 0.05f, 1});
    fill({r.x, r.y + r.h - std::max(1.0f, u), r.w, std::max(1.0f, u)}, {0.55f, 0.42f, 0.05f, 1});
    const float em = std::clamp(r.h * 0.36f, 8.0f, 15 * u);
    label(std::string("Ad - simulated banner ") + banner_size_name(bn.size), r.x, r.y + (r.h - em * 1.2f) / 2,
          em, {0.2f, 0.15f, 0.02f, 1}, true, r.w);
  }
  if (!b.full) return;
  const bool video = b.kind == AdKind::Video;
  fill(b.screen, video ? Color{0.08f, 0.1f, 0.22f, 1} : Color{0.18f, 0.45f, 0.62f, 1});
  const float W = float(target_w_), H = float(target_h_);
  label(video ? "Simulated rewarded video" : "Simulated interstitial ad", 0, H * 0.38f, 22 * u, {1, 1, 1, 1}, true, W);
  label("Test ad - no network", 0, H * 0.38f + 30 * u, 12 * u, {0.85f, 0.9f, 1, 1}, true, W);
  if (video) {
    char text[64];
    if (b.rewarded) std::snprintf(text, sizeof text, "Reward granted");
    else std::snprintf(text, sizeof text, "Reward in %d s", int(std::ceil(b.seconds_to_reward)));
    const float m = 10 * u;
    fill({m, m, 120 * u, 26 * u}, {0, 0, 0, 0.45f});
    label(text, m + 6 * u, m + 5 * u, 13 * u, b.rewarded ? Color{0.5f, 1, 0.55f, 1} : Color{1, 1, 1, 1});
    // How far the video has played towards its reward point.
    const float total = 150 * u;
    const float done = b.rewarded ? 1.0f : 1.0f - float(b.seconds_to_reward) / std::max(1e-3f, float(b.reward_after));
    fill({(W - total) / 2, H * 0.62f, total, 6 * u}, {1, 1, 1, 0.25f});
    fill({(W - total) / 2, H * 0.62f, total * std::clamp(done, 0.0f, 1.0f), 6 * u}, {1, 0.8f, 0.2f, 1});
    fill(b.leave, {1, 1, 1, 0.15f});
    label("leave >", b.leave.x, b.leave.y + 7 * u, 13 * u, {1, 1, 1, 1}, true, b.leave.w);
  }
  fill(b.close, {0, 0, 0, 0.55f});
  label("X", b.close.x, b.close.y + 3 * u, 22 * u, {1, 1, 1, 1}, true, b.close.w);
}

}  // namespace taman::sdl
