# Tests that run the Windows build under Wine all use one Wine prefix in
# the build folder. A set-up test makes it before any of them starts:
# booting a fresh prefix takes half a minute, and tests that each booted it
# at the same time would get in each other's way.
set(UESCAPE_WINE_PREFIX ${PROJECT_BINARY_DIR}/wineprefix)
add_test(NAME WinePrefix.Made COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-wine-prefix.sh)
set_tests_properties(WinePrefix.Made PROPERTIES
  FIXTURES_SETUP WinePrefix TIMEOUT 300
  ENVIRONMENT "WINEPREFIX=${UESCAPE_WINE_PREFIX}")

# Marks tests as running under Wine: they wait for the prefix and use it.
function(uescape_tests_under_wine)
  set_tests_properties(${ARGN} PROPERTIES
    FIXTURES_REQUIRED WinePrefix
    ENVIRONMENT_MODIFICATION "WINEPREFIX=set:${UESCAPE_WINE_PREFIX}")
endfunction()
