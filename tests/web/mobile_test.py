"""The web player on phones, tablets and laptops, in headless Chromium.

Called by browser_test.py with its helpers; each check opens its own browser
(a fresh profile, so a fresh store and no kept files):
  - the download's compressed size, and a plain load with no failed request
    and no console warning of the page's own;
  - devices: at a phone (portrait and landscape), a tablet and a laptop,
    emulated with their device pixel ratio and touch, the page's canvas has
    the device's pixels and shows the menu and, after a finger taps its
    button, the fruit page, as the desktop player draws them at that size;
  - the settings page, the one laid out for portrait too: on a phone and a
    3:4 tablet held upright, in landscape and turned to portrait by a finger
    on "Layar Tegak", and on the phone turned, every button and text lies in
    the frame, off the banner; "Layar Mendatar" turns it back, and the menu
    opened from portrait is landscape;
  - touch: a finger drags the fruit onto its basket (the score reaches the
    store), two fingers light two stars at once;
  - offline: after one visit the page starts with the server gone and the
    store still holds the child's name; a rebuilt page is taken on the next
    visit, with the store kept;
  - quitting: "Selesai" lies inside the viewport, the canvas not displayed;
  - speed: with the CPU slowed 4x, the player's own work per frame on the
    menu, a drag page and the dancing page, and the same scene's frame work
    in the page against the desktop player's.
"""
import base64
import http.server
import io
import json
import os
import re
import sqlite3
import statistics
import subprocess
import threading
import time

from PIL import Image, ImageChops, ImageStat

# name: CSS width, height, device pixel ratio, a phone or tablet (mobile)
DEVICES = {
    "phone-portrait": (412, 915, 2.625, True),
    "phone-landscape": (915, 412, 2.625, True),
    "tablet": (820, 1180, 2, True),
    "laptop": (1280, 800, 1.25, False),
}
# The demo's orthographic sizes by aspect ratio (shell.md), for finding a
# button's place on the screen from its place in the scene.
SIZES = [(1.4, 6.64), (1.51, 5.92), (1.65, 5.55), (1.7, 5.32), (1.75, 5.2), (1.8, 5.0)]
EDITOR_SIZE = 5.0
TO_MENU = """wait 1f
wait 2.5s
wait 1f
expect scene main
tap "Ayo Mulai"
wait 1f
"""
# Frame work budget on a phone (60 frames a second, with room for the browser).
BUDGET_MS = 12.0


def ortho(aspect):
    for bound, size in SIZES:
        if aspect < bound:
            return size
    return EDITOR_SIZE


def frame_box(canvas_w, canvas_h, frame_w, frame_h):
    """Where the frame lies in the canvas (device pixels), scaled to fit."""
    s = min(canvas_w / frame_w, canvas_h / frame_h)
    return (canvas_w - frame_w * s) / 2, (canvas_h - frame_h * s) / 2, s


def css_point(dev, frame, world):
    """The CSS pixel of a world point (the main camera at 0, 0)."""
    (w, h, dpr, _), (fw, fh) = dev, frame
    size = ortho(fw / fh)
    px = fw / 2 + world[0] * (fh / 2) / size
    py = fh / 2 - world[1] * (fh / 2) / size
    x0, y0, s = frame_box(round(w * dpr), round(h * dpr), fw, fh)
    return (x0 + px * s) / dpr, (y0 + py * s) / dpr


class Ctx:
    """What browser_test.py hands over: its helpers (browser, run_script,
    wait_synced, read_file, check), the tolerance of its picture comparison,
    the site's folder, the desktop program, the demo, the output folder."""

    def __init__(self, **kw):
        self.__dict__.update(kw)

    def compare_images(self, a, b, what, resampled=False):
        """The browser test's rule: few pixels differ by more than the
        tolerance. A `resampled` picture went through the browser's scaling
        (a canvas box of a fractional number of device pixels, as 412 CSS
        pixels at 2.625): every edge moves by a fraction of a pixel, so there
        each quarter of the picture must be within 4 levels on average (a
        quarter not drawn differs by a hundred or more)."""
        if a.size != b.size:
            self.check(False, f"{what}: the page's picture is {a.size}, the desktop's {b.size}")
            return
        diff = ImageChops.difference(a.convert("RGB"), b.convert("RGB"))
        if resampled:
            w, h = diff.size
            quarters = [diff.crop((x, y, x + w // 2, y + h // 2)) for x in (0, w // 2) for y in (0, h // 2)]
            worst = max(sum(ImageStat.Stat(q).mean) / 3 for q in quarters)
            self.check(worst <= 4, f"{what} matches the desktop's picture (resampled by the browser: "
                       f"the worst quarter differs by {worst:.2f} levels on average)")
            return
        far = diff.point(lambda v: 255 if v > self.tolerance else 0).convert("L").point(lambda v: 255 if v else 0)
        share = far.histogram()[255] / (a.size[0] * a.size[1])
        self.check(share <= self.max_different, f"{what} matches the desktop's picture ({share:.4%} of the pixels differ "
                   f"by more than {self.tolerance})")


class Server:
    """The site on 127.0.0.1; while `offline`, every request fails as with no network."""

    def __init__(self, root):
        state = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *a, **kw):
                super().__init__(*a, directory=root, **kw)

            def handle_one_request(self):
                if state.offline:
                    self.close_connection = True
                    return
                super().handle_one_request()

            def send_error(self, code, *a, **kw):
                state.errors.append(f"{code} {self.path}")
                super().send_error(code, *a, **kw)

            def log_message(self, *a):
                pass
        self.offline = False
        self.errors = []  # the requests that failed, as "404 /favicon.ico"
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.base = f"http://127.0.0.1:{self.httpd.server_address[1]}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def emulate(d, dev):
    w, h, dpr, mobile = dev
    d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                      {"width": w, "height": h, "deviceScaleFactor": dpr, "mobile": mobile})
    d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})


def page_shot(d):
    png = d.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})["data"]
    return Image.open(io.BytesIO(base64.b64decode(png))).convert("RGBA")


def touch(d, kind, points):
    d.execute_cdp_cmd("Input.dispatchTouchEvent", {
        "type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for i, x, y in points]})


def tap(d, x, y):
    touch(d, "touchStart", [(0, x, y)])
    time.sleep(0.15)
    touch(d, "touchEnd", [])


def finger_drag(d, a, b, steps=12):
    touch(d, "touchStart", [(0, a[0], a[1])])
    time.sleep(0.1)
    for i in range(1, steps + 1):
        t = i / steps
        touch(d, "touchMove", [(0, a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)])
        time.sleep(0.03)
    time.sleep(0.1)
    touch(d, "touchEnd", [])


def desktop(ctx, script_text, size, name):
    """Runs a script in the desktop player at SIZE; returns its screenshot folder."""
    folder = os.path.join(ctx.tmp, "desk-" + name)
    os.makedirs(folder, exist_ok=True)
    script = os.path.join(folder, "script.play")
    with open(script, "w") as f:
        f.write(script_text)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_RENDER_DRIVER="software", SDL_AUDIODRIVER="dummy")
    r = subprocess.run([ctx.taman, "run", ctx.demo, "--platform", "html", "--size", "%dx%d" % size,
                        "--store", os.path.join(folder, "store.db"), "--script", script, "--screenshots", folder],
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    ctx.check(r.returncode == 0, f"{name}: the desktop player runs the script" + (": " + r.stderr[-300:] if r.returncode else ""))
    return folder


def put_play(ctx, name, text):
    with open(os.path.join(ctx.site, "play", name), "w") as f:
        f.write(text)
    return "play/" + name


def store_values(ctx, d):
    """The page's settings store, read with SQLite: key -> value."""
    path = d.execute_script(
        "var n = Module.FS.readdir('/store').filter(function (n) { return n[0] != '.'; });"
        "return n.length ? '/store/' + n[0] + '/settings.db' : null;")
    if not path:
        return {}
    f = os.path.join(ctx.tmp, "store-copy.db")
    with open(f, "wb") as out:
        out.write(ctx.read_file(d, path))
    with sqlite3.connect(f) as db:
        return dict(db.execute("SELECT key, value FROM settings"))


def wait_for(d, js, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        v = d.execute_script(js)
        if v:
            return v
        time.sleep(0.2)
    return None


# The menu once the ad banner has come.
MENU_SCRIPT = TO_MENU + 'wait 2s\nscreenshot "m-menu.png"\n'


def run_frozen(d, base, script, timeout=300):
    """Like run_script, but the page then stays on the script's last frame
    (no live frame runs) until Module.preMainLoop is cleared; the page's
    main starts after its load event, once the player is fetched."""
    d.get(f"{base}/index.html?script={script}")
    d.execute_script("Module.preMainLoop = function () { return Module.tamanResult && Module.tamanResult.done ? false : undefined; };")
    r = wait_for(d, "return Module.tamanResult && Module.tamanResult.done ? Module.tamanResult : null", timeout)
    if not r:
        raise RuntimeError(f"{script}: the page did not finish the script")
    time.sleep(0.2)
    return r


def check_devices(ctx):
    """Each device: the menu, a finger's tap on "Isi Keranjang", its page."""
    script = put_play(ctx, "mobile_menu.play", MENU_SCRIPT)
    for name, dev in DEVICES.items():
        d = ctx.browser(os.path.join(ctx.tmp, "profile-" + name))
        try:
            emulate(d, dev)
            res = run_frozen(d, ctx.base, script)
            ctx.check(not res["failures"], f"{name}: the page reaches the menu" + "".join("\n      " + f for f in res["failures"]))
            w, h, dpr, _ = dev
            cw, ch = d.execute_script("return [Module.canvas.width, Module.canvas.height]")
            ctx.check((cw, ch) == (round(w * dpr), round(h * dpr)),
                      f"{name}: the canvas has the device's pixels ({cw}x{ch} for {w}x{h} at {dpr})")
            menu = Image.open(io.BytesIO(ctx.read_file(d, "/shots/m-menu.png"))).convert("RGBA")
            frame = menu.size
            desk = desktop(ctx, MENU_SCRIPT + 'tap "Isi Keranjang"\nwait 2s\nscreenshot "m-drag.png"\n', frame, name)
            ctx.compare_images(menu, Image.open(os.path.join(desk, "m-menu.png")).convert("RGBA"), f"{name}: the menu's frame")
            d.execute_script("document.getElementById('taman-sound-note').hidden = true")
            shown = page_shot(d)
            shown.save(os.path.join(ctx.out, f"web-{name}-menu.png"))
            x0, y0, s = frame_box(cw, ch, *frame)
            ctx.check(abs(s - 1) < 1e-6 and shown.size == (cw, ch),
                      f"{name}: the frame {frame[0]}x{frame[1]} is drawn at the canvas's pixels, scale {s:.3f}")
            box = (round(x0), round(y0), round(x0) + frame[0], round(y0) + frame[1])
            resampled = not float(w * dpr).is_integer() or not float(h * dpr).is_integer()
            ctx.compare_images(shown.crop(box), menu, f"{name}: the page shows the menu's frame, filling its place", resampled)
            d.execute_script("Module.preMainLoop = null")  # the page goes on live
            tap(d, *css_point(dev, frame, (-6.45, 0.9)))
            time.sleep(2)
            shown = page_shot(d)
            shown.save(os.path.join(ctx.out, f"web-{name}-drag.png"))
            ctx.compare_images(shown.crop(box), Image.open(os.path.join(desk, "m-drag.png")).convert("RGBA"),
                               f"{name}: a finger's tap on \"Isi Keranjang\" opens the fruit page", resampled)
            if name == "phone-landscape":
                check_finger_drag(ctx, d, dev, frame)
        finally:
            d.quit()


def check_finger_drag(ctx, d, dev, frame):
    """The apple dragged by a finger onto its basket: 10 points, in the store."""
    finger_drag(d, css_point(dev, frame, (3.8, -2.6)), css_point(dev, frame, (-5, 1.0)))
    time.sleep(1.5)
    ctx.wait_synced(d)
    values = store_values(ctx, d)
    ctx.check(values.get("score") == 10, f"a finger drags the apple onto its basket: score {values.get('score')}")


def check_two_fingers(ctx):
    """Two fingers on the touch page light two stars at once (touch_glow)."""
    dev = DEVICES["tablet"]
    d = ctx.browser(os.path.join(ctx.tmp, "profile-touch"))
    try:
        emulate(d, dev)
        res = ctx.run_script(d, ctx.base, put_play(ctx, "mobile_touch.play", 'load "bintang"\nwait 2f\nscreenshot "m-touch.png"\n'))
        ctx.check(not res["failures"], "the touch page opens")
        frame = Image.open(io.BytesIO(ctx.read_file(d, "/shots/m-touch.png"))).size
        a, b = css_point(dev, frame, (-6, 1.5)), css_point(dev, frame, (6, 1.5))
        time.sleep(0.3)
        dpr = dev[2]
        before = page_shot(d)
        touch(d, "touchStart", [(0, a[0], a[1]), (1, b[0], b[1])])
        time.sleep(0.4)
        held = page_shot(d)
        touch(d, "touchEnd", [])
        time.sleep(0.4)
        after = page_shot(d)
        held.save(os.path.join(ctx.out, "web-two-fingers.png"))

        def px(img, p):
            return img.getpixel((round(p[0] * dpr), round(p[1] * dpr)))[:3]
        lit = [px(held, p) != px(before, p) for p in (a, b)]
        back = [px(after, p) == px(before, p) for p in (a, b)]
        ctx.check(all(lit) and all(back), f"two fingers light two stars at once and let go: lit {lit}, back {back}")
    finally:
        d.quit()


def check_console(ctx):
    """A plain load of the page on the phone: no request fails and the console
    has no error or warning but the browser's note on SDL's audio."""
    d = ctx.browser(os.path.join(ctx.tmp, "profile-console"))
    try:
        emulate(d, DEVICES["phone-landscape"])
        ctx.server.errors.clear()
        d.get(ctx.base + "/index.html")
        wait_for(d, "return window.Module && Module.calledRun ? 1 : 0")
        time.sleep(2)
        logs = [e for e in d.get_log("browser") if e["level"] in ("WARNING", "SEVERE")
                and "ScriptProcessorNode" not in e["message"]]
        ctx.check(not logs and not ctx.server.errors,
                  f"the page loads with no failed request ({ctx.server.errors}) and no console warning: "
                  + "; ".join(e["message"][:160] for e in logs))
    finally:
        d.quit()


def check_offline(ctx):
    """One visit keeps the page; offline it starts and finds the child's name;
    a rebuild is taken on the next visit and the store stays."""
    d = ctx.browser(os.path.join(ctx.tmp, "profile-offline"))
    try:
        res = ctx.run_script(d, ctx.base, "play/web_store_write.play")
        ctx.check(not res["failures"], "offline: the first visit writes the child's name")
        ctx.wait_synced(d)
        kept = wait_for(d, "return navigator.serviceWorker.controller ? 1 : 0")
        ctx.check(bool(kept), "the service worker keeps the page after one visit")
        ctx.server.offline = True
        try:
            d.get(ctx.base + "/index.html")
            started = wait_for(d, "return window.Module && Module.calledRun && Module.FS ? 1 : 0")
            time.sleep(1)
            name = store_values(ctx, d).get("nama") if started else None
            ctx.check(bool(started) and name == "Budi", f"offline, the page starts and the store holds the name: {name}")
        finally:
            ctx.server.offline = False
        # A rebuild: another page and another version of the kept files.
        index = os.path.join(ctx.site, "index.html")
        sw = os.path.join(ctx.site, "sw.js")
        with open(index) as f:
            page = f.read()
        with open(index, "w") as f:
            f.write(page.replace("<head>", '<head>\n<meta name="taman-build" content="rebuilt">'))
        with open(sw) as f:
            text = f.read()
        with open(sw, "w") as f:
            f.write(re.sub(r"(var CACHE = PREFIX \+ ')[0-9a-f]+", r"\g<1>0123456789abcdef", text))
        try:
            d.get(ctx.base + "/index.html")  # the browser finds the new worker
            wait_for(d, "return window.Module && Module.calledRun ? 1 : 0")
            wait_for(d, "var r = arguments[0]; caches.keys().then(function (k) { window.tamanKeys = k; });"
                        "return window.tamanKeys && window.tamanKeys.length == 1 && window.tamanKeys[0].indexOf('0123456789abcdef') > 0")
            d.get(ctx.base + "/index.html")
            wait_for(d, "return window.Module && Module.calledRun ? 1 : 0")
            time.sleep(1)
            rebuilt = d.execute_script("return !!document.querySelector('meta[name=taman-build]')")
            name = store_values(ctx, d).get("nama")
            ctx.check(rebuilt and name == "Budi", f"a rebuilt page is taken on the next visit ({rebuilt}), the store kept: {name}")
        finally:
            with open(index, "w") as f:
                f.write(page)
            with open(sw, "w") as f:
                f.write(text)
    finally:
        d.quit()


def check_quit(ctx):
    dev = DEVICES["phone-portrait"]
    d = ctx.browser(os.path.join(ctx.tmp, "profile-quit"))
    try:
        emulate(d, dev)
        ctx.run_script(d, ctx.base, put_play(ctx, "mobile_quit.play", TO_MENU + 'tap "Keluar"\nexpect quit\n'),
                       "&platform=android")
        r = d.execute_script(
            "var h = document.querySelector('#taman-done h1'); var b = h.getBoundingClientRect();"
            "return {text: h.textContent, x0: b.left, y0: b.top, x1: b.right, y1: b.bottom, w: innerWidth, h: innerHeight,"
            " canvas: getComputedStyle(Module.canvas).display}")
        inside = r["x0"] >= 0 and r["y0"] >= 0 and r["x1"] <= r["w"] and r["y1"] <= r["h"] and r["x1"] > r["x0"]
        ctx.check(r["text"] == "Selesai" and inside and r["canvas"] == "none",
                  f"quitting shows \"Selesai\" inside the viewport, the canvas not displayed: {r}")
    finally:
        d.quit()


def live_script(d, text):
    """Plays a script on the running page at once (between two of its frames); returns its result."""
    d.execute_script("try { Module.FS.mkdir('/run'); } catch (e) {}"
                     "Module.FS.writeFile('/run/live.play', arguments[0]); Module.tamanResult = null;"
                     "Module._taman_live_script();", text)
    return d.execute_script("return Module.tamanResult") or {"failures": ["no result"]}


def failures_text(res):
    return "".join("\n      " + f for f in res["failures"])


# A 16:9 phone (360x640 CSS pixels at 3): upright, a landscape app is a 4:3
# frame across its width (orthographic size 6.64); turned, the frame fills
# the page at 16:9 (5.0). The app in portrait fills the upright page;
# turned to landscape, it is a 3:4 frame across the page's height (both
# below 1.4: 6.64).
TURN_PHONE = (360, 640, 3, True)
TURN_CASES = [
    # what, the device's CSS size, the live lines that must hold on the next frame
    ("upright, the app in landscape", (360, 640), "expect screen 1080x810\nexpect field \"Main Camera\" camera.size 6.64\n"),
    ("turned to landscape", (640, 360), "expect screen 1920x1080\nexpect field \"Main Camera\" camera.size 5\n"),
    ("upright again, the app turned to portrait", (360, 640),
     "tap \"Layar Tegak\"\nwait 2f\nexpect screen 1080x1920\nexpect field \"Main Camera\" camera.size 6.64\n"),
    ("turned to landscape, the app in portrait", (640, 360), "expect screen 810x1080\nexpect field \"Main Camera\" camera.size 6.64\n"),
]


def check_turn(ctx):
    """A running page turned between portrait and landscape (the device's
    size changed under it) fits its frame, `screen` and `orientation` again
    on the next frame."""
    d = ctx.browser(os.path.join(ctx.tmp, "profile-turn"))
    try:
        emulate(d, TURN_PHONE)
        res = ctx.run_script(d, ctx.base, put_play(ctx, "mobile_turn.play", 'load "settings"\nwait 2f\n'))
        ctx.check(not res["failures"], "turning: the settings page opens" + failures_text(res))
        for what, (w, h), lines in TURN_CASES:
            emulate(d, (w, h) + TURN_PHONE[2:])
            time.sleep(0.3)  # the resize reaches the page
            cw, ch = d.execute_script("return [Module.canvas.width, Module.canvas.height]")
            res = live_script(d, "wait 1f\n" + lines)
            ctx.check((cw, ch) == (w * 3, h * 3) and not res["failures"],
                      f"turning, {what}: canvas {cw}x{ch}, the frame and the camera fit on the next frame" + failures_text(res))
        live_script(d, 'tap "Layar Mendatar"\nwait 1f\n')  # the orientation stays across loads otherwise
    finally:
        d.quit()


# The settings page, the one page laid out for portrait too: held upright,
# a phone and a 3:4 tablet (the app in landscape, then turned to portrait by
# "Layar Tegak"); turned, the phone at 19.5:9 (landscape only).
SETTINGS_CASES = [
    # file name, device, turned to portrait on the page
    ("phone-portrait", DEVICES["phone-portrait"], True),
    ("tablet-portrait", (768, 1024, 2, True), True),
    ("phone-landscape", DEVICES["phone-landscape"], False),
]
SETTINGS_SCRIPT = TO_MENU + 'wait 2s\ntap "Pengaturan"\nwait 1s\nexpect scene settings\nscreenshot "s.png"\n'


def scene_boxes(path):
    """Every box a scene draws or takes taps in (sprites, images, labels,
    colliders), in world units: (object path, kind, x0, y0, x1, y1, under the
    popup). Positions add up from the parents; the demo's settings page has
    no scale or rotation."""
    with open(path) as f:
        scene = json.load(f)
    boxes = []

    def walk(objs, at, prefix, popup):
        for o in objs:
            x, y = at[0] + o.get("position", [0, 0])[0], at[1] + o.get("position", [0, 0])[1]
            name, in_popup = prefix + o["name"], popup or o["name"] == "Popup Konfirmasi"
            for c in o["components"]:
                w, h = {"sprite": c.get("size", [0, 0]), "box_collider_2d": c.get("size", [0, 0]),
                        "image": [c.get("width", 0), c.get("height", 0)],
                        "text_label": [c.get("width", 0), c.get("height", 0)]}.get(c["type"], [0, 0])
                if w and h:
                    boxes.append((name, c["type"], x - w / 2, y - h / 2, x + w / 2, y + h / 2, in_popup))
            walk(o.get("children", []), (x, y), name + "/", in_popup)
    walk(scene["objects"], (0, 0), "", False)
    return boxes


def banner_box(fw, fh):
    """The menu's 320x50 banner at the bottom, in frame pixels (y down), as
    the page draws the simulated ad: a unit is 1/360 of the shorter side."""
    u = min(fw, fh) / 360
    w, h = min(320 * u, fw), min(50 * u, fh)
    return (fw - w) / 2, fh - h, (fw + w) / 2, fh


def check_layout(ctx, what, boxes, frame, size):
    """Each box inside the frame and clear of the banner; no two buttons of
    the page (or of the popup) overlap."""
    fw, fh = frame
    k = (fh / 2) / size

    def px(b):
        return fw / 2 + b[2] * k, fh / 2 - b[5] * k, fw / 2 + b[4] * k, fh / 2 - b[3] * k
    ad = banner_box(fw, fh)
    bad = []
    for b in boxes:
        x0, y0, x1, y1 = px(b)
        if x0 < 0 or y0 < 0 or x1 > fw or y1 > fh:
            bad.append(f"{b[0]} ({b[1]}) outside the frame")
        elif x0 < ad[2] and x1 > ad[0] and y1 > ad[1]:
            bad.append(f"{b[0]} ({b[1]}) under the banner")
    taps = [b for b in boxes if b[1] == "box_collider_2d"]
    for i, a in enumerate(taps):
        for b in taps[i + 1:]:
            if a[6] == b[6] and a[2] < b[4] and b[2] < a[4] and a[3] < b[5] and b[3] < a[5]:
                bad.append(f"{a[0]} and {b[0]} overlap")
    ctx.check(not bad, f"{what}: every button and text of the settings page lies inside the {fw}x{fh} frame "
              f"(size {size:g}), clear of the banner" + "".join("\n      " + x for x in bad))


def check_settings_fit(ctx):
    """The settings page whole in every orientation it is seen in; in portrait
    its buttons work by finger, and a page opened from there is landscape."""
    boxes = scene_boxes(os.path.join(ctx.demo, "scenes", "settings.json"))
    at = {b[0]: ((b[2] + b[4]) / 2, (b[3] + b[5]) / 2) for b in boxes if b[1] == "box_collider_2d"}
    script = put_play(ctx, "mobile_settings.play", SETTINGS_SCRIPT)
    for name, dev, turn in SETTINGS_CASES:
        d = ctx.browser(os.path.join(ctx.tmp, "profile-settings-" + name))
        try:
            emulate(d, dev)
            res = ctx.run_script(d, ctx.base, script)
            ctx.check(not res["failures"], f"{name}: the settings page opens from the menu" + failures_text(res))
            shot = Image.open(io.BytesIO(ctx.read_file(d, "/shots/s.png"))).convert("RGB")
            land = shot.size
            ax0, ay0, ax1, ay1 = banner_box(*land)
            r, g, b = shot.getpixel((round(ax0 + (ax1 - ax0) * 0.05), round((ay0 + ay1) / 2)))
            ctx.check(r > 200 and g > 180 and b < 140, f"{name}: the banner is drawn where the layout leaves its place ({r},{g},{b})")
            check_layout(ctx, f"{name}, the app in landscape", boxes, land, ortho(land[0] / land[1]))
            if not turn:
                continue
            w, h, dpr, _ = dev
            port = (round(w * dpr), round(h * dpr))  # a portrait frame fills an upright phone or tablet
            steps = [  # the button a finger taps, what it does, the frame then, the page then
                ("Layar Tegak", "turns the page to portrait", port, "settings"),
                ("Layar Mendatar", "turns it back to landscape", land, "settings"),
                ("Layar Tegak", "turns it to portrait again", port, "settings"),
                ("Kembali", "opens the menu, in landscape", land, "main"),
            ]
            frame = land
            for i, (button, does, after, scene) in enumerate(steps):
                tap(d, *css_point(dev, frame, at[button]))
                time.sleep(1)
                size = ortho(after[0] / after[1])
                res = live_script(d, f'expect scene {scene}\nexpect screen {after[0]}x{after[1]}\n'
                                     f'expect field "Main Camera" camera.size {size:g}\n')
                ctx.check(not res["failures"], f"{name}: a finger on \"{button}\" {does} ({after[0]}x{after[1]}, "
                          f"size {size:g})" + failures_text(res))
                if i == 0:
                    check_layout(ctx, f"{name}, the app in portrait", boxes, port, size)
                    d.execute_script("var n = document.getElementById('taman-sound-note'); if (n) n.hidden = true")
                    page_shot(d).save(os.path.join(ctx.out, f"web-{name}-settings.png"))
                frame = after
        finally:
            d.quit()


def check_cancelled_touch(ctx):
    """A touch the browser cancels lets go off the screen: a UI button pressed
    by it is not clicked (a tap on it is), and a star it lit goes back
    (OnTouchExit)."""
    dev = DEVICES["phone-landscape"]
    d = ctx.browser(os.path.join(ctx.tmp, "profile-cancel"))
    try:
        emulate(d, dev)
        res = ctx.run_script(d, ctx.base, put_play(ctx, "mobile_cancel.play", 'load "hewan_menari"\nwait 2f\nscreenshot "c.png"\n'))
        ctx.check(not res["failures"], "cancelling: the dancing page opens" + failures_text(res))
        frame = Image.open(io.BytesIO(ctx.read_file(d, "/shots/c.png"))).size
        x, y = css_point(dev, frame, (0.75, -2.9))  # "Warna Malam": the stage turns dark
        touch(d, "touchStart", [(0, x, y)])
        time.sleep(0.2)
        touch(d, "touchCancel", [])
        time.sleep(0.3)
        res = live_script(d, "expect field Panggung image.color [1,0.75,0.875,1]\n")
        ctx.check(not res["failures"], "a cancelled press on a button clicks nothing" + failures_text(res))
        tap(d, x, y)
        time.sleep(0.3)
        res = live_script(d, "expect field Panggung image.color [0.25,0.25,0.375,1]\n")
        ctx.check(not res["failures"], "a tap at the same place clicks it" + failures_text(res))
        res = live_script(d, 'load "bintang"\nwait 2f\n')
        ctx.check(not res["failures"], "cancelling: the touch page opens" + failures_text(res))
        time.sleep(0.3)
        a = css_point(dev, frame, (-6, 1.5))
        dpr = dev[2]

        def px(img):
            return img.getpixel((round(a[0] * dpr), round(a[1] * dpr)))[:3]
        before = px(page_shot(d))
        touch(d, "touchStart", [(0, a[0], a[1])])
        time.sleep(0.4)
        held = px(page_shot(d))
        touch(d, "touchCancel", [])
        time.sleep(0.4)
        after = px(page_shot(d))
        ctx.check(held != before and after == before,
                  f"a cancelled finger on a star lights it, then it goes back: {before} held {held} after {after}")
    finally:
        d.quit()


def check_webgl(ctx):
    """With WebGL, the canvas has the phone's pixels and the menu fills it, as
    the desktop player draws it at that size."""
    name, dev = "phone-landscape", DEVICES["phone-landscape"]
    d = ctx.browser(os.path.join(ctx.tmp, "profile-webgl"))
    try:
        emulate(d, dev)
        res = run_frozen(d, ctx.base, put_play(ctx, "mobile_menu.play", MENU_SCRIPT) + "&renderer=opengles2")
        ctx.check(not res["failures"], "WebGL: the page reaches the menu" + failures_text(res))
        w, h, dpr, _ = dev
        cw, ch, gl = d.execute_script("return [Module.canvas.width, Module.canvas.height, Module.canvas.getContext('2d') === null]")
        ctx.check((cw, ch) == (round(w * dpr), round(h * dpr)) and gl,
                  f"WebGL: the canvas ({'WebGL' if gl else 'not WebGL'}) has the device's pixels ({cw}x{ch})")
        desk = os.path.join(ctx.tmp, "desk-" + name, "m-menu.png")
        if not os.path.exists(desk):
            desk = os.path.join(desktop(ctx, MENU_SCRIPT, (cw, ch), name + "-webgl"), "m-menu.png")
        d.execute_script("document.getElementById('taman-sound-note').hidden = true")
        shown = page_shot(d)
        shown.save(os.path.join(ctx.out, "web-webgl-menu.png"))
        ref = Image.open(desk).convert("RGBA")
        x0, y0, _ = frame_box(cw, ch, *ref.size)
        box = (round(x0), round(y0), round(x0) + ref.size[0], round(y0) + ref.size[1])
        ctx.compare_images(shown.crop(box), ref, "WebGL: the page's menu fills the canvas", resampled=True)
    finally:
        d.quit()


FRAME_WORK = """
window.tamanWork = [];
Module.preMainLoop = function () { window.tamanT0 = performance.now(); };
Module.postMainLoop = function () { window.tamanWork.push(performance.now() - window.tamanT0); };
"""


def measure(d, seconds):
    d.execute_script(FRAME_WORK)
    time.sleep(seconds)
    work = d.execute_script("var w = window.tamanWork; Module.preMainLoop = Module.postMainLoop = null; return w;")
    work = sorted(work[1:])
    if not work:
        return 0, 0, 0
    return statistics.median(work), work[min(len(work) - 1, int(len(work) * 0.95))], len(work)


# The page's frame work against the desktop player's, same scene and renderer.
RATIO_GOAL = 1.5
# What starts a page's motion.
START = {"hewan_menari": 'tap "Ayo Menari"\n'}


def check_speed(ctx, renderer=os.environ.get("TAMAN_WEB_RENDERER", "")):
    """The player's own work per frame, CPU slowed 4x, on the phone."""
    seconds = float(os.environ.get("TAMAN_WEB_PERF_SECONDS", "3"))
    query = "&renderer=" + renderer if renderer else ""
    dev = DEVICES["phone-landscape"]
    d = ctx.browser(os.path.join(ctx.tmp, "profile-speed"))
    figures = {}
    try:
        emulate(d, dev)
        for scene in ["main", "drag_fruit", "hewan_menari"]:
            ctx.run_script(d, ctx.base, put_play(ctx, f"speed_{scene}.play", f'load "{scene}"\n' + START.get(scene, "") + 'wait 2f\n'), query)
            d.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 4})
            try:
                if scene == "drag_fruit":  # a finger carrying the apple
                    dw, dh = d.execute_script("return [innerWidth, innerHeight]")
                    touch(d, "touchStart", [(0, dw * 0.7, dh * 0.75)])
                    d.execute_script(FRAME_WORK)
                    end, t = time.time() + seconds, 0
                    while time.time() < end:
                        t += 1
                        touch(d, "touchMove", [(0, dw * (0.5 + 0.2 * ((t % 40) / 40)), dh * 0.6)])
                        time.sleep(0.03)
                    work = sorted(d.execute_script("var w = window.tamanWork; Module.preMainLoop = Module.postMainLoop = null; return w;")[1:])
                    touch(d, "touchEnd", [])
                    med, p95, n = statistics.median(work), work[int(len(work) * 0.95)], len(work)
                else:
                    med, p95, n = measure(d, seconds)
            finally:
                d.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})
            figures[scene] = (med, p95, n)
            what = (f"speed, CPU 4x slower, {scene} at {dev[0]}x{dev[1]}@{dev[2]}: "
                    f"work per frame median {med:.2f} ms, 95th percentile {p95:.2f} ms over {n} frames ({seconds:g} s)")
            # A figure, not a check: times on a shared machine are not a test
            # (the ratio below is, against a baseline of the same run).
            within = n > 0 and med < BUDGET_MS and p95 < BUDGET_MS
            print(f"      {what}: {'within' if within else 'over'} the budget of {BUDGET_MS:g} ms", flush=True)
        # The same scene in the page and in the desktop player, no slowing,
        # at the desktop's default size and the same (software) renderer.
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                          {"width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False})
        ctx.run_script(d, ctx.base, "play/speed_hewan_menari.play")
        web_med, _, _ = measure(d, seconds)
        native = native_frame_ms(ctx)
        ratio = web_med / native if native > 0 else float("inf")
        ctx.check(ratio <= RATIO_GOAL, f"the dancing page's frame work at 1280x720: page {web_med:.3f} ms, "
                  f"desktop {native:.3f} ms, ratio {ratio:.2f} (goal {RATIO_GOAL:g} or less)")
        figures["ratio"] = (web_med, native, ratio)
    finally:
        d.quit()
    with open(os.path.join(ctx.out, "web-speed.json"), "w") as f:
        json.dump(figures, f, indent=1)


def native_frame_ms(ctx):
    """The desktop player's frame on the dancing page: the time of 600 more
    frames after a script opened it (frames after a script are not paced)."""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_RENDER_DRIVER="software", SDL_AUDIODRIVER="dummy")
    script = os.path.join(ctx.site, "play", "speed_hewan_menari.play")
    times = {}
    for n in (60, 660):
        best = None
        for _ in range(3):
            t0 = time.perf_counter()
            subprocess.run([ctx.taman, "run", ctx.demo, "--platform", "html", "--script", script,
                            "--store", os.path.join(ctx.tmp, "speed.db"), "--frames", str(n)],
                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            t = time.perf_counter() - t0
            best = t if best is None else min(best, t)
        times[n] = best
    return (times[660] - times[60]) * 1000 / 600


DOWNLOAD_GOAL = 2.5e6


def check_download(ctx):
    """What a phone downloads: each large file's smallest precompressed copy,
    and the small files as they are."""
    total, parts = 0, []
    for f in sorted(os.listdir(ctx.site)):
        path = os.path.join(ctx.site, f)
        if f.endswith((".gz", ".br")) or not os.path.isfile(path):
            continue
        sizes = [os.path.getsize(path + e) for e in (".br", ".gz") if os.path.exists(path + e)]
        size = min(sizes) if sizes else os.path.getsize(path)
        total += size
        if sizes:
            parts.append(f"{f} {size / 1e6:.2f}")
    ctx.check(total <= DOWNLOAD_GOAL, f"the download is {total / 1e6:.2f} MB compressed ({', '.join(parts)} MB), "
              f"goal {DOWNLOAD_GOAL / 1e6:g} MB")


def run(ctx):
    t0 = time.time()
    os.makedirs(os.path.join(ctx.site, "play"), exist_ok=True)
    ctx.server = Server(ctx.site)
    ctx.base = ctx.server.base
    try:
        for step in (check_download, check_console, check_devices, check_two_fingers, check_cancelled_touch, check_turn,
                     check_settings_fit, check_webgl, check_offline, check_quit, check_speed):
            try:
                step(ctx)
            except Exception as e:  # one step's failure does not hide the others'
                ctx.check(False, f"{step.__name__}: {type(e).__name__}: {e}")
    finally:
        ctx.server.close()
    print(f"      phones, tablets, offline and speed: {time.time() - t0:.0f} s", flush=True)
