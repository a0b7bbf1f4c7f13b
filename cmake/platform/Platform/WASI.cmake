# What CMake needs to know of wasm32-wasi beyond its generic defaults,
# which fit it (programs without a suffix, static libraries as lib*.a):
# nothing, but that the platform is a known one. The page's modules name
# themselves .wasm.
set(WASI 1)
