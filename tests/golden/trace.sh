#!/bin/sh
# Golden trace of one sample: trace.sh HOST PLUGIN SAMPLE [--update]
# Runs the host on SAMPLE with --trace, the way examples/run-demo.sh runs it
# (NAME-reply.xml: reply, with --memdb NAME.memdb when that file is there;
# request-NAME.xml: request; options from the sample's "<?ocplat-map ...?>"),
# and compares the record with the expected file: NAME.trace beside a fixture
# of tests/golden/, tests/golden/examples/NAME.trace for a sample of examples/.
# With --update it writes the expected file instead.
host=${1:?usage: trace.sh HOST PLUGIN SAMPLE [--update]}
plugin=${2:?usage: trace.sh HOST PLUGIN SAMPLE [--update]}
sample=${3:?usage: trace.sh HOST PLUGIN SAMPLE [--update]}
mode=${4:-check}
# The run changes folder: make the programs' paths absolute.
case $host in /*) ;; *) host=$PWD/$host ;; esac
case $plugin in /*) ;; *) plugin=$PWD/$plugin ;; esac
golden_dir=$(cd "$(dirname "$0")" && pwd)
dir=$(cd "$(dirname "$sample")" && pwd)
file=$(basename "$sample")
name=${file%.xml}
case $dir in
    "$golden_dir") expected=$golden_dir/$name.trace ;;
    *) expected=$golden_dir/$(basename "$dir")/$name.trace ;;
esac
case $file in
    *-reply.xml) command=reply ;;
    request-*.xml) command=request ;;
    *) echo "trace.sh: $file is neither NAME-reply.xml nor request-NAME.xml" >&2; exit 2 ;;
esac
# shellcheck disable=SC2046 # options are words
set -- $(sed -n 's/^<?ocplat-map \(.*\)?>$/\1/p' "$sample" | head -n 1)
memdb=${file%-reply.xml}.memdb
if [ "$command" = reply ] && [ -e "$dir/$memdb" ]; then set -- "$@" --memdb "$memdb"; fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Run beside the sample so that file names in messages carry no folder.
(cd "$dir" && OCPLAT_PLUGIN=$plugin "$host" "$command" "$@" --trace "$file" \
    >"$tmp/out" 2>"$tmp/err")
status=$?
# What changes without a change of behaviour: the context's address and the
# source line of a trace-buffer line. A trace-buffer line cut at its 250 bytes
# is cut again as if the line number had 6 digits and the address 16, and
# marked, so that neither moves the cut (bytes are counted, as the buffer does).
mask() {
    LC_ALL=C awk '{
        line = $0
        cut = length(line) == 249
        trim = 0
        if (match(line, /^#[0-9]+: [A-Z]+: [A-Za-z0-9_]+:[0-9]+ ctx=/)) {
            head = substr(line, 1, RLENGTH - 5)
            rest = substr(line, RLENGTH + 1)
            match(head, /:[0-9]+$/)
            trim += 6 - (RLENGTH - 1)
            line = substr(head, 1, RSTART - 1) " ctx=" rest
        }
        while (match(line, /ctx=0x[0-9a-f]+/)) {
            trim += 18 - (RLENGTH - 4)
            line = substr(line, 1, RSTART - 1) "ctx=CTX" substr(line, RSTART + RLENGTH)
        }
        if (cut && line ~ /^#/)
            line = substr(line, 1, length(line) - trim) "[cut]"
        print line
    }'
}
{
    echo "\$ ocplat-map $command${*:+ $*} --trace $file"
    echo "exit $status"
    echo "--- stdout"
    cat "$tmp/out"
    echo "--- stderr"
    mask <"$tmp/err"
} >"$tmp/record"

if [ "$mode" = --update ]; then
    cp "$tmp/record" "$expected"
    exit 0
fi
if [ ! -e "$expected" ]; then
    echo "trace.sh: no expected trace $expected; write it with tests/golden/update.sh BUILD_DIR and review it" >&2
    exit 1
fi
diff -u "$expected" "$tmp/record" || {
    echo "trace.sh: the trace of $sample differs from $expected (lines - expected, + now)" >&2
    exit 1
}
