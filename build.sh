#!/usr/bin/env bash
# Builds Portolan and runs it or its tests.
#   ./build.sh run          build the tool and start it (the Linux window)
#   ./build.sh run-wine     build the owner-table Windows build and start its window in Wine
#   ./build.sh test         build every preset and run every test
#   ./build.sh screenshot   draw the Linux window, filtered, and its details dialog into docs/
#   ./build.sh package      make the Debian package and the Windows installers and zips in dist/
#   ./build.sh test-packages  make the packages and test them (also part of test)
# Missing build tools are installed with apt-get first.
set -euo pipefail
cd "$(dirname "$0")"

presets=(linux linux-asan linux-tsan linux-fuzz win-extended win-owner)
packages=(cmake ninja-build g++ googletest libgtest-dev libgmock-dev
          g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          wine wine64 locales iproute2 python3 fp-utils libchm-bin)
packages+=(clang libclang-rt-14-dev)  # the fuzz targets (linux-fuzz)
packages+=(qt6-base-dev fonts-wqy-microhei)  # the Linux window and its Chinese texts
packages+=(dbus-daemon)  # the file manager's test on a session bus of its own
packages+=(ccache)  # objects compiled once per run where two trees share them
# The packages and their tests.
package_tools=(dpkg-dev lintian desktop-file-utils appstream wixl msitools)

# ccache keys objects by paths relative to the clone, and takes the compiler's
# own dependency list instead of running the preprocessor again: the two
# Windows trees compile the same sources with the same flags, so the second
# takes the first's objects, and a first compile costs hardly more than
# without ccache. It caches compiles that read a precompiled header only
# when told that no file's meaning hangs on the time of its compile.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CCACHE_DEPEND=${CCACHE_DEPEND:-1}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for package in "${packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
  # Wine shows the system's Chinese texts through the code page 936 locale.
  if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
      echo 'zh_CN.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
  fi
}

# build PRESET [TARGET...]: the whole tree, or only the targets named and
# what they need.
build() {
  local preset=$1
  shift
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" ${1:+--target "$@"}
}

# The owner-table build's window in Wine on the user's display; with no
# display, that build's snapshot table.
run_wine() {
  install_missing
  build win-owner Portolan portolan_help portolan-snapshot
  tree=$PWD/build/win-owner
  if [ -z "${DISPLAY:-}" ]; then
    echo "No display to show the window on; the snapshot table of the owner-table build instead:"
    export PORTOLAN_WINEPREFIX=$tree/wineprefix
    cmake/wine-run --up
    cmake/wine-run "$tree/tools/portolan-snapshot.exe" | tr -d '\r' | iconv -f GBK -t UTF-8 -c
    return
  fi
  export PORTOLAN_WINEPREFIX=$tree/wineprefix-desktop
  cmake/wine-run --up-display
  cmake/wine-run "$tree/program/Portolan.exe"
}

# The packages into dist/, made from the trees the tests build: only the
# programs and their help are built for them, and nothing built is built
# again.
make_packages() {
  install_missing "${package_tools[@]}"
  rm -rf dist build/linux/dist build/win-extended/dist build/win-owner/dist
  mkdir -p dist
  build linux portolan portolan-snapshot portolan_help portolan_package_files
  (cd build/linux && cpack -G DEB >/dev/null)
  cp build/linux/dist/*.deb dist/
  for preset in win-extended win-owner; do
    build "$preset" portolan_packages
    cp "build/$preset/dist/"* dist/
  done
  ls -l dist
}

# The packages in dist/ checked as a user gets them; the Windows ones are
# installed, run and removed in their build tree's Wine prefix.
test_packages() {
  local version
  version=$(sed -n 's/^#define PORTOLAN_VERSION "\(.*\)"$/\1/p' build/linux/generated/portolan_version.h)
  python3 -B tests/packaging/package_test.py deb dist/portolan_"$version"_*.deb --version "$version"
  for backend in extended owner; do
    build "win-$backend" program_test
    python3 -B tests/packaging/package_test.py windows --build "$backend" --version "$version" \
      --msi "dist/Portolan-$version-$backend-x64.msi" --zip "dist/Portolan-$version-$backend-x64.zip" \
      --tree "build/win-$backend"
  done
}

# Every preset built and tested, then the packages, one after another: on a
# machine of two cores a tree's tests run beside the next tree's build made
# both slower than the two in turn (measured: the sanitizer trees' tests
# took three times as long and the build beside them twice).
test_all() {
  local preset start built times=()
  for preset in "${presets[@]}"; do
    echo "== $preset"
    start=$SECONDS
    build "$preset"
    built=$SECONDS
    ctest --preset "$preset" -j2
    times+=("$(printf '%-13s build %4d s   test %4d s' "$preset" $((built - start)) $((SECONDS - built)))")
  done
  echo "== packages"
  start=$SECONDS
  make_packages
  test_packages
  times+=("$(printf '%-13s make and test %4d s' packages $((SECONDS - start)))")
  echo "== time per preset"
  printf '%s\n' "${times[@]}"
  echo "in all: $SECONDS s"
}

case "${1:-}" in
  run)
    install_missing
    build linux portolan portolan_help
    exec build/linux/program/portolan
    ;;
  screenshot)
    install_missing
    build linux portolan-screenshot
    QT_QPA_PLATFORM=offscreen build/linux/program/portolan-screenshot docs/screenshot-linux.png \
      --details docs/screenshot-linux-details.png --options docs/screenshot-linux-options.png \
      --filter docs/screenshot-linux-filter.png --changes docs/screenshot-linux-changes.png
    ;;
  run-wine)
    run_wine
    ;;
  test)
    install_missing
    test_all
    ;;
  package)
    make_packages
    ;;
  test-packages)
    make_packages
    test_packages
    ;;
  *)
    sed -n '2,9p' "$0" >&2
    exit 2
    ;;
esac
