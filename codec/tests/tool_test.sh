#!/usr/bin/env bash
# The codec program: round trips of files, and a message with exit status 1 for every
# file that cannot be read or written and for a stream that fails the header check.
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
expect() { # expect STATUS DESCRIPTION command...
    local want=$1 what=$2
    shift 2
    "$@" >"$dir/out.txt" 2>"$dir/err.txt"
    local got=$?
    if [ "$got" != "$want" ]; then
        echo "FAIL $what: exit $got, wanted $want"; cat "$dir/err.txt"; failures=$((failures + 1))
    elif [ "$want" != 0 ] && ! grep -q '^codec: ' "$dir/err.txt"; then
        echo "FAIL $what: no message"; failures=$((failures + 1))
    fi
}

: >"$dir/empty"
head -c 300000 /dev/urandom >"$dir/random"
for i in $(seq 1 4000); do echo "line $i of a text that repeats itself"; done >"$dir/text"
for f in empty random text; do
    expect 0 "encode $f" "$tool" encode "$dir/$f" "$dir/$f.cz"
    expect 0 "decode $f" "$tool" decode "$dir/$f.cz" "$dir/$f.back"
    cmp -s "$dir/$f" "$dir/$f.back" || { echo "FAIL $f: round trip differs"; failures=$((failures + 1)); }
done
[ "$(stat -c %s "$dir/empty.cz")" = 12 ] || { echo "FAIL empty stream size"; failures=$((failures + 1)); }

expect 1 "missing input" "$tool" encode "$dir/none" "$dir/x"
expect 1 "directory as input" "$tool" decode "$dir" "$dir/x"
expect 1 "unwritable output" "$tool" encode "$dir/text" "$dir/no/such/dir"
expect 1 "full disk" "$tool" decode "$dir/text.cz" /dev/full
expect 1 "not a stream" "$tool" decode "$dir/text" "$dir/x"
expect 1 "short header" "$tool" decode "$dir/empty" "$dir/x"
head -c 2000 "$dir/text.cz" >"$dir/cut.cz"
expect 1 "cut stream" "$tool" decode "$dir/cut.cz" "$dir/x"
expect 2 "usage" "$tool" squeeze "$dir/text" "$dir/x"
expect 0 "memory" "$tool" memory
[ "$(grep -c ' bytes ([0-9]* KB)$' "$dir/out.txt")" = 3 ] || { echo "FAIL memory lines"; failures=$((failures + 1)); }

[ "$failures" = 0 ] && echo "all codec tool checks passed"
exit $((failures > 0))
