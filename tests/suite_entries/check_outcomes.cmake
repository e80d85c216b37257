# Writes the CTest entries of outcomes_fixture (one per suite, by cmake/PeltaTestSuites.cmake),
# runs them and checks what CTest reports for each: a suite whose tests all skipped themselves
# is skipped, one with a passed test among skipped ones passes, a failure among skipped
# tests fails, and a suite that hangs is stopped by the entry's timeout.
# Arguments (-D): FIXTURE (the executable), WORK_DIR (emptied first), SOURCE_DIR.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" -D "TEST_EXECUTABLE=${FIXTURE}" -D "WORKING_DIR=${WORK_DIR}"
                        -D LABEL=fixture -D TIMEOUT=3 -D "CTEST_FILE=${WORK_DIR}/CTestTestfile.cmake"
                        -P "${SOURCE_DIR}/cmake/PeltaTestSuites.cmake"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Writing the entries failed (${result})")
endif()
execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" WORKING_DIRECTORY "${WORK_DIR}"
                OUTPUT_VARIABLE report ERROR_VARIABLE report)
set(expected "AllSkipped [.]+[*]+Skipped" "SomeSkipped [.]+ +Passed"
             "SkippedAndFailed [.]+[*]+Failed" "AllPassed [.]+ +Passed" "Hangs [.]+[*]+Timeout")
set(wrong "")
foreach(line IN LISTS expected)
    if(NOT report MATCHES "${line}")
        string(APPEND wrong "\n  expected ${line}")
    endif()
endforeach()
if(wrong)
    message(FATAL_ERROR "CTest reported the fixture's suites otherwise:${wrong}\n${report}")
endif()
