# Settings and icon commands through the test host.
add_test(NAME settings.testhost
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/testhost_settings.sh $<TARGET_FILE:tally-testhost>)
