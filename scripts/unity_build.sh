#!/usr/bin/env bash
# Builds a build tree configured with -DCMAKE_UNITY_BUILD=ON. When that
# fails, most likely because two files of one unity group define the same
# file-local name (CMakeLists.txt, cm_unity_groups), it says so and builds the
# tree again one file a unit: a clash costs time, never the run. A fault that
# breaks that build too still fails.
#
#   scripts/unity_build.sh BUILD_DIR
#   CM_JOBS   parallel jobs (default: the build tool's own choice)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
jobs=${CM_JOBS:-}
if cmake --build "$dir" ${jobs:+-j "$jobs"}; then
  exit 0
fi
echo "unity build of $dir failed (a file-local name defined twice in one group?" \
     "see cm_unity_groups in CMakeLists.txt): building it one file a unit instead" >&2
cmake -S . -B "$dir" -DCMAKE_UNITY_BUILD=OFF >/dev/null
cmake --build "$dir" ${jobs:+-j "$jobs"}
