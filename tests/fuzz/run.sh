#!/bin/sh
# Seeds both harnesses from the samples and runs them.
# usage: run.sh BUILD_DIR [SECONDS [WORKERS]]   (BUILD_DIR configured with
#        CC=clang CXX=clang++ -DOCP_FUZZ=ON); crashes land in BUILD_DIR/fuzz/<harness>/.
set -eu
build=$(cd "$1" && pwd)
seconds=${2:-300}
workers=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
examples=$here/../../examples
work=$build/fuzz
# The plug-in and the stand-ins share the sanitizer runtime of the harness.
runtime=$(${CXX:-clang++} -print-file-name=libclang_rt.asan-x86_64.so)

# Call set-ups of the first bytes: operation, router type and flags, config-leaf mode, options.
headers='\000\000\000\000 \001\000\000\000 \001\020\000\000 \000\020\002\001 \002\001\000\000
\003\002\002\005 \004\004\000\000 \005\010\000\000 \006\001\002\200 \007\002\000\000'
for harness in reply request; do
    mkdir -p "$work/$harness/seed" "$work/$harness/corpus"
done
for xml in "$examples"/*.xml; do
    case $(cat "$xml") in *openconfig.net/yang/platform*) harness=request ;; *) harness=reply ;; esac
    n=0
    for h in $headers; do
        n=$((n + 1))
        { printf "$h"; cat "$xml"; } >"$work/$harness/seed/$(basename "$xml" .xml)-$n"
    done
done
for harness in reply request; do
    (cd "$work/$harness" && LD_PRELOAD=$runtime "$build/bin/fuzz_$harness" -dict="$here/ocplat.dict" \
        -max_total_time="$seconds" -jobs="$workers" -workers="$workers" -max_len=8192 \
        -timeout=10 corpus seed >run.log 2>&1) &
done
wait
ls "$work"/*/crash-* "$work"/*/leak-* "$work"/*/timeout-* 2>/dev/null || echo "no faults"
