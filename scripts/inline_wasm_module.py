#!/usr/bin/env python3
"""Writes a WebAssembly module as an ES module that exports its bytes in
base64, so that a package can import it anywhere without fetch or fs.

    inline_wasm_module.py MODULE.wasm OUTPUT.js
"""
import base64
import sys

module, output = sys.argv[1:3]
with open(module, "rb") as file:
    encoded = base64.b64encode(file.read()).decode("ascii")
with open(output, "w", encoding="ascii") as file:
    file.write("// The WebAssembly module, in base64 (made by the build; do not edit).\n")
    file.write(f'export const moduleBytes = "{encoded}";\n')
