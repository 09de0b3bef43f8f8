#!/usr/bin/env bash
# Builds the libraries the web build links, from Debian's source packages, with emscripten:
# SDL2, SDL2_mixer (WAV only), SDL2_image (PNG only), SDL2_ttf (FreeType, no HarfBuzz), FreeType,
# Box2D, Bullet (collision, dynamics, linear maths), libpng, zlib, libdeflate and SQLite, and puts
# nlohmann-json's installed headers beside them. Everything lands in build/web-deps/prefix, which
# the web preset searches. The prefix is keyed by the source versions and this script: a second
# run with the same sources does nothing.
#
#   scripts/build-web-deps.sh            build what is missing
#   scripts/build-web-deps.sh --force    build again from the sources
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build/web-deps
prefix=$deps/prefix
src=$deps/src
work=$deps/work
jobs=${TRUCKYARD_WEB_DEPS_JOBS:-$(nproc)}  # parallel compile jobs

# Debian source packages, in build order.
packages=(zlib libpng1.6 libdeflate freetype sqlite3 box2d bullet libsdl2 libsdl2-mixer
  libsdl2-image libsdl2-ttf)

log() { echo "web deps: $*"; }

# apt-get source needs a deb-src line; ours lives in a file of its own.
ensure_sources() {
  if apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:'; then return; fi
  local sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  log "adding Debian's source packages to apt"
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/truckyard-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  "${sudo_cmd[@]}" apt-get update -qq
}

version_of() { apt-cache showsrc "$1" | awk '/^Version:/ { print $2; exit }'; }

ensure_sources
# Raised whenever the way a library is built below changes.
recipe=2
key=$( { for p in "${packages[@]}"; do echo "$p $(version_of "$p")"; done
         echo "recipe $recipe"; emcc --version | head -1; } | sha256sum | cut -c1-16)
if [[ ${1:-} != --force && -f $prefix/.key && $(cat "$prefix/.key") == "$key" ]]; then
  log "up to date in $prefix"
  exit 0
fi

# Fetch and unpack the sources (the same versions the key was made from).
versions=$(for p in "${packages[@]}"; do echo "$p=$(version_of "$p")"; done)
if [[ ! -f $src/.versions || $(cat "$src/.versions") != "$versions" ]]; then
  rm -rf "$src"
  mkdir -p "$src"
  (
    cd "$src"
    for p in $versions; do
      log "fetching $p"
      apt-get source -qq "$p" 2>&1 | grep -v 'unsandboxed as root' || true
    done
  )
  echo "$versions" >"$src/.versions"
fi
# A run that stopped part of the way goes on from the last library it finished.
if [[ ! -f $work/.key || $(cat "$work/.key") != "$key" ]]; then
  rm -rf "$work" "$prefix"
  mkdir -p "$work" "$prefix/lib/pkgconfig" "$prefix/include"
  echo "$key" >"$work/.key"
fi
done_already() { [[ -f $work/$1.done ]]; }
finished() { touch "$work/$1.done"; }
srcdir() { find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

# Debian's emscripten keeps its JavaScript optimiser's acorn in the system's node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export CFLAGS="-O2" CXXFLAGS="-O2"
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_POLICY_DEFAULT_CMP0074=NEW)
cmake_build() {  # name source-dir cmake-args...
  local name=$1 dir=$2
  shift 2
  done_already "$name" && return
  log "building $name"
  emcmake cmake -S "$dir" -B "$work/$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log"; exit 1; }
  { cmake --build "$work/$name" -j "$jobs" && cmake --install "$work/$name"; } \
    >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log"; exit 1; }
  finished "$name"
}
# A static library from a list of C files, with a pkg-config file.
archive() {  # name version cflags pc-libs files...
  local name=$1 version=$2 cflags=$3 libs=$4
  shift 4
  local objs=() f o
  mkdir -p "$work/$name"
  for f in "$@"; do
    o=$work/$name/$(basename "${f%.c}").o
    # shellcheck disable=SC2086
    emcc -O2 $cflags -c "$f" -o "$o"
    objs+=("$o")
  done
  emar rcs "$prefix/lib/lib$name.a" "${objs[@]}"
  cat >"$prefix/lib/pkgconfig/$name.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $name
Description: $name for the web build
Version: $version
Libs: -L\${libdir} $libs
Cflags: -I\${includedir}
EOF
}

# zlib: its few C files (its CMake build insists on a shared library too).
if ! done_already zlib; then
d=$(srcdir zlib)
log "building zlib"
archive z "$(version_of zlib | sed 's/^1://; s/\.dfsg.*//')" -DHAVE_UNISTD_H -lz \
  "$d"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
cp "$d"/zlib.h "$d"/zconf.h "$prefix/include/"
mv "$prefix/lib/pkgconfig/z.pc" "$prefix/lib/pkgconfig/zlib.pc"
finished zlib
fi

cmake_build libpng "$(srcdir libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF -DZLIB_ROOT="$prefix" \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DSKIP_INSTALL_PROGRAMS=ON

# libdeflate 1.14 has only a Makefile: its library's C files.
if ! done_already libdeflate; then
d=$(srcdir libdeflate)
log "building libdeflate"
archive deflate "$(version_of libdeflate | sed 's/-.*//')" "-I$d" -ldeflate "$d"/lib/*.c "$d"/lib/*/*.c
cp "$d"/libdeflate.h "$prefix/include/"
mv "$prefix/lib/pkgconfig/deflate.pc" "$prefix/lib/pkgconfig/libdeflate.pc"
finished libdeflate
fi

# FreeType on the zlib above (left to itself it compiles a copy of its own into its gzip module).
cmake_build freetype "$(srcdir freetype)" -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix" \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

# SQLite: the amalgamation, made on this machine from the source tree, then compiled alone.
# No threads, no extension loading; the page's store is a file in an in-memory folder.
if ! done_already sqlite3; then
d=$(srcdir sqlite3)
log "building sqlite3"
mkdir -p "$work/sqlite3-host"
(cd "$work/sqlite3-host" && "$d/configure" --disable-tcl -q >/dev/null && make -s sqlite3.c >/dev/null 2>&1)
cp "$work/sqlite3-host/sqlite3.h" "$prefix/include/"
archive sqlite3 "$(version_of sqlite3 | sed 's/-.*//')" \
  "-DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 -DSQLITE_DEFAULT_MEMSTATUS=0" \
  -lsqlite3 "$work/sqlite3-host/sqlite3.c"
finished sqlite3
fi

cmake_build box2d "$(srcdir box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
  -DBOX2D_BUILD_DOCS=OFF

# Bullet: only the libraries the engine links (linear maths, collision, dynamics), built and
# installed by hand: its install rule wants every library of the package.
if ! done_already bullet; then
  d=$(srcdir bullet)
  log "building bullet"
  emcmake cmake -S "$d" -B "$work/bullet" "${common[@]}" -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_BULLET3=OFF -DBUILD_PYBULLET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
    >"$work/bullet.log" 2>&1 || { tail -30 "$work/bullet.log"; exit 1; }
  cmake --build "$work/bullet" -j "$jobs" --target LinearMath BulletCollision BulletDynamics \
    >>"$work/bullet.log" 2>&1 || { tail -30 "$work/bullet.log"; exit 1; }
  for lib in LinearMath BulletCollision BulletDynamics; do
    cp "$(find "$work/bullet" -name "lib$lib.a" | head -1)" "$prefix/lib/"
  done
  mkdir -p "$prefix/include/bullet"
  (cd "$d/src" && find LinearMath BulletCollision BulletDynamics btBulletCollisionCommon.h \
    btBulletDynamicsCommon.h -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  cat >"$prefix/lib/pkgconfig/bullet.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: bullet
Description: Bullet's collision and dynamics for the web build
Version: $(version_of bullet | sed 's/+.*//')
Libs: -L\${libdir} -lBulletDynamics -lBulletCollision -lLinearMath
Cflags: -I\${includedir}/bullet
EOF
  finished bullet
fi

# SDL2 without threads (a plain server cannot give the page the isolation pthreads need).
cmake_build sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
cmake_build sdl2_mixer "$(srcdir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_WAVE=ON -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_DEPS_SHARED=OFF
cmake_build sdl2_image "$(srcdir libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON \
  -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
  -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
cmake_build sdl2_ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_FREETYPE=ON

# nlohmann-json: the headers and CMake files Debian installs, beside the rest.
mkdir -p "$prefix/share/cmake"
cp -r /usr/include/nlohmann "$prefix/include/"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"

echo "$key" >"$prefix/.key"
rm -rf "$work" "$src"
log "built into $prefix"
