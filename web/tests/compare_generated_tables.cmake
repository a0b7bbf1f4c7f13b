# Runs the table generator and compares what it writes with the committed
# file: cmake -DGENERATOR=... -DCOMMITTED=... -DGENERATED=... -P this file.
execute_process(COMMAND ${GENERATOR} ${GENERATED} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the generator failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${COMMITTED} ${GENERATED} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${COMMITTED} is not what the generator makes: regenerate it with\n"
                      "  cp936_table_generator ${COMMITTED}")
endif()
