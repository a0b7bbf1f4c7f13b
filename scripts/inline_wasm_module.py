#!/usr/bin/env python3
"""Writes a WebAssembly module as an ES module that exports its bytes in
base64, so that a package can import it anywhere without fetch or fs;
given the library's header, also the numbers it defines (modes, statuses,
flushes) as `header`, so that the package's JavaScript takes them from the
header rather than a copy typed by hand.

    inline_wasm_module.py MODULE.wasm OUTPUT.js [uescape.h]
"""
import base64
import re
import sys

module, output = sys.argv[1:3]
header = sys.argv[3] if len(sys.argv) > 3 else None
with open(module, "rb") as file:
    encoded = base64.b64encode(file.read()).decode("ascii")
numbers = {}
if header:
    with open(header, encoding="utf-8") as file:
        # #define UESCAPE_NAME 0x01u, 1, (-1): a number, in C's spelling.
        for name, value in re.findall(r"^#define UESCAPE_(\w+)\s+\(?(-?(?:0x[0-9A-Fa-f]+|\d+))u?\)?", file.read(), re.M):
            numbers[name] = int(value, 0)
with open(output, "w", encoding="ascii") as file:
    file.write("// The WebAssembly module, in base64 (made by the build; do not edit).\n")
    file.write(f'export const moduleBytes = "{encoded}";\n')
    if header:
        fields = ", ".join(f"{name}: {value}" for name, value in sorted(numbers.items()))
        file.write(f"// The numbers of the library's header, uescape.h.\nexport const header = {{ {fields} }};\n")
