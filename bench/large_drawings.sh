#!/usr/bin/env bash
# Whole-command time and peak memory of hourly and equal-time on the large drawings of
# large_drawings.py, each run under an address-space cap and a time limit so that a run without
# bound ends as a figure instead of taking the machine.
# usage: bench/large_drawings.sh VELSORN [FOLDER] [SECONDS] [CAP_BYTES]
set -uo pipefail
velsorn="$(realpath "$1")"
folder="${2:-/tmp/velsorn-large}"
limit="${3:-240}"
cap="${4:-6000000000}"
here="$(dirname "$0")"
[ -f "$folder/poly_1m.dxf" ] || python3 "$here/large_drawings.py" "$folder" >/dev/null
out="$(mktemp -d)"
printf '%-11s %-11s %8s %10s %5s  %s\n' command drawing seconds peak_MB exit "last line"
for command in hourly equal-time; do
  for drawing in lines_100k lines_1m poly_10k poly_100k poly_1m; do
    log="$out/$command-$drawing.log"
    /usr/bin/time -f "%e %M" -o "$out/time" timeout "$limit" prlimit --as="$cap" -- \
      "$velsorn" "$command" "$folder/$drawing.dxf" -o "$out/result.dxf" >"$log" 2>&1
    status=$?
    read -r seconds kb < <(tail -n 1 "$out/time") 2>/dev/null || { seconds=?; kb=0; }
    [ "$status" -eq 124 ] && seconds=">$limit"
    printf '%-11s %-11s %8s %10d %5s  %s\n' "$command" "$drawing" "$seconds" "$((kb / 1024))" "$status" \
      "$(grep -v '^moment ' "$log" | tail -n 1 | cut -c1-90)"
  done
done
rm -rf "$out"
