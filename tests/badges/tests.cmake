# Badge pictures of the achievements: the drawing rules, and a contact sheet of
# all of them for review (build-dir/badges/contact-sheet.png).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TALLY_BADGE_SVG ${CMAKE_SOURCE_DIR}/web/assets/achievements/svg)
add_test(NAME badges.rules
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/check_badges.py ${TALLY_BADGE_SVG})
add_test(NAME badges.checker_catches_faults
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/check_badges.py --self-test ${TALLY_BADGE_SVG})
add_test(NAME badges.contact_sheet
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/contact_sheet.py ${TALLY_BADGE_SVG}
          ${CMAKE_BINARY_DIR}/badges/contact-sheet.png)
set_tests_properties(badges.contact_sheet PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
