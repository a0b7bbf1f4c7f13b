#!/usr/bin/env python3
"""Makes the one-file page: the template with its style, its script, the
program's WebAssembly module and the icon put in, and a content security
policy that lets the page run only what it holds and reach nothing outside
it. The same inputs always give the same bytes."""
import argparse
import base64
import hashlib
import sys


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii") + "'"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--template", required=True)
    parser.add_argument("--style", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--module", required=True, help="the program's .wasm")
    parser.add_argument("--icon", required=True, help="a PNG")
    parser.add_argument("--version", required=True)
    parser.add_argument("--test-build", action="store_true",
                        help="the page for the tests: start-up faults and memory limits from its query")
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    def read(path):
        with open(path, encoding="utf-8") as file:
            return file.read()

    def read_base64(path):
        with open(path, "rb") as file:
            return base64.b64encode(file.read()).decode("ascii")

    style = read(args.style)
    script = read(args.script).replace("'@TEST_BUILD@'", "'yes'" if args.test_build else "'no'")
    # Nothing from the network, no plug-ins, no forms, no frames; the one
    # script and the one style sheet by their hashes; WebAssembly compiled
    # from the bytes in the page; the icon from its data address.
    policy = "; ".join([
        "default-src 'none'",
        f"script-src {digest(script)} 'wasm-unsafe-eval'",
        f"style-src {digest(style)}",
        "img-src data:",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    page = read(args.template)
    for name, value in [("@CSP@", policy), ("@VERSION@", args.version), ("@ICON@", read_base64(args.icon)),
                        ("@STYLE@", style), ("@MODULE@", read_base64(args.module)), ("@SCRIPT@", script)]:
        if page.count(name) != 1:
            sys.exit(f"{args.template}: {name} must stand exactly once")
        page = page.replace(name, value)
    with open(args.output, "w", encoding="utf-8", newline="\n") as file:
        file.write(page)


if __name__ == "__main__":
    main()
