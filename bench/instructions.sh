#!/bin/sh
# Instructions per operation of each solver case, of its floor and of its chained floor, counted
# by callgrind: the same figures on every run of the same build, however busy the machine is.
#
#   bench/instructions.sh [build-bench/bench/geometry_bench]
set -eu
bin=${1:-build-bench/bench/geometry_bench}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT INT TERM
valgrind --tool=callgrind --callgrind-out-file="$dir/cg" "$bin" --instructions >"$dir/log" 2>&1 ||
  { cat "$dir/log" >&2; exit 1; }
i=1
while [ -f "$dir/cg.$i" ]; do
  desc=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dir/cg.$i")
  echo "$desc $(sed -n 's/^summary: //p' "$dir/cg.$i")"
  i=$((i + 1))
done | awk '
  { per = $4 / $3; value[$1 " " $2] = per; if (!($1 in seen)) { seen[$1] = 1; order[n++] = $1 } }
  END {
    printf "%-10s %14s %14s %14s %8s %8s\n", "case", "solve", "floor", "chained", "ratio", "target"
    for (i = 0; i < n; i++) {
      c = order[i]; s = value[c " solve"]; f = value[c " floor"]
      printf "%-10s %14.0f %14.0f %14.0f %8.3f %8s\n", c, s, f, value[c " chained"], s / f, (s / f <= 1.3 ? "met" : "MISSED")
    }
  }'
