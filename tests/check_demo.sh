#!/bin/sh
# The demo runs every sample without a failure: check_demo.sh PLUGIN HOST SOURCE_DIR
OCPLAT_PLUGIN=$1 sh "$3/examples/run-demo.sh" "$2" >/dev/null
