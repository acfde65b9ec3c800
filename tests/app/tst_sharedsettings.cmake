# The program starts "browser" from its own folder: give the test binary one.
add_dependencies(${ZARVO_TEST_TARGET} browser)
add_custom_command(TARGET ${ZARVO_TEST_TARGET} POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${ZARVO_BIN_DIR}/browser ${CMAKE_BINARY_DIR}/tests/browser)
target_link_libraries(${ZARVO_TEST_TARGET} PRIVATE Qt6::Sql QuaZip::QuaZip)
set_tests_properties(${ZARVO_TEST_TARGET} PROPERTIES TIMEOUT 600)
