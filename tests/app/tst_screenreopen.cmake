# The panes' stand-in browsers start from the test's folder; offscreen is
# enough, nothing is embedded.
add_dependencies(${ZARVO_TEST_TARGET} browser zarvo_installed_files)
add_custom_command(TARGET ${ZARVO_TEST_TARGET} POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${ZARVO_BIN_DIR}/browser ${CMAKE_BINARY_DIR}/tests/browser)
