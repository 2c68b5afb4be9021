#!/usr/bin/env bash
# Benchmarks qelt's export of "select * from TABLE" against two baselines
# measured in the same run, alternating repetition by repetition:
#   floor  bench/floor.cc: the same client calls, every row fetched and
#          dropped (blobs read fully), i.e. what the client library costs;
#   isql   isql-fb writing the same rows to a file (OUTPUT), the tool a user
#          would pick instead.
# Tables: T (1,000,000 rows of ten column types), T100K (its first 100,000
# rows, for the growth from 100k to 1M) and B (100,000 rows with a ~1 KiB
# text blob each), first through the embedded engine, then through a server
# on loopback. Table T is also exported by qelt with Compress=zstd and with
# Format=CSV, in the same repetitions. Prints medians, ratios and qelt's peak
# memory; the last line holds the headline ratios. See bench/README.md.
#
#   bash bench/run.sh
#   BENCH_LARGE=1 bash bench/run.sh    also T10M, 10,000,000 rows in a database
#                                      of its own, to show that memory stays flat
#   BENCH_TABLES="T B" bash bench/run.sh   only these tables, to measure one again
# Repetitions: 9 where one takes a few seconds, 5 for the 1M-row table, 1 for
# the blob table through the server (a round trip per blob call makes one
# repetition take over a minute), so the run stays at about six minutes and
# the medians hold against the noise of a shared machine;
# BENCH_REPS=N sets every case to N.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build/bench
out=$work/out
# reps MODE TABLE: the repetitions of one case.
reps() {
  if [ -n "${BENCH_REPS:-}" ]; then echo "$BENCH_REPS"; return; fi
  case $1:$2 in
    *:T10M) echo 1 ;;
    *:T) echo 5 ;;
    server:B) echo 1 ;;
    *) echo 9 ;;
  esac
}
database=$work/bench.fdb
large_database=$work/bench-large.fdb
pidfile=$work/firebird.pid
read -r -a tables <<<"${BENCH_TABLES:-T100K T B}"
[ -n "${BENCH_LARGE:-}" ] && tables+=(T10M)

# ---- Tools ----

# The peak memory comes from GNU time's "Maximum resident set size"; the
# zstd tool counts the lines of the compressed file.
bash scripts/install-deps.sh time zstd

mkdir -p "$work" "$out"
[ -x build/qelt ] || bash scripts/build.sh qelt

# qelt reads qelt.ini beside itself, so it runs from a copy in build/bench.
cp -p build/qelt "$work/qelt"
printf '[SELECT]\r\nOutFile=%s\r\n' "$out/qelt.txt" >"$work/qelt.ini"
# The variants of table T, each a settings file of its own (QELT_INI).
printf '[SELECT]\r\nOutFile=%s\r\nCompress=zstd\r\n' "$out/qelt.txt.zst" >"$work/qelt-zstd.ini"
printf '[SELECT]\r\nOutFile=%s\r\nFormat=CSV\r\n' "$out/qelt.csv" >"$work/qelt-csv.ini"

bash bench/database.sh

# ---- Measuring ----

declare -A wall cpu rss rows filesize
# Stops only a server this script started: the pid file is written only
# then, and stays empty when one was already listening.
cleanup() { bash scripts/firebird-server.sh stop "$pidfile"; }
trap cleanup EXIT

# measure KEY COMMAND...: runs the command, adds its wall time (ms), its CPU
# time (user + system, ms) and its peak resident memory (KiB) to the lists
# for KEY.
measure() {
  local key=$1
  shift
  local start end
  # The files the run before wrote are flushed first, so their write-back
  # doesn't take CPU from this run.
  sync
  start=$(date +%s%N)
  if ! /usr/bin/time -v -o "$work/time.txt" "$@" >"$out/run.log" 2>&1; then
    echo "bench: failed: $*" >&2
    cat "$out/run.log" >&2
    exit 1
  fi
  end=$(date +%s%N)
  wall[$key]+="$(((end - start) / 1000000)) "
  rss[$key]+="$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$work/time.txt") "
  cpu[$key]+="$(awk -F': ' '/User time|System time/ {t += $2} END {printf "%d", t * 1000}' "$work/time.txt") "
}

median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# bench_table MODE TABLE CONNECTION PASSWORD
bench_table() {
  local mode=$1 table=$2 db=$3 password=$4 key=$1:$2 r count lines n
  n=$(reps "$mode" "$table")
  printf 'OUTPUT %s;\nSELECT * FROM %s;\nOUTPUT;\n' "$out/isql.txt" "$table" >"$work/isql.sql"
  for ((r = 1; r <= n; r++)); do
    measure "$key:floor" "$work/floor" "$db" SYSDBA "$password" "$table"
    count=$(sed -n 's/^\([0-9]*\) rows.*/\1/p' "$out/run.log")

    # The file is removed first, so that an earlier run's file can't pass
    # for this one's; its lines are counted afterwards.
    rm -f "$out/qelt.txt"
    measure "$key:qelt" "$work/qelt" "$db" SYSDBA "$password" "select * from $table"
    [ -f "$out/qelt.txt" ] || { echo "bench: qelt wrote no file for $table ($mode)" >&2; exit 1; }
    lines=$(wc -l <"$out/qelt.txt")
    if [ "$lines" != "$count" ]; then
      echo "bench: qelt wrote $lines lines for $count rows of $table ($mode)" >&2
      exit 1
    fi
    filesize[$key]=$(stat -c %s "$out/qelt.txt")

    # Table T's variants: compressed, and CSV. Each file must hold a line per
    # row as well.
    if [ "$table" = T ]; then
      rm -f "$out/qelt.txt.zst" "$out/qelt.csv"
      measure "$key:zstd" env QELT_INI="$work/qelt-zstd.ini" "$work/qelt" "$db" SYSDBA "$password" \
        "select * from $table"
      lines=$(zstd -dc "$out/qelt.txt.zst" | wc -l)
      [ "$lines" = "$count" ] || { echo "bench: zstd file of $lines lines for $count rows" >&2; exit 1; }
      filesize[$key:zstd]=$(stat -c %s "$out/qelt.txt.zst")
      measure "$key:csv" env QELT_INI="$work/qelt-csv.ini" "$work/qelt" "$db" SYSDBA "$password" \
        "select * from $table"
      lines=$(wc -l <"$out/qelt.csv")
      [ "$lines" = "$count" ] || { echo "bench: CSV file of $lines lines for $count rows" >&2; exit 1; }
      filesize[$key:csv]=$(stat -c %s "$out/qelt.csv")
      rm -f "$out/qelt.txt.zst" "$out/qelt.csv"
    fi

    # isql's OUTPUT appends to an existing file. It is left out for T10M,
    # where it would take longer than everything else together.
    [ "$table" = T10M ] && continue
    rm -f "$out/isql.txt"
    measure "$key:isql" isql-fb -b -q -u SYSDBA -p "$password" "$db" -i "$work/isql.sql"
    [ -s "$out/isql.txt" ] || { echo "bench: isql wrote nothing for $table" >&2; exit 1; }
  done
  rows[$key]=$count
  rm -f "$out/qelt.txt" "$out/isql.txt"
}

# ---- Embedded, then the server (the server holds the file open while
# attached, so the two never run on it at the same time) ----

database_of() { if [ "$1" = T10M ]; then echo "$large_database"; else echo "$database"; fi; }

for table in "${tables[@]}"; do
  bench_table embedded "$table" "$(database_of "$table")" masterkey
done

bash scripts/firebird-server.sh start "$pidfile"
# The server runs as firebird and must be able to reach and open the files.
for table in "${tables[@]}"; do chown firebird:firebird "$(database_of "$table")"; done
password=$(bash scripts/firebird-server.sh password)
for table in "${tables[@]}"; do
  bench_table server "$table" "localhost:$(database_of "$table")" "$password"
done
cleanup

# ---- Report ----

# Figures of a table that was not measured are empty, and shown as "-".
ms() { median "${wall[$1]:-}"; }
cpu_ms() { median "${cpu[$1]:-}"; }
kib() { median "${rss[$1]:-}"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a != "" && b > 0) printf "%.2f", a / b; else printf "-"}'; }
mib() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
seconds() { if [ -n "$1" ]; then awk -v m="$1" 'BEGIN {printf "%.2f", m / 1000}'; else echo -; fi; }
# What qelt's peak memory adds to the floor's, in MiB.
over_floor() { awk -v q="$(kib "$1:qelt")" -v f="$(kib "$1:floor")" 'BEGIN {printf "%.1f", (q - f) / 1024}'; }

echo
echo "qelt export of \"select * from TABLE\": medians over reps, alternating floor, qelt, isql"
echo "qelt: build/qelt of $(date -r "$work/qelt" '+%Y-%m-%d %H:%M:%S'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s %-5s %8s %4s %8s %8s %8s %10s %9s %9s %9s %9s %9s %8s %8s %9s\n' \
  mode table rows reps floor_s qelt_s isql_s qelt/floor isql/qelt cpu_q/f floor_MiB qelt_MiB file_MiB rss/file rss/goal q-f_MiB
for mode in embedded server; do
  for table in "${tables[@]}"; do
    k=$mode:$table
    size=${filesize[$k]}
    # The memory goal: at most 1.5 times the result file plus 32 MiB.
    goal_kib=$(awk -v s="$size" 'BEGIN {print 1.5 * s / 1024 + 32 * 1024}')
    printf '%-8s %-5s %8s %4s %8s %8s %8s %10s %9s %9s %9s %9s %9s %8s %8s %9s\n' \
      "$mode" "$table" "${rows[$k]}" "$(reps "$mode" "$table")" \
      "$(seconds "$(ms "$k:floor")")" "$(seconds "$(ms "$k:qelt")")" "$(seconds "$(ms "$k:isql")")" \
      "$(ratio "$(ms "$k:qelt")" "$(ms "$k:floor")")" \
      "$(ratio "$(ms "$k:isql")" "$(ms "$k:qelt")")" \
      "$(ratio "$(cpu_ms "$k:qelt")" "$(cpu_ms "$k:floor")")" \
      "$(mib "$(kib "$k:floor")")" "$(mib "$(kib "$k:qelt")")" "$(mib $((size / 1024)))" \
      "$(ratio "$(kib "$k:qelt")" $((size / 1024)))" "$(ratio "$(kib "$k:qelt")" "$goal_kib")" \
      "$(over_floor "$k")"
  done
done

# Table T's variants beside qelt's plain run of the same repetitions.
if [[ " ${tables[*]} " == *" T "* ]]; then
  echo
  echo "table T with further keys (same repetitions): time as a ratio to the floor and to qelt without them"
  printf '%-8s %-13s %8s %9s %10s %9s %9s %9s %9s\n' \
    mode keys floor_s variant_s var/floor var/qelt cpu_v/f qelt_MiB file_MiB
  for mode in embedded server; do
    for variant in zstd csv; do
      k=$mode:T
      keys=$([ "$variant" = zstd ] && echo Compress=zstd || echo Format=CSV)
      printf '%-8s %-13s %8s %9s %10s %9s %9s %9s %9s\n' "$mode" "$keys" \
        "$(seconds "$(ms "$k:floor")")" "$(seconds "$(ms "$k:$variant")")" \
        "$(ratio "$(ms "$k:$variant")" "$(ms "$k:floor")")" \
        "$(ratio "$(ms "$k:$variant")" "$(ms "$k:qelt")")" \
        "$(ratio "$(cpu_ms "$k:$variant")" "$(cpu_ms "$k:floor")")" \
        "$(mib "$(kib "$k:$variant")")" "$(mib $((${filesize[$k:$variant]:-0} / 1024)))"
    done
  done
fi

# growth FROM TO: how time and memory grow from one table to the other.
growth() {
  echo
  echo "growth from $1 to $2 (10x the rows):"
  for mode in embedded server; do
    printf '  %-8s qelt time x%s (floor x%s), qelt peak memory x%s, result file x%s\n' "$mode" \
      "$(ratio "$(ms "$mode:$2:qelt")" "$(ms "$mode:$1:qelt")")" \
      "$(ratio "$(ms "$mode:$2:floor")" "$(ms "$mode:$1:floor")")" \
      "$(ratio "$(kib "$mode:$2:qelt")" "$(kib "$mode:$1:qelt")")" \
      "$(ratio "${filesize[$mode:$2]:-}" "${filesize[$mode:$1]:-}")"
  done
}
growth T100K T
[ -n "${BENCH_LARGE:-}" ] && growth T T10M

# The largest of qelt's memory over the floor's, across tables and modes.
largest_over_floor=$(for mode in embedded server; do
  for table in "${tables[@]}"; do over_floor "$mode:$table"; echo; done
done | sort -n | tail -1)

echo
printf 'headline: qelt/floor embedded T %s, server T %s, embedded B %s, server B %s; isql/qelt embedded T %s; qelt peak memory over the floor at most %s MiB; qelt peak memory from T100K to T x%s embedded, x%s server\n' \
  "$(ratio "$(ms embedded:T:qelt)" "$(ms embedded:T:floor)")" \
  "$(ratio "$(ms server:T:qelt)" "$(ms server:T:floor)")" \
  "$(ratio "$(ms embedded:B:qelt)" "$(ms embedded:B:floor)")" \
  "$(ratio "$(ms server:B:qelt)" "$(ms server:B:floor)")" \
  "$(ratio "$(ms embedded:T:isql)" "$(ms embedded:T:qelt)")" \
  "$largest_over_floor" \
  "$(ratio "$(kib embedded:T:qelt)" "$(kib embedded:T100K:qelt)")" \
  "$(ratio "$(kib server:T:qelt)" "$(kib server:T100K:qelt)")"

# The instruction counts, which do not vary with the load as the times do.
echo
for table in T100K B; do bash bench/instructions.sh "$table"; done
