#!/bin/sh
# The include-order check finds a lower folder that reaches up: in the tree made for it,
# it names exactly that include and fails.
# Usage: upward_include_test.sh CHECK FIXTURE_TREE
out=$(sh "$1" "$2")
status=$?
printf '%s\n' "$out"
expected='src/low/gadget.h includes from high/, which is built after low/'
[ "$status" -eq 1 ] || { echo "the check exited with $status, not 1"; exit 1; }
[ "$out" = "$expected" ] || { echo "expected: $expected"; exit 1; }
