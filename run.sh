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
# Only for ./run.sh fuzz: clang with its sanitizer and libFuzzer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# Only for ./run.sh format: the formatter the house style (.clang-format) is written for.
FORMAT_PACKAGES=(clang-format)

deps() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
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
  cmake --build build -j "${VELSORN_JOBS:-$(nproc)}"
}

# libFuzzer harnesses of tests/fuzz under the address and undefined-behaviour sanitizers, each for
# SECONDS (60), several at once when the machine has the cores (VELSORN_FUZZ_JOBS sets how many);
# seeded with the sample drawings, the settings files, the e2e scripts and the corpus kept in
# tests/fuzz/corpus, which each run merges its finds into (-merge=1 keeps it to the inputs that
# add coverage, up to 8 KB each). Logs are build-fuzz/fuzz_TARGET.log, crashes build-fuzz/crash-* files.
fuzz() {
  local seconds="${1:-60}"
  local clang=/usr/bin/clang++-14
  [ -x "$clang" ] || clang="$(command -v clang++ || true)"
  [ -n "$clang" ] || { echo "fuzzing needs clang++ (Debian: clang)" >&2; exit 2; }
  local flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELSORN_FUZZ=ON \
    -DCMAKE_CXX_COMPILER="$clang" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
  local targets=(cad_dxf exchange_reader settings script)
  cmake --build build-fuzz -j "${VELSORN_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"
  local samples="${VELSORN_SAMPLES:-../shared/samples}"
  [ -d "$samples" ] || samples=../../shared/samples
  local seeds=build-fuzz/seeds kept=tests/fuzz/corpus
  mkdir -p "$seeds"/{cad_dxf,exchange_reader,settings,script}
  cp "$samples"/*.dxf "$seeds/cad_dxf/" 2>/dev/null || true
  cp "$samples"/*.dxf "$seeds/exchange_reader/" 2>/dev/null || true
  cp tests/e2e/*.vscript "$seeds/script/"
  printf '[Form]\nLeft=10\nTop=20\n[Common]\nido1=35\nido2=41\nkisetsu=1\n[Layer]\nJikoku=SORN_JIKOKU\n' \
    >"$seeds/settings/velsorn.ini"
  printf '東京都,35°41′\n大阪府,34°41′\n' >"$seeds/settings/cities.txt"
  local jobs="${VELSORN_FUZZ_JOBS:-$(( $(nproc) / 2 ))}"
  [ "$jobs" -ge 1 ] || jobs=1
  echo "== ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
  local running=0
  for t in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$t" "$kept/$t"
    (cd build-fuzz && "./tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
      -print_final_stats=1 "corpus/$t" "../$kept/$t" "seeds/$t" >"fuzz_$t.log" 2>&1) &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
  done
  wait || true
  for t in "${targets[@]}"; do
    echo "== fuzz_$t"
    grep -E "^(Done|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)" "build-fuzz/fuzz_$t.log" || true
    # The kept corpus becomes the smallest set of what it held and this run found with the same coverage.
    rm -rf "build-fuzz/merged/$t" && mkdir -p "build-fuzz/merged/$t"
    if (cd build-fuzz && "./tests/fuzz/fuzz_$t" -merge=1 -timeout=20 -rss_limit_mb=2560 "merged/$t" "../$kept/$t" \
        "corpus/$t" >"merge_$t.log" 2>&1); then
      rm -rf "${kept:?}/$t" && mv "build-fuzz/merged/$t" "$kept/$t"
      # Large inputs (the samples and their mutations) come back as seeds: the repository keeps small ones.
      find "$kept/$t" -type f -size +8k -delete
      echo "kept corpus: $(find "$kept/$t" -type f | wc -l) inputs"
    fi
  done
}

# The test suite once under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan), and the
# threaded code (equal-time counting, sky points and maps) under ThreadSanitizer (build-tsan); Debian's gcc
# brings the sanitizer runtimes. Any report fails the run.
sanitize() {
  local which="${1:-all}"
  local common=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG"
                -DVELSORN_WERROR=OFF -DVELSORN_BENCHMARKS=OFF)
  if [ "$which" = all ] || [ "$which" = asan ]; then
    local asan="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    cmake -S . -B build-asan "${common[@]}" "-DCMAKE_CXX_FLAGS=$asan" "-DCMAKE_EXE_LINKER_FLAGS=$asan" >/dev/null
    cmake --build build-asan -j "${VELSORN_JOBS:-$(nproc)}"
    # e2e.hostile runs the program under an address-space cap, which the sanitizer's shadow memory
    # cannot live in; it runs in the plain build.
    (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp:print_suppressions=0" \
      ctest --output-on-failure -j "${VELSORN_JOBS:-$(nproc)}" -E 'e2e\.hostile')
  fi
  if [ "$which" = all ] || [ "$which" = tsan ]; then
    local tsan="-fsanitize=thread -fno-omit-frame-pointer"
    cmake -S . -B build-tsan "${common[@]}" "-DCMAKE_CXX_FLAGS=$tsan" "-DCMAKE_EXE_LINKER_FLAGS=$tsan" >/dev/null
    local threaded=(equal_time_tests equal_time_samples_tests sky_tests sky_samples_tests sky_map_tests app_sky_tests)
    cmake --build build-tsan -j "${VELSORN_JOBS:-$(nproc)}" --target "${threaded[@]}"
    local t
    for t in "${threaded[@]}"; do
      echo "== $t under ThreadSanitizer"
      (cd "$(dirname "$(find build-tsan/tests -name "$t" -type f | head -1)")" &&
        TSAN_OPTIONS=halt_on_error=1 "./$t" --gtest_brief=1)
    done
  fi
}

case "${1:-}" in
  deps) deps ;;
  build) build ;;
  test)
    deps
    build
    (cd build && ctest --output-on-failure -j "${VELSORN_JOBS:-$(nproc)}")
    ;;
  demo)
    deps
    build
    shift
    ./build/velsorn demo "$@"
    ;;
  sanitize)
    deps
    sanitize "${2:-all}"
    ;;
  format)
    # Every C++ file of the checkout in the house style, in place.
    deps "${FORMAT_PACKAGES[@]}"
    git ls-files '*.cpp' '*.h' | xargs clang-format -i --style=file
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
  fuzz)
    shift
    deps "${FUZZ_PACKAGES[@]}"
    fuzz "$@"
    ;;
  *)
    echo "usage: $0 deps|build|test|sanitize [asan|tsan]|format|demo [OUTDIR]|bench|fuzz [SECONDS]" >&2
    exit 2
    ;;
esac
