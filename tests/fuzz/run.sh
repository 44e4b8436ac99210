#!/bin/sh
# Runs every harness for a bounded time on its seeds: the checked-in ones of
# seeds/<harness>/ and, for the XML harnesses, the samples of examples/ under
# call set-ups. Fails on any crash, leak or timeout; the input that caused it
# is kept in BUILD_DIR/fuzz/<harness>/ and named on the output.
# usage: run.sh BUILD_DIR [SECONDS [HARNESS...]]   (BUILD_DIR configured with
#        CC=clang CXX=clang++ -DOCP_FUZZ=ON; SECONDS per harness, default 60;
#        all harnesses run side by side, one process each)
set -eu
build=$(cd "$1" && pwd)
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
here=$(cd "$(dirname "$0")" && pwd)
examples=$here/../../examples
work=$build/fuzz
harnesses=${*:-$(cd "$build/bin" && ls fuzz_* | sed 's/^fuzz_//')}
# The plug-in and the stand-ins share the sanitizer runtime of the harness.
runtime=$(${CXX:-clang++} -print-file-name=libclang_rt.asan-x86_64.so)

# Call set-ups of the first bytes: operation, router type and flags, config-leaf mode, options.
headers='\000\000\000\000 \001\000\000\000 \001\020\000\000 \000\020\002\001 \002\001\000\000
\003\002\002\005 \004\004\000\000 \005\010\000\000 \006\001\002\200 \007\002\000\000'
seed() { # harness, sample
    n=0
    for h in $headers; do
        n=$((n + 1))
        { printf "$h"; cat "$2"; } >"$work/$1/seed/$(basename "$2" .xml)-$n"
    done
}
for harness in $harnesses; do
    rm -rf "$work/$harness"
    mkdir -p "$work/$harness/seed" "$work/$harness/corpus"
    [ -d "$here/seeds/$harness" ] && cp "$here/seeds/$harness"/* "$work/$harness/seed/"
done
for xml in "$examples"/*.xml; do
    case $(cat "$xml") in *openconfig.net/yang/platform*) harness=request ;; *) harness=reply ;; esac
    for h in $harness registrations; do
        [ -d "$work/$h" ] && seed "$h" "$xml"
    done
done
[ -d "$work/memdb" ] && cp "$examples"/*.memdb "$work/memdb/seed/"
# The loader's harness takes documents as they are.
[ -d "$work/load" ] && cp "$examples"/*.xml "$work/load/seed/"

for harness in $harnesses; do
    # A harness of other words than the XML tags has a dictionary of its own;
    # the command line's usage texts are kept off the log.
    dict=$here/$harness.dict
    [ -e "$dict" ] || dict=$here/ocplat.dict
    quiet=0
    [ "$harness" = cli ] && quiet=3
    (cd "$work/$harness" && LD_PRELOAD=$runtime "$build/bin/fuzz_$harness" -dict="$dict" \
        -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
        -close_fd_mask=$quiet \
        -print_final_stats=1 corpus seed >run.log 2>&1 && echo 0 >status || echo $? >status) &
done
wait
failed=0
for harness in $harnesses; do
    status=$(cat "$work/$harness/status")
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$harness/run.log")
    echo "fuzz_$harness: ${runs:-?} runs, exit status $status"
    if [ "$status" -ne 0 ] || ls "$work/$harness"/crash-* "$work/$harness"/leak-* \
        "$work/$harness"/timeout-* "$work/$harness"/oom-* >/dev/null 2>&1; then
        failed=1
        grep -E '^(==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' \
            "$work/$harness/run.log" | head -n 20
        echo "fuzz_$harness failed: $work/$harness/run.log"
    fi
done
exit "$failed"
