#!/usr/bin/env python3
"""Writes the ninja file that compiles the web player's libraries with emcc.

  scripts/web_deps.py SOURCES_DIR DEPS_DIR

SOURCES_DIR holds Debian's unpacked source packages (scripts/setup.sh fetches
them). Each library is compiled straight from its sources with only the parts
the player uses, so nothing runs a configure step under emcc (each of its
probes costs a full emcc link). DEPS_DIR/prefix gets the headers and the
static libraries; `ninja -C DEPS_DIR` builds them.
"""
import glob
import os
import re
import shutil
import sys


def ffmpeg_for_emcc(build):
    """Turns FFmpeg's configuration for the host into one for emcc, in place."""
    mak = os.path.join(build, "ffbuild", "config.mak")
    with open(mak) as f:
        lines = f.read().splitlines()
    tools = {"CC": "emcc", "AS": "emcc", "LD": "emcc", "AR": "emar", "RANLIB": "emranlib"}
    out = []
    for line in lines:
        key = line.split("=", 1)[0]
        if key in tools:
            line = f"{key}={tools[key]}"
        elif key in ("CFLAGS", "CPPFLAGS", "ASFLAGS"):
            # Position-independent code and x86 stack alignment are the host's.
            line = " ".join(w for w in line.split(" ") if w not in ("-fPIC", "-DPIC", "-mstack-alignment=16"))
        out.append(line)
    with open(mak, "w") as f:
        f.write("\n".join(out) + "\n")
    # What the host has and Emscripten's C library does not.
    conf = os.path.join(build, "config.h")
    with open(conf) as f:
        text = f.read()
    for name in ("HAVE_VALGRIND_VALGRIND_H", "HAVE_GETAUXVAL"):
        text = re.sub(rf"^#define {name} 1$", f"#define {name} 0", text, flags=re.M)
    with open(conf, "w") as f:
        f.write(text)


if sys.argv[1] == "--ffmpeg-for-emcc":
    ffmpeg_for_emcc(sys.argv[2])
    sys.exit(0)

src_root, deps = (os.path.abspath(a) for a in sys.argv[1:3])
prefix = os.path.join(deps, "prefix")
inc = os.path.join(prefix, "include")
os.makedirs(os.path.join(prefix, "lib"), exist_ok=True)
os.makedirs(inc, exist_ok=True)


def package(name):
    found = sorted(d for d in glob.glob(os.path.join(src_root, name + "-[0-9]*")) if os.path.isdir(d))
    if not found:
        sys.exit(f"web_deps: the source of {name} is missing; run scripts/setup.sh")
    return found[-1]


def files(base, *patterns, skip=()):
    out = []
    for p in patterns:
        out += sorted(glob.glob(os.path.join(base, p)))
    return [f for f in out if os.path.basename(f) not in skip]


def copy_headers(pattern_dir, dest, pattern="*.h"):
    os.makedirs(dest, exist_ok=True)
    for h in glob.glob(os.path.join(pattern_dir, pattern)):
        shutil.copy2(h, dest)  # with its time: an unchanged header rebuilds nothing


libs = []  # (library name, flags, sources)

# SDL2: the Emscripten configuration the source ships (SDL_config_emscripten.h,
# no threads); video on a canvas with the WebGL and software renderers, audio
# through Web Audio, SDL_OpenURL opening a tab.
sdl = package("libsdl2")
libs.append(("SDL2", f"-I{sdl}/include", files(sdl + "/src",
    "*.c", "atomic/*.c", "audio/*.c", "audio/disk/*.c", "audio/dummy/*.c", "audio/emscripten/*.c",
    "cpuinfo/*.c", "dynapi/*.c", "events/*.c", "file/*.c", "filesystem/emscripten/*.c",
    "haptic/*.c", "haptic/dummy/*.c", "joystick/*.c", "joystick/emscripten/*.c",
    "libm/*.c", "loadso/dlopen/*.c", "locale/*.c", "locale/emscripten/*.c",
    "misc/*.c", "misc/emscripten/*.c", "power/*.c", "power/emscripten/*.c",
    "render/*.c", "render/opengles2/*.c", "render/software/*.c",
    "sensor/*.c", "sensor/dummy/*.c", "stdlib/*.c", "thread/*.c", "thread/generic/*.c",
    "timer/*.c", "timer/unix/*.c", "video/*.c", "video/emscripten/*.c", "video/yuv2rgb/*.c")))
copy_headers(sdl + "/include", inc + "/SDL2")
# The software renderer's pixel loops run for every drawn pixel of the page:
# compiled for speed, the rest of the libraries for size.
FAST = tuple(os.path.join(sdl, "src", d) for d in ("video/SDL_fillrect.c", "video/SDL_blit", "video/SDL_stretch.c",
                                                   "render/software/"))

# SDL2_image: PNG and JPEG through its built-in stb_image, PNG saving through
# its built-in miniz; every other format's file compiles to a stub.
img = package("libsdl2-image")
libs.append(("SDL2_image",
             f"-I{inc}/SDL2 -DLOAD_PNG -DLOAD_JPG -DUSE_STBIMAGE -DSDL_IMAGE_SAVE_PNG=1 -DSDL_IMAGE_SAVE_JPG=0",
             files(img, "IMG*.c", skip={"IMG_WIC.c"})))
shutil.copy2(img + "/SDL_image.h", inc + "/SDL2")

# SDL2_mixer: WAV built in, OGG through its built-in stb_vorbis.
mix = package("libsdl2-mixer")
libs.append(("SDL2_mixer",
             f"-I{inc}/SDL2 -I{mix}/include -I{mix}/src -I{mix}/src/codecs -DBUILD_SDL -DMUSIC_WAV -DMUSIC_OGG -DOGG_USE_STB",
             files(mix, "src/*.c", "src/codecs/*.c")))
shutil.copy2(mix + "/include/SDL_mixer.h", inc + "/SDL2")

# FreeType: every font module of the stock list, no optional library (no
# zlib, bzip2, PNG, HarfBuzz or Brotli), so compressed PCF fonts are out.
ft = package("freetype")
ft_conf = os.path.join(deps, "freetype-config", "freetype", "config")
os.makedirs(ft_conf, exist_ok=True)
with open(ft + "/include/freetype/config/ftoption.h") as f:
    opts = f.read()
opts = re.sub(r"^#define (FT_CONFIG_OPTION_USE_(ZLIB|LZW))$", r"/* \1 */", opts, flags=re.M)
ft_opt = os.path.join(ft_conf, "ftoption.h")
if not os.path.exists(ft_opt) or open(ft_opt).read() != opts:  # kept as is: no rebuild
    with open(ft_opt, "w") as f:
        f.write(opts)
ft_modules = ["autofit/autofit.c", "bdf/bdf.c", "cff/cff.c", "cid/type1cid.c", "pcf/pcf.c", "pfr/pfr.c",
              "psaux/psaux.c", "pshinter/pshinter.c", "psnames/psnames.c", "raster/raster.c", "sdf/sdf.c",
              "sfnt/sfnt.c", "smooth/smooth.c", "svg/svg.c", "truetype/truetype.c", "type1/type1.c",
              "type42/type42.c", "winfonts/winfnt.c"]
ft_base = ["ftbase.c", "ftbbox.c", "ftbdf.c", "ftbitmap.c", "ftcid.c", "ftdebug.c", "ftfstype.c", "ftgasp.c",
           "ftglyph.c", "ftgxval.c", "ftinit.c", "ftmm.c", "ftotval.c", "ftpatent.c", "ftpfr.c", "ftstroke.c",
           "ftsynth.c", "ftsystem.c", "fttype1.c", "ftwinfnt.c"]
libs.append(("freetype", f"-I{deps}/freetype-config -I{ft}/include -DFT2_BUILD_LIBRARY",
             [f"{ft}/src/base/{b}" for b in ft_base] + [f"{ft}/src/{m}" for m in ft_modules]))
shutil.copytree(ft + "/include", inc + "/freetype2", dirs_exist_ok=True)
shutil.copy2(os.path.join(ft_conf, "ftoption.h"), inc + "/freetype2/freetype/config/ftoption.h")

# utf8proc: one file.
u8 = package("utf8proc")
libs.append(("utf8proc", "-DUTF8PROC_STATIC", [u8 + "/utf8proc.c"]))
shutil.copy2(u8 + "/utf8proc.h", inc)

# SQLite: Debian ships the full source tree; the amalgamation is generated
# with the host's compiler and tclsh, then compiled once. Without threads,
# extensions or WAL (there is no shared memory to map): a rollback journal.
sq = package("sqlite3")
sq_build = os.path.join(deps, "sqlite-amalgamation")
sqlite_c = os.path.join(sq_build, "sqlite3.c")
libs.append(("sqlite3", "-DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_WAL -DSQLITE_OMIT_LOAD_EXTENSION "
             "-DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0", [sqlite_c]))

# The header-only JSON library comes from Debian's binary package.
if not os.path.exists(inc + "/nlohmann"):
    os.symlink("/usr/include/nlohmann", inc + "/nlohmann")

def obj_of(lib, path):
    rel = os.path.relpath(path, src_root) if path.startswith(src_root) else os.path.relpath(path, deps)
    return f"obj/{lib}/" + rel.replace("/", "_").replace("+", "_")[:-2] + ".o"

out = ["ninja_required_version = 1.5",
       "rule cc",
       "  command = emcc -Oz -w $flags -MD -MF $out.d -c $in -o $out",
       "  depfile = $out.d",
       "  description = emcc $in",
       "rule ar",
       "  command = rm -f $out && emar rcs $out $in",
       "rule amalgamate",
       f"  command = cd {sq_build} && CFLAGS=-O1 {sq}/configure --disable-tcl --disable-readline >configure.log 2>&1"
       f" && make sqlite3.c >make.log 2>&1 && cp sqlite3.h sqlite3ext.h {inc}/",
       "  description = generating the SQLite amalgamation",
       f"build {sqlite_c}: amalgamate",
       ]
os.makedirs(sq_build, exist_ok=True)
targets = []
for name, flags, srcs in libs:
    objs = []
    for s in srcs:
        o = obj_of(name, s)
        objs.append(o)
        out += [f"build {o}: cc {s}", f"  flags = {flags}" + (" -O2" if s.startswith(FAST) else "")]
    lib = f"prefix/lib/lib{name}.a"
    out.append(f"build {lib}: ar " + " ".join(objs))
    targets.append(lib)
# FFmpeg: configured by its own script with the host's clang (seconds, where
# emcc would link at every probe), the configuration then pointed at emcc,
# and built by its own makefiles, which compile only what is enabled. Only
# what the app's videos need: the MP4 demuxer, the H.264 and AAC decoders,
# the resampler for their sound and the scaler for pictures that are not
# 8-bit 4:2:0. No encoders, no network, no protocols (the player reads
# through its own I/O), no threads, no asm.
ff = package("ffmpeg")
ff_build = os.path.join(deps, "ffmpeg")
os.makedirs(ff_build, exist_ok=True)
ff_options = ("--cc=clang --pkg-config=false --disable-everything --disable-autodetect --disable-programs --disable-doc "
              "--disable-avdevice --disable-avfilter --disable-postproc --disable-network "
              "--disable-pthreads --disable-w32threads --disable-os2threads "
              "--disable-asm --disable-inline-asm --disable-x86asm --disable-runtime-cpudetect --disable-debug "
              "--disable-faan --disable-iconv --disable-zlib "
              "--enable-demuxer=mov --enable-decoder=h264,aac")
ff_libs = [f"prefix/lib/lib{n}.a" for n in ("avformat", "avcodec", "swscale", "swresample", "avutil")]
out += ["rule ffmpeg",
        f"  command = cd {ff_build} && {ff}/configure --prefix={prefix} {ff_options} >configure.log 2>&1"
        f" && python3 {os.path.abspath(__file__)} --ffmpeg-for-emcc {ff_build}"
        f" && make -j$${{TAMAN_JOBS:-$$(nproc)}} install-libs install-headers >make.log 2>&1",
        "  description = FFmpeg (configure, make)",
        "build " + " ".join(ff_libs) + ": ffmpeg"]
targets += ff_libs
out.append("default " + " ".join(targets))
with open(os.path.join(deps, "build.ninja"), "w") as f:
    f.write("\n".join(out) + "\n")
