#!/usr/bin/python3
"""The web player in headless Chromium (Debian's chromium and chromium-driver).

  tests/web/browser_test.py WEB_DIR DESKTOP_TAMAN OUT_DIR

WEB_DIR is scripts/build-web.sh's output for the demo, DESKTOP_TAMAN the
desktop `taman` program. The page is served on 127.0.0.1 and driven through
Selenium:
  - the demo's playthrough runs in the page through the play-script runner
    and passes;
  - its pictures of the menu and of a drag page match the desktop player's
    pictures of the same frames within a small per-pixel tolerance;
  - a reload keeps what the store holds (the child's name and score), and a
    corrupt store is moved aside;
  - a link opens in a new tab;
  - quitting shows the "Selesai" page;
  - the video checks of tests/web/video_checks.py;
  - phones, tablets, touch, offline and speed: mobile_test.py.
OUT_DIR gets the pictures and a browser screenshot of the menu.
"""
import base64
import functools
import http.server
import io
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image, ImageChops
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

import video_checks

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEMO = os.path.join(ROOT, "content", "demo")
HERE = os.path.dirname(os.path.abspath(__file__))
# A channel may differ by this much (rounding in blending), on at most this
# share of the pixels; the rest must be equal.
TOLERANCE = 8
MAX_DIFFERENT = 0.001
COMPARED = ["play-menu.png", "play-drag-fruit.png"]

failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)


def serve(root):
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=root)
    handler.log_message = lambda *a: None
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd


def browser(profile):
    o = webdriver.ChromeOptions()
    o.binary_location = "/usr/bin/chromium"
    for a in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=1280,720",
              "--autoplay-policy=no-user-gesture-required", "--use-angle=swiftshader",
              "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--user-data-dir=" + profile]:
        o.add_argument(a)
    d = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=o)
    # A 16:9 page, as the app's screen.
    d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                      {"width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False})
    d.set_script_timeout(600)
    d.set_page_load_timeout(120)
    return d


def run_script(d, base, script, query="", timeout=600):
    """Opens the page with a play script; returns its result (lines, failures)."""
    d.get(f"{base}/index.html?script={script}{query}")
    end = time.time() + timeout
    while time.time() < end:
        r = d.execute_script("return window.Module && Module.tamanResult && Module.tamanResult.done"
                             " ? Module.tamanResult : null")
        if r:
            return r
        time.sleep(0.2)
    raise RuntimeError(f"{script}: the page did not finish the script in {timeout} s")


def wait_synced(d):
    for _ in range(100):
        if d.execute_script("return Module.tamanSynced()"):
            return
        time.sleep(0.1)
    raise RuntimeError("the store was not copied to IndexedDB")


def read_file(d, path):
    b64 = d.execute_script("var a = Module.FS.readFile(arguments[0]); var s = '';"
                           "for (var i = 0; i < a.length; i += 0x8000) s += String.fromCharCode.apply(null, a.subarray(i, i + 0x8000));"
                           "return btoa(s);", path)
    return base64.b64decode(b64)


def compare(web_png, desk_png, name):
    a = Image.open(web_png).convert("RGBA")
    b = Image.open(desk_png).convert("RGBA")
    if a.size != b.size:
        check(False, f"{name}: the browser's picture is {a.size}, the desktop's {b.size}")
        return
    diff = ImageChops.difference(a, b)
    worst = max(hi for lo, hi in diff.getextrema())
    # Pixels whose largest channel difference is over the tolerance.
    over = diff.convert("RGB").point(lambda v: 255 if v > TOLERANCE else 0).convert("L").point(lambda v: 255 if v else 0)
    far = over.histogram()[255]
    near = sum(1 for v in diff.convert("L").getdata() if v) if worst else 0
    share = far / (a.size[0] * a.size[1])
    check(share <= MAX_DIFFERENT,
          f"{name} matches the desktop's picture ({near} pixels differ, {far} by more than {TOLERANCE}, largest {worst})")


def main():
    web_dir, taman, out = (os.path.abspath(a) for a in sys.argv[1:4])
    os.makedirs(out, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="taman-web-")
    try:
        site = os.path.join(tmp, "site")
        shutil.copytree(web_dir, site)
        play = os.path.join(site, "play")
        os.makedirs(play)
        for f in ["playthrough.play"]:
            shutil.copy(os.path.join(DEMO, "tests", f), play)
        for f in os.listdir(HERE):
            if f.endswith(".play"):
                shutil.copy(os.path.join(HERE, f), play)

        # The desktop's pictures of the same frames (SDL's software renderer, no display).
        desk = os.path.join(tmp, "desktop")
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_RENDER_DRIVER="software", SDL_AUDIODRIVER="dummy")
        r = subprocess.run([taman, "run", DEMO, "--platform", "html", "--store", os.path.join(tmp, "desk.db"), "--script",
                            os.path.join(DEMO, "tests", "playthrough.play"), "--screenshots", desk],
                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        check(r.returncode == 0, "the desktop player passes the playthrough" + (": " + r.stderr[-500:] if r.returncode else ""))

        httpd = serve(site)
        base = f"http://127.0.0.1:{httpd.server_address[1]}"
        d = browser(os.path.join(tmp, "profile"))
        try:
            t0 = time.time()
            res = run_script(d, base, "play/playthrough.play")
            check(not res["failures"], f"the playthrough passes in the page ({time.time() - t0:.1f} s)"
                  + "".join("\n      " + f for f in res["failures"]))
            platform = d.execute_script("return document.title")
            check(bool(platform), "the page has the app's title")
            d.save_screenshot(os.path.join(out, "browser-end.png"))
            for name in COMPARED:
                web_png = os.path.join(out, "web-" + name)
                with open(web_png, "wb") as f:
                    f.write(read_file(d, "/shots/" + name))
                shutil.copy(os.path.join(desk, name), os.path.join(out, "desktop-" + name))
                compare(web_png, os.path.join(desk, name), name)

            # The store: written by one page, read back by the next.
            res = run_script(d, base, "play/web_store_write.play")
            check(not res["failures"], "a script writes the child's name and score"
                  + "".join("\n      " + f for f in res["failures"]))
            wait_synced(d)
            res = run_script(d, base, "play/web_store_read.play")
            check(not res["failures"], "a reload keeps the child's name and score"
                  + "".join("\n      " + f for f in res["failures"]))
            d.save_screenshot(os.path.join(out, "browser-menu.png"))

            # A corrupt store is moved aside and the app starts afresh.
            store = d.execute_script(
                "var d = '/store/' + Module.FS.readdir('/store').filter(function (n) { return n[0] != '.'; })[0];"
                "Module.FS.writeFile(d + '/settings.db', 'this is not a database');"
                "Module.tamanSync(); return d;")
            wait_synced(d)
            res = run_script(d, base, "play/web_store_fresh.play")
            check(not res["failures"], "a corrupt store is replaced by a fresh one"
                  + "".join("\n      " + f for f in res["failures"]))
            names = d.execute_script("return Module.FS.readdir(arguments[0])", store)
            check(any(n.startswith("settings.db.corrupt-") for n in names),
                  "the corrupt store is kept beside it as settings.db.corrupt-*: " + " ".join(sorted(names)))

            # Links: window.open with a new tab, counted by a stand-in.
            d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source":
                "window.tamanOpened = []; window.open = function (u, t) { window.tamanOpened.push([u, t]); return null; };"})
            res = run_script(d, base, "play/web_links.play")
            opened = d.execute_script("return window.tamanOpened")
            check(not res["failures"] and opened == [["https://taman-belajar.example", "_blank"]],
                  f"a link opens in a new tab: {opened}")

            # The inspector: a script opens it and picks an object; its panel covers the right of the picture.
            res = run_script(d, base, "play/web_inspect.play")
            shot = os.path.join(out, "web-inspect.png")
            with open(shot, "wb") as f:
                f.write(read_file(d, "/shots/inspect.png"))
            pic = Image.open(shot).convert("RGB")
            panel, scene = pic.getpixel((1270, 400)), pic.getpixel((100, 400))
            check(not res["failures"] and max(panel) < 80 and min(scene) > 120,
                  f"the inspector opens in the page (panel {panel}, scene {scene})"
                  + "".join("\n      " + f for f in res["failures"]))

            # Quitting: the "Selesai" page in place of the canvas.
            res = run_script(d, base, "play/web_quit.play", "&platform=android")
            shown = d.execute_script("var e = document.getElementById('taman-done');"
                                     "return !!e && !e.hidden && e.textContent.indexOf('Selesai') >= 0"
                                     " && Module.canvas.hidden")
            check(not res["failures"] and shown, "quitting shows the Selesai page")

            # Video: playing, exact frames, touch scrubbing, files that cannot be played.
            video_checks.run(sys.modules[__name__], d, base, web_dir, site, taman, tmp, out)
        finally:
            d.quit()
            httpd.shutdown()

        # Phones, tablets and laptops, touch, offline, quitting, speed
        # (mobile_test.py), each in a browser of its own.
        import mobile_test
        mobile_test.run(mobile_test.Ctx(browser=browser, run_script=run_script, wait_synced=wait_synced,
                                        read_file=read_file, check=check, tolerance=TOLERANCE,
                                        max_different=MAX_DIFFERENT, site=site, taman=taman, demo=DEMO,
                                        out=out, tmp=tmp))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        print(f"{len(failures)} browser check(s) failed")
        return 1
    print("all browser checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
