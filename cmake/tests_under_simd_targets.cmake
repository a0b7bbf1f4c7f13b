# Each conversion test runs as the processor chooses its SIMD target (the
# best it runs), and, in the optimised build, once more under each other
# target of the build, as UESCAPE_SIMD forces it; a run under a target
# this processor does not run is skipped (status 77). (The sanitizers'
# build runs them under the chosen target alone: the kernels are the same
# code under every target, and once is the test command's time.)
function(uescape_other_simd_targets out)
  set(others ${UESCAPE_SIMD_TARGETS})
  list(POP_FRONT others)
  if(UESCAPE_SANITIZE)
    set(others "")
  endif()
  set(${out} ${others} PARENT_SCOPE)
endfunction()

# A GoogleTest program's tests, under each other target, named
# Simd.TARGET.PREFIX...; any further arguments are more test properties.
function(uescape_discover_tests_under_simd_targets executable prefix)
  target_link_libraries(${executable} PRIVATE uescape_simd_target_guard)
  uescape_other_simd_targets(others)
  foreach(target ${others})
    gtest_discover_tests(${executable} TEST_PREFIX Simd.${target}.${prefix} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT UESCAPE_SIMD=${target} SKIP_RETURN_CODE 77 ${ARGN})
  endforeach()
endfunction()

# A test made with add_test, under each other target, named Simd.TARGET.NAME;
# its program ends with status 77 under a target this processor does not run.
function(uescape_add_test_under_simd_targets name)
  uescape_other_simd_targets(others)
  foreach(target ${others})
    add_test(NAME Simd.${target}.${name} ${ARGN})
    set_tests_properties(Simd.${target}.${name} PROPERTIES ENVIRONMENT UESCAPE_SIMD=${target} SKIP_RETURN_CODE 77)
  endforeach()
endfunction()
