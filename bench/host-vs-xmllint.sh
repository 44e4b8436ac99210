#!/bin/sh
# Times ocplat-map against `xmllint --noout` on generated inputs, and compares
# their peak memory (maximum resident set size):
#   reply   N: a native reply of N entities, the ten shapes of
#              examples/full-inventory-reply.xml in turn (names in rack i/10),
#              against xmllint reading the same reply;
#   request N: an OpenConfig request of N components each named by its key
#              alone (read whole), against xmllint reading the native request
#              that the host prints for it.
# N is 10000 and 100000. Each round runs the pair one after the other, the
# order alternating from round to round; printed are the medians of the
# rounds' ratios, with the lowest and highest, and the limits they are held to.
#
# usage: bench/host-vs-xmllint.sh [BUILD-DIR [ROUNDS]]   (defaults: build, 10)
# Needs xmllint (Debian: libxml2-utils) and GNU time (Debian: time).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
rounds=${2:-10}
host=$build/bin/ocplat-map
[ -x "$host" ] || { echo "no $host: build first (make build)" >&2; exit 2; }
for tool in xmllint /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 ||
        { echo "needs $tool: apt-get install libxml2-utils time" >&2; exit 2; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Entity i: shape i % 10 of the sample, its names moved to rack i / 10.
gen_reply() {
    awk -v n="$1" '
        /<entity>/ { inside = 1; shape = "" }
        inside { sub(/^[ \t]+/, ""); shape = shape $0 }
        /<\/entity>/ { inside = 0; shapes[count++] = shape }
        END {
            printf "<inventory xmlns=\"http://varnok.example/ns/yang/Varnok-ZEM-ZQ-invmgr-oper\"><entities>"
            for (i = 0; i < n; i++) {
                e = shapes[i % count]
                gsub(/>0\//, ">" int(i / count) "/", e)
                printf "%s", e
            }
            print "</entities></inventory>"
        }' "$here/../examples/full-inventory-reply.xml"
}

gen_request() {
    awk -v n="$1" 'BEGIN {
        printf "<components xmlns=\"http://openconfig.net/yang/platform\">"
        for (i = 0; i < n; i++)
            printf "<component><name>0/%d/CPU0</name></component>", i
        print "</components>"
    }'
}

# Runs "$@" with its output discarded; prints "NANOSECONDS KILOBYTES".
measure() {
    start=$(date +%s%N)
    /usr/bin/time -f %M -o "$tmp/mem" "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo "$((end - start)) $(tail -n 1 "$tmp/mem")"
}

# Median, lowest and highest of the numbers on standard input.
summary() {
    sort -g | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.2f (rounds %.2f..%.2f)", m, v[1], v[NR] }'
}

# compare LABEL TIME-LIMIT HOST-INPUT XMLLINT-INPUT HOST-ARGS...
compare() {
    label=$1 limit=$2 input=$3 lint_input=$4
    shift 4
    : >"$tmp/time" && : >"$tmp/memory"
    r=0
    while [ "$r" -lt "$rounds" ]; do
        if [ $((r % 2)) -eq 0 ]; then
            h=$(measure "$host" "$@" "$input")
            x=$(measure xmllint --noout "$lint_input")
        else
            x=$(measure xmllint --noout "$lint_input")
            h=$(measure "$host" "$@" "$input")
        fi
        echo "$h $x" | awk '{ print $1 / $3 >> "'"$tmp/time"'"; print $2 / $4 >> "'"$tmp/memory"'" }'
        r=$((r + 1))
    done
    printf '%s: time %s (at most %s), peak memory %s (at most 1)\n' "$label" \
        "$(summary <"$tmp/time")" "$limit" "$(summary <"$tmp/memory")"
}

for n in 10000 100000; do
    gen_reply "$n" >"$tmp/reply.xml"
    gen_request "$n" >"$tmp/request.xml"
    "$host" request "$tmp/request.xml" >"$tmp/native.xml" 2>/dev/null
    echo "$n: reply $(wc -c <"$tmp/reply.xml") bytes; request $(wc -c <"$tmp/request.xml") bytes, its native request $(wc -c <"$tmp/native.xml") bytes"
    compare "ocplat-map reply / xmllint --noout of its input, $n entities" 1.5 \
        "$tmp/reply.xml" "$tmp/reply.xml" reply
    compare "ocplat-map request / xmllint --noout of its output, $n components" 1.5 \
        "$tmp/request.xml" "$tmp/native.xml" request
done
