#!/bin/sh
# Every sample gives the exit status, error tag and result it states:
# check_demo.sh PLUGIN HOST SOURCE_DIR
out=$(OCPLAT_PLUGIN=$1 sh "$3/examples/run-demo.sh" "$2") && exit 0
printf '%s\n' "$out" | grep -B1 '^!!!! '
exit 1
