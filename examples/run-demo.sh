#!/bin/sh
# Runs ocplat-map over the samples beside this script: the registrations, the
# capability callback, every *-reply.xml and every request-*.xml. A sample may
# name extra options in a line "<?ocplat-map OPTIONS?>"; NAME-reply.xml runs
# with --memdb NAME.memdb when that file is there.
# Each sample states what it gives in a line
# "<?ocplat-map-expect exit N [error-tag TAG] result NAME?>": the exit status,
# the error tag the entry sets (none when not named) and the result code's name.
# Fails when a run gives anything else, or a sample states nothing.
host=${1:?usage: run-demo.sh PATH-TO-OCPLAT-MAP}
dir=$(dirname "$0")
err=$(mktemp)
trap 'rm -f "$err"' EXIT
failed=0

# run EXPECTED ARGS...: EXPECTED is "exit N [error-tag TAG] [result NAME]".
run() {
    expected=$1
    shift
    printf '\n==== ocplat-map %s\n' "$*"
    "$host" "$@" 2>"$err"
    status=$?
    cat "$err"
    echo "(exit status $status)"
    tag=$(sed -n 's/^error-tag: //p' "$err")
    result=$(sed -n 's/^result: 0x[0-9a-f]* //p' "$err")
    got="exit $status${tag:+ error-tag $tag}${result:+ result $result}"
    if [ "$got" != "$expected" ]; then
        echo "!!!! expected: ${expected:-(not stated)}; got: $got"
        failed=1
    fi
}

pi() { # sample, processing instruction target
    sed -n "s/^<?$2 \\(.*\\)?>\$/\\1/p" "$1" | head -n 1
}

run "exit 0" registrations
for uri in http://openconfig.net/yang/terminal-device http://openconfig.net/yang/platform; do
    for type in 0 7; do
        run "exit 0" capability --router-type "$type" "$uri"
    done
done
for f in "$dir"/*-reply.xml; do
    [ -e "$f" ] || continue
    memdb=${f%-reply.xml}.memdb
    if [ -e "$memdb" ]; then set -- --memdb "$memdb"; else set --; fi
    # shellcheck disable=SC2046 # options are words
    run "$(pi "$f" ocplat-map-expect)" reply $(pi "$f" ocplat-map) "$@" "$f"
done
for f in "$dir"/request-*.xml; do
    [ -e "$f" ] || continue
    # shellcheck disable=SC2046
    run "$(pi "$f" ocplat-map-expect)" request $(pi "$f" ocplat-map) "$f"
done
exit "$failed"
