# The program's WebAssembly modules (the cross build of web/CMakeLists.txt):
# the one the page ships, one with the test switches for the test page,
# and one without WebAssembly SIMD, whose speed the benchmark shows beside.
set(page_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/fatal_error_box_web.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/page_program.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/web_edit_box.cpp
  ${PROJECT_SOURCE_DIR}/window_model/startup_faults.cpp
)

function(uescape_add_page_module target)
  add_executable(${target} ${page_sources} ${ARGN})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE uescape_window_model uescape_cp936)
  set_target_properties(${target} PROPERTIES SUFFIX .wasm)
  # A module without a start function, whose functions the page calls;
  # nothing in it that the page does not need.
  target_link_options(${target} PRIVATE -mexec-model=reactor -Wl,--strip-all -Wl,--gc-sections)
endfunction()

uescape_add_page_module(uescape_page ${CMAKE_CURRENT_SOURCE_DIR}/nothrow_new.cpp)
uescape_add_page_module(uescape_page_test ${CMAKE_CURRENT_SOURCE_DIR}/page_test_hooks.cpp
                        ${PROJECT_SOURCE_DIR}/common/testing/allocation_faults.cpp)
target_compile_definitions(uescape_page_test PRIVATE UESCAPE_TEST_HOOKS)

# The engine's tests, built for WebAssembly too and run under Node.js's
# WASI: the block questions' every-byte test holds the SIMD body (and the
# plain build's portable one) to the same answers as the native builds,
# and the conversion's tests show the module converts as the native
# program does. GoogleTest from its sources, without threads or exceptions.
if(UESCAPE_GTEST_SOURCE_DIR)
  set(gtest_dir ${UESCAPE_GTEST_SOURCE_DIR}/googletest)
  add_library(gtest_wasi STATIC ${gtest_dir}/src/gtest-all.cc ${gtest_dir}/src/gtest_main.cc)
  target_include_directories(gtest_wasi SYSTEM PUBLIC ${gtest_dir}/include PRIVATE ${gtest_dir})
  target_compile_definitions(gtest_wasi PUBLIC GTEST_HAS_PTHREAD=0 GTEST_HAS_EXCEPTIONS=0
                             GTEST_HAS_STREAM_REDIRECTION=0 GTEST_HAS_POSIX_RE=0)
  set_target_properties(gtest_wasi PROPERTIES COMPILE_WARNING_AS_ERROR OFF)

  set(engine_tests ${PROJECT_SOURCE_DIR}/engine/tests)
  add_executable(engine_tests_wasm
    ${engine_tests}/character_units_test.cpp
    ${engine_tests}/convert_text_test.cpp
    ${engine_tests}/escape_lookup_test.cpp
    ${engine_tests}/escape_table_test.cpp
    ${engine_tests}/gbk_text_operations_test.cpp
    ${engine_tests}/text_block_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/literal_model/literal_model.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/byte_strings.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/memory_text_box.cpp
  )
  target_include_directories(engine_tests_wasm PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(engine_tests_wasm PRIVATE uescape_engine gtest_wasi)
  if(UESCAPE_WASM_SIMD)
    target_compile_definitions(engine_tests_wasm PRIVATE UESCAPE_EXPECTED_TARGET="simd128")
  else()
    target_compile_definitions(engine_tests_wasm PRIVATE UESCAPE_EXPECTED_TARGET="portable")
  endif()
  # The exhaustive tests want more than the default stack and memory.
  target_link_options(engine_tests_wasm PRIVATE -Wl,-z,stack-size=8388608 -Wl,--max-memory=4294967296)
  set_target_properties(engine_tests_wasm PROPERTIES SUFFIX .wasm)

  # The conversions' tests (own escapes, the window's escapes straight
  # from UTF-8, decoding), exhaustive ones and all, under each target of
  # the module as UESCAPE_SIMD forces it.
  set(conversion_tests ${PROJECT_SOURCE_DIR}/conversions/tests)
  add_executable(conversion_tests_wasm
    ${conversion_tests}/escape_decoding_test.cpp
    ${conversion_tests}/own_escapes_test.cpp
    ${conversion_tests}/utf8_blocks_test.cpp
    ${conversion_tests}/window_escapes_from_utf8_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/byte_strings.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/exceptions_abort.cpp
  )
  target_include_directories(conversion_tests_wasm PRIVATE ${PROJECT_SOURCE_DIR})
  target_include_directories(conversion_tests_wasm SYSTEM PRIVATE ${UESCAPE_UTFCPP_DIR})
  target_link_libraries(conversion_tests_wasm PRIVATE uescape_conversions gtest_wasi)
  target_link_options(conversion_tests_wasm PRIVATE -Wl,-z,stack-size=8388608 -Wl,--max-memory=4294967296)
  set_target_properties(conversion_tests_wasm PROPERTIES SUFFIX .wasm)
endif()

# Each conversion's rate in memory under each target, the same program as
# the native benchmark's (bench/wasm_against_native.mjs).
add_executable(conversion_rates_wasm ${PROJECT_SOURCE_DIR}/bench/conversion_rates.cpp)
target_include_directories(conversion_rates_wasm PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(conversion_rates_wasm PRIVATE uescape_conversions)
target_link_options(conversion_rates_wasm PRIVATE -Wl,--max-memory=4294967296)
set_target_properties(conversion_rates_wasm PROPERTIES SUFFIX .wasm)
