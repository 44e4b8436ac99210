#!/bin/sh
# Every reply the host prints for the samples of examples/ and for a generated
# large inventory is valid instance data of the published models, as libyang
# (yanglint) judges it: a read-oper reply as operational data of a get, a
# read-config reply that is a configuration tree as configuration data of a
# get-config. A sample whose native values the models refuse would be kept
# out here with its reason; every sample now validates.
# validate_replies.sh PLUGIN HOST SOURCE_DIR MODELS_DIR
# Exit status 77 (skipped) when the models or yanglint are missing.
export OCPLAT_PLUGIN="$1"
host=$2
examples="$3/examples"
models=$4
skip=77

if [ ! -f "$models/openconfig-platform.yang" ]; then
    echo "SKIP: no published models in $models (set OCP_YANG_DIR)"
    exit $skip
fi
if ! command -v yanglint >/dev/null 2>&1; then
    echo "SKIP: yanglint not found (Debian package libyang2-tools)"
    exit $skip
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# Identities only the type modules define must be loaded by name.
set -- openconfig-platform openconfig-platform-linecard openconfig-platform-psu \
    openconfig-platform-fan openconfig-platform-ext openconfig-platform-types \
    openconfig-alarm-types
modules=""
for m in "$@"; do modules="$modules $models/$m.yang"; done

sample_options() {
    sed -n 's/^<?ocplat-map \(.*\)?>$/\1/p' "$1" | head -n 1
}

# check LABEL TYPE FILE: yanglint's verdict on one printed reply.
check() {
    # shellcheck disable=SC2086 # module paths are words
    if yanglint -p "$models" $modules -t "$2" "$3" >"$work/lint" 2>&1; then
        echo "ok: $1"
    else
        echo "FAIL: $1 is not valid $2 data:"
        sed 's/^/    /' "$work/lint"
        failed=1
    fi
}

# reply LABEL FILE OP [OPTIONS]: prints the reply, validates it.
reply() {
    label=$1 file=$2 op=$3
    shift 3
    if ! "$host" reply "$@" --op "$op" "$file" >"$work/out.xml" 2>"$work/err"; then
        echo "FAIL: $label: the host failed:"
        sed 's/^/    /' "$work/err"
        failed=1
        return
    fi
    if [ "$op" = read-oper ]; then
        check "$label" get "$work/out.xml"
    elif grep -q '^<components' "$work/out.xml"; then
        check "$label" getconfig "$work/out.xml"
    else
        echo "ok: $label: no configuration tree ($(head -n 1 "$work/out.xml"))"
    fi
}

for f in "$examples"/*-reply.xml; do
    [ -e "$f" ] || continue
    memdb=${f%-reply.xml}.memdb
    for op in read-oper read-config; do
        if [ -e "$memdb" ]; then set -- --memdb "$memdb"; else set --; fi
        # shellcheck disable=SC2046 # options are words
        reply "$(basename "$f") $op" "$f" "$op" $(sample_options "$f") "$@"
    done
done

# A large inventory: the benchmarks' line cards, each with a power supply, its
# output power sensor and a fan speed sensor.
awk -v n=4000 'BEGIN {
    printf "<inventory xmlns=\"http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper\"><entities>\n"
    for (i = 0; i < n; i++) {
        printf "<entity><name>0/%d/CPU0</name><attributes><inv-basic-bag><name>0/%d/CPU0</name>", i, i
        printf "<description>Route processor %d</description><serial-number>SN%08d</serial-number>", i, i
        printf "<composite-class-code>655375</composite-class-code></inv-basic-bag>"
        printf "<env-sensor-info-xml><value>42</value><units>3</units></env-sensor-info-xml>"
        printf "<node-id><node-id>%d</node-id></node-id></attributes><subentities>", i
        printf "<subentity><name>0/%d/CPU0-PM0</name><subentity-name>PM0</subentity-name></subentity>", i
        printf "<subentity><name>0/%d/CPU0-PM1</name><subentity-name>PM1</subentity-name></subentity>", i
        printf "</subentities></entity>\n"
        printf "<entity><name>0/%d/PM0</name><attributes><inv-basic-bag><name>0/%d/PM0</name>", i, i
        printf "<composite-class-code>393217</composite-class-code><power-capacity>%d</power-capacity>", 2000 + i
        printf "</inv-basic-bag><fru-info><card-administrative-state>%d</card-administrative-state>", 1 + i % 4
        printf "</fru-info></attributes></entity>\n"
        printf "<entity><name>0/%d/PM0-Output Power</name><attributes><inv-basic-bag>", i
        printf "<name>0/%d/PM0-Output Power</name><composite-class-code>720901</composite-class-code>", i
        printf "</inv-basic-bag><env-sensor-info-xml><value>%d.5</value><units>watts</units>", 100 + i
        printf "</env-sensor-info-xml></attributes></entity>\n"
        printf "<entity><name>0/%d/FT0-Fan Speed</name><attributes><inv-basic-bag>", i
        printf "<name>0/%d/FT0-Fan Speed</name><composite-class-code>720899</composite-class-code>", i
        printf "</inv-basic-bag><env-sensor-info-xml><value>%d</value><units>rpm</units>", 6000 + i
        printf "</env-sensor-info-xml></attributes></entity>\n"
    }
    printf "</entities></inventory>\n"
}' >"$work/large-reply.xml"
reply "generated large inventory read-oper" "$work/large-reply.xml" read-oper
for part in '<power-supply>' '<fan>' '<linecard '; do
    grep -qF "$part" "$work/out.xml" || {
        echo "FAIL: the generated inventory gave no $part"
        failed=1
    }
done

exit $failed
