#!/usr/bin/python3
"""What a still page costs in the browser (headless Chromium, as tests/web).

  bench/page_still.py WEB_DIR [SCENE...] [--seconds N] [--runs N]

WEB_DIR is scripts/build-web.sh's output for the demo. For each scene
(default: tebak and buku) the page loads it through a play script, goes on
live, is left alone for 2 s, then measured for N seconds (default 10): the
page's main-thread task time (Performance.getMetrics' TaskDuration) and the
CPU time of all the browser's processes (SystemInfo.getProcessInfo), each as
a share of one core. Each run first measures the floor: a page that only
asks the browser for frames. Name a scene that moves (the video page, a running
clock) for comparison.
"""
import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def serve(root):
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=root)
    handler.log_message = lambda *a, **k: None
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    return httpd


def browser(profile):
    o = webdriver.ChromeOptions()
    o.binary_location = "/usr/bin/chromium"
    for a in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--window-size=1280,720",
              "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
              "--user-data-dir=" + profile]:
        o.add_argument(a)
    d = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=o)
    d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                      {"width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False})
    d.set_script_timeout(120)
    d.execute_cdp_cmd("Performance.enable", {})
    return d


def tree_cpu(root):
    """CPU seconds of a process and all its descendants, from /proc."""
    children, times = {}, {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as f:
                st = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(st[1]), []).append(int(pid))
        times[int(pid)] = (int(st[11]) + int(st[12])) / os.sysconf("SC_CLK_TCK")
    total, todo = 0.0, [root]
    while todo:
        p = todo.pop()
        total += times.get(p, 0.0)
        todo += children.get(p, [])
    return total


def cpu(d):
    """(page main-thread task seconds, the browser's CPU seconds, wall seconds)."""
    m = {x["name"]: x["value"] for x in d.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]}
    return m["TaskDuration"], tree_cpu(d.service.process.pid), time.monotonic()


def measure(d, base, script, seconds):
    if script:
        d.get(f"{base}/index.html?script={script}")
        end = time.time() + 120
        while not d.execute_script("return window.Module && Module.tamanResult && Module.tamanResult.done"):
            if time.time() > end:
                raise RuntimeError(f"{script}: the script did not finish")
            time.sleep(0.2)
    else:  # the floor: a page that only asks for frames, as the player's page does
        d.get(f"{base}/floor.html")
    time.sleep(2)
    a = cpu(d)
    time.sleep(seconds)
    b = cpu(d)
    wall = b[2] - a[2]
    return (b[0] - a[0]) / wall * 100, (b[1] - a[1]) / wall * 100


def main():
    args = sys.argv[1:]
    seconds, runs = 10.0, 1
    if "--seconds" in args:
        i = args.index("--seconds")
        seconds = float(args[i + 1])
        del args[i:i + 2]
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    web_dir, scenes = os.path.abspath(args[0]), args[1:] or ["tebak", "buku"]
    with tempfile.TemporaryDirectory() as tmp:
        site = os.path.join(tmp, "site")
        shutil.copytree(web_dir, site)
        os.makedirs(os.path.join(site, "play"))
        for s in scenes:
            with open(os.path.join(site, "play", f"{s}.play"), "w") as f:
                f.write(f'load "{s}"\nwait 30f\n')
        with open(os.path.join(site, "floor.html"), "w") as f:
            f.write("<html><body><canvas width=1280 height=720></canvas><script>"
                    "function f() { requestAnimationFrame(f); } requestAnimationFrame(f);</script></body></html>")
        httpd = serve(site)
        d = browser(os.path.join(tmp, "profile"))
        try:
            base = f"http://127.0.0.1:{httpd.server_address[1]}"
            print(f"{'scene':10} {'page main thread':>18} {'all processes':>15}  (% of one core over {seconds:g} s)")
            for _ in range(runs):
                page, total = measure(d, base, None, seconds)
                print(f"{'(floor)':10} {page:17.2f}% {total:14.2f}%", flush=True)
                for s in scenes:
                    page, total = measure(d, base, f"play/{s}.play", seconds)
                    print(f"{s:10} {page:17.2f}% {total:14.2f}%", flush=True)
        finally:
            d.quit()
            httpd.shutdown()


if __name__ == "__main__":
    main()
