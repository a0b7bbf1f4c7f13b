# The program's WebAssembly modules (the cross build of web/CMakeLists.txt):
# the one the page ships, one with the test switches for the test page,
# and one without WebAssembly SIMD, whose speed the benchmark shows beside.
if(NOT UESCAPE_CP936_TABLES_DIR)
  message(FATAL_ERROR "UESCAPE_CP936_TABLES_DIR: the folder of the generated cp936_tables.inc")
endif()

set(page_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/cp936_codec.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/fatal_error_box_web.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/page_program.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/web_edit_box.cpp
  ${PROJECT_SOURCE_DIR}/window_model/startup_faults.cpp
)

function(uescape_add_page_module target)
  add_executable(${target} ${page_sources} ${ARGN})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${UESCAPE_CP936_TABLES_DIR})
  target_link_libraries(${target} PRIVATE uescape_window_model)
  set_target_properties(${target} PROPERTIES SUFFIX .wasm)
  # A module without a start function, whose functions the page calls;
  # nothing in it that the page does not need.
  target_link_options(${target} PRIVATE -mexec-model=reactor -Wl,--strip-all -Wl,--gc-sections)
endfunction()

uescape_add_page_module(uescape_page ${CMAKE_CURRENT_SOURCE_DIR}/nothrow_new.cpp)
uescape_add_page_module(uescape_page_test ${CMAKE_CURRENT_SOURCE_DIR}/page_test_hooks.cpp
                        ${PROJECT_SOURCE_DIR}/common/testing/allocation_faults.cpp)
target_compile_definitions(uescape_page_test PRIVATE UESCAPE_TEST_HOOKS)
