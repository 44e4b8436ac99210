#!/bin/sh
# Rewrites every golden trace from a build: update.sh BUILD_DIR
# Review the diff (git diff tests/golden) line by line before committing it.
build=${1:?usage: update.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
host=$(cd "$build" && pwd)/bin/ocplat-map
plugin=$(cd "$build" && pwd)/lib/libocplatform.so
if [ ! -x "$host" ] || [ ! -e "$plugin" ]; then
    echo "update.sh: no built host or plug-in in $build" >&2
    exit 2
fi
count=0
for sample in "$root"/examples/*-reply.xml "$root"/examples/request-*.xml \
              "$here"/*-reply.xml "$here"/request-*.xml; do
    [ -e "$sample" ] || continue
    sh "$here/trace.sh" "$host" "$plugin" "$sample" --update || exit
    count=$((count + 1))
done
# An expected trace whose sample is gone goes too.
for trace in "$here"/*.trace "$here"/examples/*.trace; do
    [ -e "$trace" ] || continue
    name=$(basename "$trace" .trace)
    case $trace in
        "$here"/examples/*) [ -e "$root/examples/$name.xml" ] || rm -f "$trace" ;;
        *) [ -e "$here/$name.xml" ] || rm -f "$trace" ;;
    esac
done
echo "update.sh: wrote $count traces; review them: git diff -- tests/golden"
