#!/usr/bin/env bash
# Builds, tests, benchmarks and demonstrates Velsorn; installs what it needs from Debian.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev libgl-dev qt6-translations-l10n
  python3-ezdxf
  fonts-noto-cjk
)

deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc)"
}

case "${1:-}" in
  deps) deps ;;
  build) build ;;
  test)
    deps
    build
    (cd build && ctest --output-on-failure -j "$(nproc)")
    ;;
  demo)
    deps
    build
    shift
    ./build/velsorn demo "$@"
    ;;
  bench)
    deps
    build
    for b in build/bench/bench_*; do
      [ -x "$b" ] || continue
      echo "== $b"
      "$b" --benchmark_counters_tabular=true
    done
    ;;
  *)
    echo "usage: $0 deps|build|test|demo [OUTDIR]|bench" >&2
    exit 2
    ;;
esac
