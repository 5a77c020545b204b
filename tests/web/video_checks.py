"""The video checks of the browser test (tests/web/browser_test.py calls run):
  - the demo's video playtest passes in the page;
  - frames 0, 199 and 57 of the demo's video (the last two reached by exact
    seeks) match the desktop player's pictures of the same frames;
  - scrubbing by touch on the live Video Hewan page moves the video to
    floor(value x frames) and changes the picture;
  - the video's sound plays through the page's audio while the video plays,
    and stops with it;
  - a video playing on in the page is shown from the browser's decoder
    (WebCodecs, counted by the page): stepped through its frames at its
    rate, every frame shown equals FFmpeg's of the same number, also after a
    jump back, and the browser's frames come again after the jump;
  - with WebCodecs off (?webcodecs=0) the playtest, the frames and playing
    on still pass, through FFmpeg alone;
  - videos that cannot be played give the same debug-log lines in the page
    as on the desktop (tests/fixtures/video_app's "bad" scene);
  - benchmarks: showing a frame of the 640x360 video in the page against the
    desktop player's cost for the same frame, through FFmpeg in the page and
    through the browser's decoder (the main thread's time per frame while
    playing on); printed, never a failure.
"""
import io
import json
import math
import os
import shutil
import struct
import subprocess
import time

from PIL import Image, ImageChops

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DEMO = os.path.join(ROOT, "content", "demo")
FIXTURE = os.path.join(ROOT, "tests", "fixtures", "video_app")
FRAMES = ["video-0.png", "video-199.png", "video-57.png"]
# The slider's track on the 1280x720 page (y from the top) and the value at
# the finger's last point.
SLIDER_Y = 720 - 162
SCRUB_X = 503.5  # value 0.3025: frame 60 of 200, half a frame from either neighbour
VIDEO_BOX = (294, 125, 985, 513)  # the picture on the page
DESKTOP_ENV = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_RENDER_DRIVER="software", SDL_AUDIODRIVER="dummy")


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def failures_text(res):
    return "".join("\n      " + f for f in res["failures"])


def live_script(bt, d, text):
    """Plays a script on the running page at once; returns its result."""
    d.execute_script("try { Module.FS.mkdir('/run'); } catch (e) {}"
                     "Module.FS.writeFile('/run/live.play', arguments[0]); Module.tamanResult = null;"
                     "Module._taman_live_script();", text)
    return d.execute_script("return Module.tamanResult")


def touch(d, kind, x=None, y=None):
    points = [] if x is None else [{"x": x, "y": y, "id": 1}]
    d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})


def video_picture(d):
    return Image.open(io.BytesIO(d.get_screenshot_as_png())).convert("RGB").crop(VIDEO_BOX)


def read_number(bt, d, field):
    """A field's number on the live page, read back from the expectation that fails with it."""
    res = live_script(bt, d, f"expect field {field} -1\n")
    for word in reversed(" ".join(res["failures"]).replace(",", " ").replace(")", " ").split()):
        try:
            return float(word)
        except ValueError:
            pass
    return None


def video_stats(d):
    return d.execute_script("return Object.assign({started: 0, browser: 0, fallback: 0, restarts: 0, off: [],"
                            " main_ms: 0, receive_ms: 0}, Module.tamanVideoStats || {})")


def check_live_play(bt, d, base, query, browser):
    """The Video Hewan page plays on for a second and a half: from the browser's
    decoder when `browser`, else from FFmpeg alone."""
    res = bt.run_script(d, base, "play/web_video_page.play", query)
    bt.check(not res["failures"], "the Video Hewan page opens live" + failures_text(res))
    time.sleep(0.3)
    still = video_stats(d)["started"]
    live_script(bt, d, "tap Putar\n")
    time.sleep(1.5)
    live_script(bt, d, "tap Jeda\n")
    frame = read_number(bt, d, "Layar video_player.frame")
    st = video_stats(d)
    played = frame is not None and frame >= 20
    if browser:
        ok = played and still == 0 and st["started"] == 1 and st["browser"] >= 20 and st["browser"] > st["fallback"] \
            and not st["off"]
        what = "the browser's decoder starts when the video plays on, and playing on shows its frames"
    else:
        ok = played and st["browser"] == 0 and st["fallback"] >= 20
        what = "with WebCodecs off the video plays on through FFmpeg in the page"
    bt.check(ok, f"{what} (decoders started {still} still, {st['started']} playing; to frame {frame}:"
                 f" {st['browser']} frames from the browser, {st['fallback']} from FFmpeg, off: {st['off']})")


# Steps through the demo's video at its rate, as a playing video_player shows
# it, then jumps back and plays on: each frame's time to show, whether it came
# from the browser, and how many of its pixels differ from FFmpeg's frame.
STEPPED = """
var args = arguments, done = args[args.length - 1];
(async function () {
  var n = Module.ccall('taman_bench_steps_open', 'number', ['string'], [args[0]]);
  if (n <= 0) return done({error: 'the video does not open'});
  var order = [];
  for (var i = 0; i < 150; ++i) order.push(i);
  for (var i = 30; i < 100; ++i) order.push(i);
  var steps = [], rate = args[1], tolerance = args[2], before = null;
  for (var k = 0; k < order.length; ++k) {
    await new Promise(function (r) { setTimeout(r, 1000 / rate); });
    var st = Module.tamanVideoStats || {browser: 0, receive_ms: 0};
    var had = st.browser;
    var us = Module._taman_bench_steps_show(order[k]);
    st = Module.tamanVideoStats || st;
    if (!before) before = Object.assign({}, st);
    steps.push({frame: order[k], us: us, browser: st.browser > had,
                far: Module._taman_bench_steps_differ(order[k], tolerance)});
  }
  var after = Object.assign({}, Module.tamanVideoStats);
  Module._taman_bench_steps_close();
  done({steps: steps, receive_ms: after.receive_ms - before.receive_ms, off: after.off, width: args[3]});
})().catch(function (e) { done({error: String(e)}); });
"""


def check_stepped(bt, d, base):
    """The browser's frames against FFmpeg's, frame by frame; the result for the benchmark."""
    bt.run_script(d, base, "play/web_video_page.play")
    r = d.execute_async_script(STEPPED, "hewan.mp4", 30, bt.TOLERANCE, 640)
    if r.get("error"):
        bt.check(False, f"the stepped video runs in the page: {r['error']}")
        return None
    steps = r["steps"]
    limit = bt.MAX_DIFFERENT * 640 * 360
    wrong = [s["frame"] for s in steps if s["us"] < 0 or s["far"] < 0 or s["far"] > limit]
    first, second = steps[:150], steps[150:]
    from_browser = sum(s["browser"] for s in first)
    again = sum(s["browser"] for s in second[1:])
    bt.check(not wrong, "every frame shown while playing on and after a jump is FFmpeg's frame of that number"
                        + (f" (not: frames {wrong[:10]})" if wrong else ""))
    bt.check(from_browser >= 75 and not second[0]["browser"] and again >= 35 and not r["off"],
             f"playing on shows the browser's frames ({from_browser} of 150), the jump back is decoded in the"
             f" page and the browser's frames come again after it ({again} of 69; off: {r['off']})")
    return r


def check_touch_scrub(bt, d, base):
    res = bt.run_script(d, base, "play/web_video_page.play")
    bt.check(not res["failures"], "the Video Hewan page opens live" + failures_text(res))
    before = video_picture(d)
    touch(d, "touchStart", 640, SLIDER_Y)
    for x in (600, 560, 520, SCRUB_X):
        d.execute_script("return new Promise(function (r) { requestAnimationFrame(function () { requestAnimationFrame(r); }); })")
        touch(d, "touchMove", x, SLIDER_Y)
    d.execute_script("return new Promise(function (r) { requestAnimationFrame(function () { requestAnimationFrame(r); }); })")
    touch(d, "touchEnd")
    d.execute_script("return new Promise(function (r) { setTimeout(r, 300); })")
    # The slider's value, read back from the expectation that fails with it.
    res = live_script(bt, d, "expect field Penggeser slider.value -1\n")
    found = " ".join(res["failures"])
    value = None
    for word in found.replace(",", " ").replace(")", " ").split():
        try:
            v = float(word)
        except ValueError:
            continue
        if 0 <= v <= 1:
            value = v
    if value is None:
        bt.check(False, "the slider's value after the touch scrub is read back: " + found)
        return
    frame = math.floor(f32(f32(value) * 200))
    res = live_script(bt, d, f"expect field Layar video_player.frame {frame}\n")
    bt.check(not res["failures"] and 0 < frame < 200,
             f"a touch scrub to value {value} moves the video to frame {frame}" + failures_text(res))
    d.execute_script("return new Promise(function (r) { requestAnimationFrame(function () { requestAnimationFrame(r); }); })")
    after = video_picture(d)
    changed = ImageChops.difference(before, after).getbbox() is not None
    bt.check(changed, "the picture changes with the touch scrub")


# Adds up the energy of what the page's audio output plays (SDL fills a
# script processor's buffers; the page's own handler runs first).
SOUND_METER = """
window.tamanSound = {energy: 0, blocks: 0};
(function () {
  var make = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function () {
    var node = make.apply(this, arguments), handler = null;
    Object.defineProperty(node, 'onaudioprocess', {
      get: function () { return handler; },
      set: function (f) {
        handler = f;
        node.addEventListener('audioprocess', function (e) {
          f.call(node, e);
          var c = e.outputBuffer.getChannelData(0), s = 0;
          for (var i = 0; i < c.length; ++i) s += c[i] * c[i];
          window.tamanSound.energy += s;
          window.tamanSound.blocks += 1;
        });
      }
    });
    return node;
  };
})();
"""


def sound_over(d, seconds):
    """The energy and the number of the audio output's blocks played in that time."""
    a = d.execute_script("return Object.assign({}, window.tamanSound)")
    time.sleep(seconds)
    b = d.execute_script("return Object.assign({}, window.tamanSound)")
    return b["energy"] - a["energy"], b["blocks"] - a["blocks"]


def check_sound(bt, d, base):
    d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": SOUND_METER})
    bt.run_script(d, base, "play/web_video_page.play")
    quiet, blocks = sound_over(d, 0.5)
    live_script(bt, d, "tap Putar\n")
    playing, _ = sound_over(d, 0.6)
    live_script(bt, d, "tap Jeda\n")
    time.sleep(0.4)  # what was queued ahead plays out
    paused, _ = sound_over(d, 0.6)
    bt.check(blocks > 0 and quiet == 0 and playing > 1 and paused == 0,
             f"the video's sound plays in the page while it plays and stops with a pause"
             f" (energy {quiet:.1f} before, {playing:.1f} playing, {paused:.1f} paused; {blocks} audio blocks)")


def log_lines(text, app_dir):
    """The debug-log lines of a run, with the app folder's path as in the page."""
    return [l.replace(app_dir, "/app") for l in text.splitlines() if l.strip()]


def check_bad_videos(bt, d, web_dir, site, base, taman, tmp):
    # The fixture app in a page of its own: the same player, its own package.
    page = os.path.join(site, "video-app")
    os.makedirs(page)
    for f in ["index.html", "taman.js", "taman.wasm"]:
        shutil.copy(os.path.join(web_dir, f), page)
    subprocess.run(["python3", "/usr/share/emscripten/tools/file_packager.py", os.path.join(page, "taman.data"),
                    "--preload", FIXTURE + "@/app",
                    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                    "--js-output=" + os.path.join(page, "taman-data.js")],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.copy(os.path.join(HERE, "web_video_bad.play"), page)
    r = subprocess.run([taman, "run", FIXTURE, "--store", os.path.join(tmp, "bad.db"), "--script",
                        os.path.join(HERE, "web_video_bad.play")],
                       env=DESKTOP_ENV, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    desk = log_lines(r.stderr, FIXTURE)
    d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source":
        "window.tamanConsole = []; ['log', 'warn', 'error'].forEach(function (k) { var f = console[k];"
        " console[k] = function () { window.tamanConsole.push(Array.prototype.join.call(arguments, ' ')); f.apply(console, arguments); }; });"})
    res = bt.run_script(d, base + "/video-app", "web_video_bad.play")
    shown = d.execute_script("return window.tamanConsole")
    web = log_lines("\n".join(shown), "/app")
    bt.check(r.returncode == 0 and not res["failures"] and len(desk) >= 5 and all(l in web for l in desk),
             f"videos that cannot be played give the desktop's {len(desk)} lines in the page" + failures_text(res)
             + "".join("\n      missing: " + l for l in desk if l not in web)
             + "".join("\n      the page's: " + l for l in web if l not in desk))


def run_bench(bt, d, base, taman, tmp, stepped):
    """Showing the demo's frames in the page and on the desktop (SDL's software
    renderer both), printed; the page's first round only warms it up. The
    browser's route: the main thread's time per frame it gave while stepped
    at the video's rate (showing it, feeding the decoder, taking frames in)."""
    bt.run_script(d, base, "play/web_video_page.play")
    d.execute_script("Module.ccall('taman_bench_video', null, ['string', 'number'], ['hewan.mp4', 1]);"
                     "Module.tamanBench = null; Module.ccall('taman_bench_video', null, ['string', 'number'], ['hewan.mp4', 5]);")
    web = d.execute_script("return Module.tamanBench")
    if not web or web.get("error"):
        bt.check(False, f"the page's video benchmark runs: {web}")
        return
    line = (f"bench: showing a {web['width']}x{web['height']} frame in the page: {web['show_us']:.0f} us"
            f" (bare decode {web['bare_us']:.0f} us, the conversion alone {web['convert_us']:.0f} us)")
    route = None
    if stepped:
        served = [st for st in stepped["steps"] if st["browser"]]
        if served:
            route = (sum(st["us"] for st in served) + stepped["receive_ms"] * 1e3) / len(served)
            line += f"; through the browser's decoder {route:.0f} us of the main thread ({len(served)} frames)"
    bench = os.path.join(os.path.dirname(taman), "bench", "taman_bench")
    if os.path.exists(bench):
        result = os.path.join(tmp, "video-bench.json")
        subprocess.run([bench, "--benchmark_filter=BM_VideoShowVsDecode/0", "--benchmark_out=" + result,
                        "--benchmark_out_format=json"], env=DESKTOP_ENV, capture_output=True)
        try:
            with open(result) as f:
                desk = json.load(f)["benchmarks"][0]
            line += (f"; on the desktop {desk['show_us']:.0f} us (bare decode {desk['bare_us']:.0f} us):"
                     f" page / desktop {web['show_us'] / desk['show_us']:.2f}x, decoding alone"
                     f" {web['bare_us'] / desk['bare_us']:.2f}x")
            if route is not None:
                line += f"; the browser's route / desktop {route / desk['show_us']:.2f}x"
        except (OSError, ValueError, KeyError, IndexError):
            line += "; the desktop's benchmark gave no figures"
    print(line, flush=True)


def check_playtest_and_frames(bt, d, base, desk, out, query, said):
    res = bt.run_script(d, base, "play/media_video.play", query)
    bt.check(not res["failures"], f"the demo's video playtest passes in the page{said}" + failures_text(res))
    res = bt.run_script(d, base, "play/web_video_frames.play", query)
    bt.check(not res["failures"], f"the page seeks the video to frames 199 and 57{said}" + failures_text(res))
    for name in FRAMES:
        web_png = os.path.join(out, ("web-off-" if query else "web-") + name)
        with open(web_png, "wb") as f:
            f.write(bt.read_file(d, "/shots/" + name))
        bt.compare(web_png, os.path.join(desk, name), name + said)


def run(bt, d, base, web_dir, site, taman, tmp, out):
    """bt: the browser test's module (check, run_script, read_file, compare)."""
    for f in ["media_video.play"]:
        shutil.copy(os.path.join(DEMO, "tests", f), os.path.join(site, "play"))
    desk = os.path.join(tmp, "desktop-video")
    r = subprocess.run([taman, "run", DEMO, "--platform", "html", "--store", os.path.join(tmp, "video.db"), "--script",
                        os.path.join(HERE, "web_video_frames.play"), "--screenshots", desk],
                       env=DESKTOP_ENV, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    bt.check(r.returncode == 0, "the desktop player plays the video frames script" + (": " + r.stderr[-500:] if r.returncode else ""))
    for name in FRAMES:
        shutil.copy(os.path.join(desk, name), os.path.join(out, "desktop-" + name))
    check_playtest_and_frames(bt, d, base, desk, out, "", "")

    check_touch_scrub(bt, d, base)
    check_sound(bt, d, base)
    check_live_play(bt, d, base, "", True)
    stepped = check_stepped(bt, d, base)
    run_bench(bt, d, base, taman, tmp, stepped)
    # The browser's decoder switched off: FFmpeg alone, as in a browser without WebCodecs.
    check_playtest_and_frames(bt, d, base, desk, out, "&webcodecs=0", " (WebCodecs off)")
    check_live_play(bt, d, base, "&webcodecs=0", False)
    check_bad_videos(bt, d, web_dir, site, base, taman, tmp)
