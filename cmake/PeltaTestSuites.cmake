# Run after a test executable is built (see pelta_test): lists its tests and writes one CTest test
# per GoogleTest suite into CTEST_FILE, each running the suite's tests in one process.
# Arguments (-D): TEST_EXECUTABLE, WORKING_DIR, LABEL, TIMEOUT (seconds), CTEST_FILE.
if(NOT TIMEOUT)
    message(FATAL_ERROR "No TIMEOUT given: every entry needs one, so that a hang fails the suite")
endif()
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIR}" TIMEOUT 60
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
# An entry whose tests all skipped themselves reports as skipped, not passed: gtest's summary
# then says none passed and lists only skipped tests to the end of the output. A failed test,
# a test that passed or anything printed after the summary (a sanitizer's report) keeps the
# entry's own result. Brackets are matched as one-character sets; the regex must hold real
# line breaks, so it is written into the bracket argument below as it stands.
set(nl "\n")
set(all_skipped
    "[[]  PASSED  []] 0 tests[.]${nl}[[]  SKIPPED []] [0-9]+ tests?, listed below:${nl}"
    "([[]  SKIPPED []] [^${nl}]*${nl})+(${nl}  YOU HAVE [0-9]+ DISABLED TESTS?${nl}${nl})?$")
string(CONCAT all_skipped ${all_skipped})
set(script "")
set(suite "")
set(count 0)
macro(add_suite)
    if(suite)
        # The cost orders a first run (before CTest has timings): larger suites start first.
        string(APPEND script
               "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
               "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==] "
               "LABELS ${LABEL} COST ${count} TIMEOUT ${TIMEOUT} SKIP_REGULAR_EXPRESSION [==[${all_skipped}]==])\n")
    endif()
endmacro()
foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.( +#.*)?$")
        add_suite()
        set(suite "${CMAKE_MATCH_1}")
        set(count 0)
    elseif(line MATCHES "^  ")
        math(EXPR count "${count} + 1")
    endif()
endforeach()
add_suite()
file(WRITE "${CTEST_FILE}" "${script}")
