#!/usr/bin/env bash
# Counts the instructions qelt and the floor spend on one table in embedded
# mode, every thread apart (callgrind --separate-threads=yes). Instruction
# counts do not vary from run to run the way wall times on a shared machine
# do, so these are the figures the CPU targets are set for. See
# bench/README.md.
#
#   bash bench/instructions.sh [TABLE]     TABLE: T100K (default), B or T
#
# Prints, for qelt against the floor:
#   fetching thread   instructions per row of the thread that calls the client
#                     library (the main thread), and its ratio to the floor's;
#                     with blob columns this thread also reads the blobs and
#                     forms the lines
#   forming threads   instructions of the threads that form and write the
#                     lines, per byte of the result file and per row
#   whole process     every thread, the embedded engine's included, and the
#                     ratio to the floor's
# Under callgrind T100K and B take about a minute each, T ten times as long.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
table=${1:-T100K}
work=$root/build/bench
dir=$work/instructions
database=$work/bench.fdb

bash scripts/install-deps.sh valgrind
[ -x build/qelt ] || bash scripts/build.sh qelt
bash bench/database.sh

# qelt reads qelt.ini beside itself, so it runs from a copy of the current
# build with the result file in this directory.
mkdir -p "$dir"
rm -f "$dir"/callgrind.*
cp -p build/qelt "$dir/qelt"
printf '[SELECT]\r\nOutFile=%s\r\n' "$dir/qelt.txt" >"$dir/qelt.ini"

# The first read of rows the engine has just stored costs it about 270
# instructions more per row, for that read alone: the table is read once
# before either measured run, so that neither is the first.
"$work/floor" "$database" SYSDBA masterkey "$table" >/dev/null

# callgrind writes one file per thread: PREFIX-01 for the main thread, then
# one for each further thread in the order they start.
cd "$dir"
rm -f qelt.txt
valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$dir/callgrind.qelt" \
  ./qelt "$database" SYSDBA masterkey "select * from $table" >"$dir/qelt.log" 2>&1 ||
  { echo "instructions: qelt failed:" >&2; cat "$dir/qelt.log" >&2; exit 1; }
valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$dir/callgrind.floor" \
  "$work/floor" "$database" SYSDBA masterkey "$table" >"$dir/floor.log" 2>&1 ||
  { echo "instructions: floor failed:" >&2; cat "$dir/floor.log" >&2; exit 1; }

rows=$(sed -n 's/^\([0-9]*\) rows.*/\1/p' "$dir/floor.log")
bytes=$(stat -c %s "$dir/qelt.txt")
lines=$(wc -l <"$dir/qelt.txt")
if [ "$lines" != "$rows" ]; then
  echo "instructions: qelt wrote $lines lines for $rows rows of $table" >&2
  exit 1
fi

# The instructions of one thread's file.
total() { sed -n 's/^totals: *//p' "$1"; }
sum() { local t=0 f; for f in "$@"; do t=$((t + $(total "$f"))); done; echo "$t"; }
# The threads of the line former run its worker loop.
forming=()
for f in callgrind.qelt-*; do
  [ "$f" = callgrind.qelt-01 ] && continue
  grep -q 'LineFormer.*Work' "$f" && forming+=("$f")
done

q_fetch=$(total callgrind.qelt-01)
f_fetch=$(total callgrind.floor-01)
q_form=$([ ${#forming[@]} -gt 0 ] && sum "${forming[@]}" || echo 0)
q_all=$(sum callgrind.qelt-*)
f_all=$(sum callgrind.floor-*)
rm -f "$dir/qelt.txt"

awk -v table="$table" -v rows="$rows" -v bytes="$bytes" -v qf="$q_fetch" -v ff="$f_fetch" \
  -v form="$q_form" -v threads="${#forming[@]}" -v qa="$q_all" -v fa="$f_all" 'BEGIN {
  printf "instructions, %s: %d rows, %d bytes in the result file (%.1f per row)\n", \
    table, rows, bytes, bytes / rows
  printf "  fetching thread  qelt %.0f per row, floor %.0f per row, qelt/floor %.4f\n", \
    qf / rows, ff / rows, qf / ff
  printf "  forming threads  %.2f per byte, %.0f per row (%d threads)\n", \
    form / bytes, form / rows, threads
  printf "  whole process    qelt %.1f M, floor %.1f M, qelt/floor %.4f\n", \
    qa / 1e6, fa / 1e6, qa / fa
}'
