#!/usr/bin/env bash
# Installs the npm package from its tarball into a new project, as a user
# would (npm, offline: the package has no dependencies), checks what the
# tarball holds, and runs the package's tests there with node --test,
# against the filter.
#   check-npm-package.sh TARBALL TESTS_FOLDER PROJECT_FOLDER UESCAPE_CLI
set -euo pipefail
tarball=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tests=$(cd "$2" && pwd)
readme=$(cd "$(dirname "$0")/.." && pwd)/README.md
project=$3
cli=$(cd "$(dirname "$4")" && pwd)/$(basename "$4")
rm -rf "$project"
mkdir -p "$project/test"
cd "$project"
echo '{ "name": "uescape-user", "private": true, "type": "module" }' >package.json
status=0
listing=$(tar -tzf "$tarball" | sort | tr '\n' ' ')
expected="package/LICENSE package/README.md package/index.d.ts package/index.js package/module.js package/package.json "
if [ "$listing" != "$expected" ]; then
  echo "FAILED: the tarball holds $listing"; status=1
fi
npm install --offline --no-audit --no-fund --loglevel=error "$tarball"
node -e 'const p = require("./node_modules/uescape/package.json"); process.exit(p.dependencies ? 1 : 0)' \
  || { echo "FAILED: the package has runtime dependencies"; status=1; }
cp "$tests"/*.test.mjs test/
UESCAPE_CLI=$cli UESCAPE_README=$readme node --test test/ || status=1
exit $status
