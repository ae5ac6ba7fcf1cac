# End-to-end runs of the task and project commands through the test host.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME core_records.scenarios
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/../testhost/run_scenarios.py
          --host $<TARGET_FILE:tally-testhost> ${CMAKE_CURRENT_LIST_DIR}/scenarios)
set_tests_properties(core_records.scenarios PROPERTIES
  ENVIRONMENT "TZ=Asia/Shanghai;ASAN_OPTIONS=detect_leaks=0")
