#!/usr/bin/env bash
# The names a screen reader announces for the Windows program's controls:
# the test build asks the accessibility layer from inside the program
# (another process gets no accessible object from Wine) and writes what it
# answers. Where the layer answers the boxes' names, they must be 输入 and
# 输出; Wine's layer takes names given to a window and keeps none (its
# property service is a stub that logs each call), so there the names must
# at least have been handed to it, for the right controls, as its log shows.
#   check_accessible_names.sh RUN_ON_VIRTUAL_DISPLAY uescape_testable.exe WORK_FOLDER
set -euo pipefail
run_on_display=$1 program=$2 work=$3
mkdir -p "$work"
report=$work/accessible-names.txt log=$work/accessible-names-wine.log
rm -f "$report"
status=0
UESCAPE_TEST_ACCESSIBLE_NAMES="Z:${report//\//\\}" WINEDEBUG=+oleacc \
  "$run_on_display" 1920x1080 zh_CN.UTF-8 "$program" >"$log" 2>&1 || status=$?

. "$(dirname "$0")/../support/checks.sh"
check "the program ends with 0 after its report" 0 "$status"
[ -f "$report" ] || { echo "FAILED: no report was written"; tail -20 "$log"; exit 1; }
cat "$report"
field() { awk -F '\t' -v id="$1" -v n="$2" '$1 == id { print $n }' "$report"; }
# Identifiers: input box 100, button 110, output box 120.
for id in 100 110 120; do
  check "control $id has an accessible object" 00000000 "$(field $id 2)"
done
check "the button is announced by its caption" 转换 "$(field 110 4)"
if [ -n "$(field 100 4)$(field 120 4)" ]; then
  check "the input box's name" 输入 "$(field 100 4)"
  check "the output box's name" 输出 "$(field 120 4)"
else
  echo "the layer answers no name for the boxes: what was handed to it, from its log"
  # OBJID_CLIENT is -4; the property is PROPID_ACC_NAME; the names are
  # written as UTF-16 escapes.
  handed=$(grep -o 'SetHwndPropStr ([0-9A-F]* 4294967292 0 {608d3df8-8128-4aa7-a428-f55e49267291} L"[^"]*")' "$log" \
           | sed 's/.*L"\(.*\)")/\1/' | tr '\n' ' ')
  check "输入 and 输出 handed over as the boxes' names" '\8f93\5165 \8f93\51fa ' "$handed"
fi
finish
