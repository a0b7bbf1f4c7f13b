#!/usr/bin/env bash
# Writes the template of the filter's messages, every message for people
# in cli/ (marked with _() or N_()), as xgettext extracts it.
#   make-template.sh OUTPUT.pot
set -euo pipefail
output=$(realpath -m "$1")
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(UEscape VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
xgettext --language=C++ --from-code=UTF-8 --keyword=_ --keyword=N_ --add-comments=TRANSLATORS: \
  --package-name=uescape-cli --package-version="$version" \
  --msgid-bugs-address=maintainers@uescape.invalid --copyright-holder="UEscape's authors" \
  --sort-by-file -o "$output" cli/*.cpp cli/*.h
