#!/usr/bin/env bash
# Makes what every benchmark script runs on, each only when it is missing or
# out of date: the benchmark database build/bench/bench.fdb (and, with
# BENCH_LARGE=1, build/bench/bench-large.fdb) and the floor program
# build/bench/floor. bench/run.sh and bench/instructions.sh call it first.
#
#   bash bench/database.sh
set -euo pipefail
cd "$(dirname "$0")/.."
work=$PWD/build/bench
database=$work/bench.fdb
large_database=$work/bench-large.fdb
mkdir -p "$work"

if [ ! -x "$work/floor" ] || [ bench/floor.cc -nt "$work/floor" ]; then
  g++ -std=c++17 -O2 -Wall -Wextra -o "$work/floor" bench/floor.cc -lfbclient
fi

# ---- The database, made once ----

# Rows are made by the engine itself (PSQL loops), which takes seconds rather
# than the minutes a million INSERT statements would. The columns are
# INTEGER, VARCHAR(40), NUMERIC(15,2), DOUBLE PRECISION, TIMESTAMP, DATE,
# CHAR(10), SMALLINT, BIGINT, FLOAT; NAME is NULL in every 50th row. Blob
# texts hold no line break, so the result file has one line per row.
columns='ID INTEGER, NAME VARCHAR(40), AMOUNT NUMERIC(15,2), RATIO DOUBLE PRECISION,
  STAMP TIMESTAMP, DAY_ DATE, CODE CHAR(10), SMALL SMALLINT, BIG BIGINT, FL FLOAT'
# Row :i of T (and of T10M).
t_row=":i,
      CASE WHEN MOD(:i, 50) = 0 THEN NULL
           ELSE 'Name ' || :i || ' ' || SUBSTRING('abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ'
                                                  FROM 1 + MOD(:i, 26) FOR MOD(:i * 7, 25)) END,
      (MOD(:i * 7919, 20000001) - 10000000) / 100.00,
      :i / 7e0 * (1 - 2 * MOD(:i, 2)),
      DATEADD(:i * 37 SECOND TO TIMESTAMP '2000-01-01 00:00:00'),
      DATEADD(MOD(:i, 20000) DAY TO DATE '1990-01-01'),
      'C' || MOD(:i * 13, 100000),
      MOD(:i, 65536) - 32768,
      CAST(:i AS BIGINT) * 1000003 * 1000,
      :i / 3e0"
generate_sql() {
  cat <<SQL
SET WARNINGS OFF;
SET SQL DIALECT 3;
CREATE DATABASE '$1' USER 'SYSDBA' DEFAULT CHARACTER SET NONE;
CREATE TABLE T ($columns);
CREATE TABLE T100K ($columns);
CREATE TABLE B (ID INTEGER, NOTE BLOB SUB_TYPE TEXT);
COMMIT;
SET TERM ^;
EXECUTE BLOCK AS
DECLARE i INTEGER = 1;
BEGIN
  WHILE (i <= 1000000) DO
  BEGIN
    INSERT INTO T VALUES ($t_row);
    i = i + 1;
  END
  i = 1;
  WHILE (i <= 100000) DO
  BEGIN
    INSERT INTO B VALUES (:i, RPAD('Note ' || :i || ': ', 1000 + MOD(:i, 49),
                                   'The quick brown fox jumps over the lazy dog. '));
    i = i + 1;
  END
END^
SET TERM ;^
COMMIT;
INSERT INTO T100K SELECT * FROM T WHERE ID <= 100000;
COMMIT;
SQL
}

# T10M, for BENCH_LARGE: 10,000,000 rows made like T's, in a database of its
# own, so the main one is not made again when the setting changes.
generate_large_sql() {
  cat <<SQL
SET WARNINGS OFF;
SET SQL DIALECT 3;
CREATE DATABASE '$1' USER 'SYSDBA' DEFAULT CHARACTER SET NONE;
CREATE TABLE T10M ($columns);
COMMIT;
SET TERM ^;
EXECUTE BLOCK AS
DECLARE i INTEGER = 1;
BEGIN
  WHILE (i <= 10000000) DO
  BEGIN
    INSERT INTO T10M VALUES ($t_row);
    i = i + 1;
  END
END^
SET TERM ;^
COMMIT;
SQL
}

# make_database FILE GENERATOR: the cache is keyed by the generating script,
# so a changed script makes a new database; it is built under a temporary
# name so that an interrupted run never leaves a half-filled one behind.
make_database() {
  local file=$1 generator=$2 stamp
  stamp=$("$generator" "$file" | sha1sum | cut -c1-16)
  if [ ! -f "$file" ] || [ "$(cat "$file.stamp" 2>/dev/null)" != "$stamp" ]; then
    echo "bench: creating $file (once)"
    rm -f "$file" "$file.tmp" "$file.stamp"
    "$generator" "$file.tmp" | ISC_USER=SYSDBA ISC_PASSWORD=masterkey isql-fb -q -b
    mv "$file.tmp" "$file"
    echo "$stamp" >"$file.stamp"
  fi
}
make_database "$database" generate_sql
if [ -n "${BENCH_LARGE:-}" ]; then make_database "$large_database" generate_large_sql; fi
