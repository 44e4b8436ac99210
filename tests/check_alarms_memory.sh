#!/bin/sh
# Through the host: the alarms-memory sample gives its slot, alarm and memory
# leaves with --memdb, and everything but memory without it, the failed bind
# logged. check_alarms_memory.sh PLUGIN HOST SOURCE_DIR
export OCPLAT_PLUGIN="$1"
host=$2
sample="$3/examples/alarms-memory-reply.xml"
memdb="$3/examples/alarms-memory.memdb"
out=$(mktemp) err=$(mktemp) bad=$(mktemp)
trap 'rm -f "$out" "$err" "$bad"' EXIT

fail() {
    echo "FAIL: $*"
    cat "$out" "$err"
    exit 1
}

expect() { # expect yes|no TEXT...
    want=$1
    shift
    for text in "$@"; do
        if grep -qF -- "$text" "$out"; then found=yes; else found=no; fi
        [ "$found" = "$want" ] || fail "'$text' expected: $want"
    done
}

alarms_and_slot='<slot-id>3</slot-id>
<alarm-status>true</alarm-status>
<alarm-threshold>80</alarm-threshold>
<alarm-severity>oc-alarm-types:CRITICAL</alarm-severity>'

"$host" reply --memdb "$memdb" "$sample" >"$out" 2>"$err" || fail "with --memdb: exit $?"
echo "$alarms_and_slot" | while IFS= read -r line; do expect yes "$line"; done || exit 1
expect yes '<available>8589934592</available>' '<utilized>6442450944</utilized>' \
    '<available>4294967296</available>' '<utilized>3221225472</utilized>'

"$host" reply --trace "$sample" >"$out" 2>"$err" || fail "without --memdb: exit $?"
echo "$alarms_and_slot" | while IFS= read -r line; do expect yes "$line"; done || exit 1
expect no '<memory>'
grep -qF 'ERR: TESK: ctx=' "$err" && grep -qF 'Failed to bind to mirox path /oper/memstat/node/' "$err" ||
    fail "the failed bind is not logged"

printf '/oper/memstat/node/300/show_mem node_mem_info_bag SystemRAM=1\n' >"$bad"
"$host" reply --memdb "$bad" "$sample" >"$out" 2>"$err"
[ $? -eq 2 ] || fail "a bad item line is not a usage error"
grep -qF "$bad:1: no field 'SystemRAM' in record node_mem_info" "$err" || fail "no FILE:LINE message"
exit 0
