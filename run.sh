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
# SECONDS (60), several at once when the machine has the cores (VELSORN_FUZZ_JOBS sets how many;
# VELSORN_FUZZ_TARGETS picks targets, and a target named twice runs twice, sharing its corpus);
# seeded with the sample drawings, the settings files, the e2e scripts and the corpus kept in
# tests/fuzz/corpus, which each run merges its finds into (-merge=1 keeps it to the inputs that
# add coverage, up to 8 KB each). A finding (crash, sanitizer report, timeout, memory beyond the
# limit, slow work in the harness) is kept in build-fuzz/findings/TARGET/ and fuzzing goes on for
# the time left. Logs are build-fuzz/fuzz_TARGET-N.log; the end prints executions and findings
# per target as rows for tests/fuzz/LEDGER.md. SECONDS 0 only merges what build-fuzz/corpus holds.
fuzz_options() {
  # Longest input and the time one input may take, per target: drawings up to the samples' size
  # (for the CAD, whose every input with a building computes on it, up to the smaller samples'),
  # settings files and scripts of a few KB; a script runs whole diagrams.
  case "$1" in
    cad_dxf) echo "-max_len=16384 -timeout=10" ;;
    exchange_reader) echo "-max_len=32768 -timeout=5" ;;
    settings) echo "-max_len=4096 -timeout=5" ;;
    script) echo "-max_len=4096 -timeout=30" ;;
  esac
}

# The processors this shell may run on, one number a line (from its affinity list, e.g. 9-13).
allowed_cpus() {
  local list part
  list="$(awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status 2>/dev/null)"
  IFS=, read -r -a parts <<<"$list"
  for part in "${parts[@]}"; do
    if [[ "$part" == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}

# One instance of a target for SECONDS, started again after each finding for the time left; a
# finding among the corpus's own inputs ends it, as every start would stop there again. Instance N
# keeps to one processor of those allowed, so that the diagrams it runs see one processor and
# start no worker threads to compete with the other instances.
fuzz_instance() {
  local t="$1" n="$2" seconds="$3" log="build-fuzz/fuzz_$1-$2.log"
  local end=$((SECONDS + seconds)) left rc pin=()
  local cpus
  mapfile -t cpus < <(allowed_cpus)
  if [ "${#cpus[@]}" -gt 0 ] && command -v taskset >/dev/null; then
    pin=(taskset -c "${cpus[$(((n - 1) % ${#cpus[@]}))]}")
  fi
  : >"$log"
  while left=$((end - SECONDS)); [ "$left" -ge 5 ]; do
    rc=0
    # shellcheck disable=SC2046
    (cd build-fuzz && exec "${pin[@]}" "./tests/fuzz/fuzz_$t" $(fuzz_options "$t") -max_total_time="$left" \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="findings/$t/" \
      "corpus/$t" "../tests/fuzz/corpus/$t" "seeds/$t" >"fuzz_$t-$n.run" 2>&1) || rc=$?
    cat "build-fuzz/fuzz_$t-$n.run" >>"$log"
    [ "$rc" -eq 0 ] && break
    grep -q INITED "build-fuzz/fuzz_$t-$n.run" || { echo "fuzz_$t: an input of the corpus fails" >&2; break; }
  done
  rm -f "build-fuzz/fuzz_$t-$n.run"
}

fuzz() {
  local seconds="${1:-60}"
  local clang=/usr/bin/clang++-14
  [ -x "$clang" ] || clang="$(command -v clang++ || true)"
  [ -n "$clang" ] || { echo "fuzzing needs clang++ (Debian: clang)" >&2; exit 2; }
  local flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELSORN_FUZZ=ON \
    -DCMAKE_CXX_COMPILER="$clang" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
  local all=(cad_dxf exchange_reader settings script)
  local instances
  read -r -a instances <<<"${VELSORN_FUZZ_TARGETS:-${all[*]}}"
  local targets=()
  for t in "${all[@]}"; do [[ " ${instances[*]} " == *" $t "* ]] && targets+=("$t"); done
  [ "${#targets[@]}" -gt 0 ] || { echo "VELSORN_FUZZ_TARGETS names none of: ${all[*]}" >&2; exit 2; }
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
  echo "== ${instances[*]} for ${seconds}s each, $jobs at a time"
  rm -f build-fuzz/fuzz_*-*.log && touch build-fuzz/fuzz.start
  local running=0 i=0
  for t in "${instances[@]}"; do
    i=$((i + 1))
    [[ " ${all[*]} " == *" $t "* ]] || { echo "no fuzz target $t" >&2; continue; }
    mkdir -p "build-fuzz/corpus/$t" "build-fuzz/findings/$t" "$kept/$t"
    fuzz_instance "$t" "$i" "$seconds" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
  done
  wait || true
  local day command="./run.sh fuzz $seconds"
  day="$(date -u +%Y-%m-%d)"
  [ -z "${VELSORN_FUZZ_TARGETS:-}" ] || command="VELSORN_FUZZ_TARGETS=\"${instances[*]}\" $command"
  [ -z "${VELSORN_FUZZ_JOBS:-}" ] || command="VELSORN_FUZZ_JOBS=$jobs $command"
  for t in "${targets[@]}"; do
    local runs findings
    runs=$(cat build-fuzz/fuzz_"$t"-*.log | awk '/^stat::number_of_executed_units/ {n += $2} END {print n + 0}')
    findings=$(find "build-fuzz/findings/$t" -type f -newer build-fuzz/fuzz.start | wc -l)
    echo "== fuzz_$t: $runs executions, $findings findings (build-fuzz/findings/$t)"
    grep -hE "^==[0-9]+==ERROR|^SUMMARY|took more than" build-fuzz/fuzz_"$t"-*.log | sort | uniq -c || true
    echo "| $day | \`$command\` | $t | $runs | $findings |"
    # The kept corpus becomes the smallest set of what it held and this run found with the same
    # coverage. Only inputs up to 8 KB are offered: the repository keeps small ones (the samples come
    # back as seeds), and the large ones with their buildings would take most of the merge's time.
    rm -rf "build-fuzz/merged/$t" "build-fuzz/small/$t" && mkdir -p "build-fuzz/merged/$t" "build-fuzz/small/$t"
    find "build-fuzz/corpus/$t" -type f -size -8193c -exec cp -t "build-fuzz/small/$t" {} +
    # shellcheck disable=SC2046
    if (cd build-fuzz && "./tests/fuzz/fuzz_$t" -merge=1 $(fuzz_options "$t") -rss_limit_mb=2048 "merged/$t" \
        "../$kept/$t" "small/$t" >"merge_$t.log" 2>&1); then
      rm -rf "${kept:?}/$t" && mv "build-fuzz/merged/$t" "$kept/$t"
      echo "kept corpus: $(find "$kept/$t" -type f | wc -l) inputs, $(du -sk "$kept/$t" | cut -f1) KB"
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
    local threaded=(equal_time_tests equal_time_samples_tests sky_tests sky_samples_tests sky_map_tests sky_city_tests app_sky_tests hourly_tests)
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
