#!/usr/bin/env bash
# The shared library exports the API's names, every one that uescape.h
# declares, and nothing else; its SONAME carries the major version.
#   check_exported_names.sh LIBRARY HEADER MAJOR
set -euo pipefail
library=$1 header=$2 major=$3
exported=$(nm -D --defined-only "$library" | awk '$2 != "A" {print $3}' | sed 's/@.*//' | sort)
declared=$(sed -n 's/^UESCAPE_API [^(]*[ *]\(uescape_[a-z_]*\)(.*/\1/p' "$header" | sort)
status=0
if [ "$exported" != "$declared" ]; then
  echo "FAILED: the library exports"; echo "$exported" | sed 's/^/    /'
  echo "  where the header declares"; echo "$declared" | sed 's/^/    /'
  status=1
fi
soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
if [ "$soname" != "libuescape.so.$major" ]; then
  echo "FAILED: SONAME $soname, not libuescape.so.$major"; status=1
fi
# Every name in the version node of the major version.
if nm -D --defined-only "$library" | awk '$2 != "A"' | grep -v "@@UESCAPE_$major\$" | grep -q .; then
  echo "FAILED: names outside the version node UESCAPE_$major"; status=1
fi
echo "exports $(wc -w <<<"$exported") names, all of the header's; SONAME $soname"
exit $status
