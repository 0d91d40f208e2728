#!/usr/bin/env bash
# Whole-command time and peak memory of hourly and equal-time on the large drawings of
# large_drawings.py, each run under an address-space cap and a time limit so that a run without
# bound ends as a figure instead of taking the machine. Several programs (before and after a
# change) run case by case in turn, so that their figures come from one run.
# usage: bench/large_drawings.sh [--folder DIR] [--seconds S] [--cap BYTES] VELSORN...
set -uo pipefail
folder="${TMPDIR:-/tmp}/velsorn-large"
limit=240
cap=6000000000
while [ $# -gt 0 ]; do
  case "$1" in
    --folder) folder="$2"; shift 2 ;;
    --seconds) limit="$2"; shift 2 ;;
    --cap) cap="$2"; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--folder DIR] [--seconds S] [--cap BYTES] VELSORN..." >&2; exit 2; }
here="$(dirname "$0")"
[ -f "$folder/poly_50k.dxf" ] || python3 "$here/large_drawings.py" "$folder" >/dev/null
out="$(mktemp -d)"
printf '%-11s %-11s %-28s %8s %10s %5s  %s\n' command drawing program seconds peak_MB exit "last line"
for command in hourly equal-time; do
  for drawing in lines_100k lines_1m poly_10k poly_50k poly_100k poly_1m; do
    for velsorn in "$@"; do
      log="$out/log"
      /usr/bin/time -f "%e %M" -o "$out/time" timeout "$limit" prlimit --as="$cap" -- \
        "$velsorn" "$command" "$folder/$drawing.dxf" -o "$out/result.dxf" >"$log" 2>&1
      status=$?
      read -r seconds kb < <(tail -n 1 "$out/time") 2>/dev/null || { seconds=?; kb=0; }
      [ "$status" -eq 124 ] && seconds=">$limit"
      printf '%-11s %-11s %-28s %8s %10d %5s  %s\n' "$command" "$drawing" "$(basename "$(dirname "$velsorn")")/$(basename "$velsorn")" "$seconds" \
        "$((kb / 1024))" "$status" "$(grep -v '^moment \|^等時間' "$log" | tail -n 1 | cut -c1-100)"
    done
  done
done
rm -rf "$out"
