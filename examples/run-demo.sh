#!/bin/sh
# Runs ocplat-map over the samples beside this script: the registrations, the
# capability callback, every *-reply.xml and every request-*.xml. A sample may
# name extra options in a line "<?ocplat-map OPTIONS?>"; NAME-reply.xml runs
# with --memdb NAME.memdb when that file is there.
# Fails when a run crashes or is refused, except a request translation that
# the plug-in does not offer yet.
host=${1:?usage: run-demo.sh PATH-TO-OCPLAT-MAP}
dir=$(dirname "$0")
err=$(mktemp)
trap 'rm -f "$err"' EXIT
failed=0

run() {
    printf '\n==== ocplat-map %s\n' "$*"
    "$host" "$@" 2>"$err"
    status=$?
    cat "$err"
    echo "(exit status $status)"
    if [ "$status" -gt 1 ] && ! grep -q 'translation is not available' "$err"; then
        failed=1
    fi
}

sample_options() {
    sed -n 's/^<?ocplat-map \(.*\)?>$/\1/p' "$1" | head -n 1
}

run registrations
for uri in http://openconfig.net/yang/terminal-device http://openconfig.net/yang/platform; do
    for type in 0 7; do
        run capability --router-type "$type" "$uri"
    done
done
for f in "$dir"/*-reply.xml; do
    [ -e "$f" ] || continue
    memdb=${f%-reply.xml}.memdb
    if [ -e "$memdb" ]; then set -- --memdb "$memdb"; else set --; fi
    # shellcheck disable=SC2046 # options are words
    run reply $(sample_options "$f") "$@" "$f"
done
for f in "$dir"/request-*.xml; do
    [ -e "$f" ] || continue
    # shellcheck disable=SC2046
    run request $(sample_options "$f") "$f"
done
exit "$failed"
