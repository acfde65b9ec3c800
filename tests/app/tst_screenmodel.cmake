# The windows start "browser" from the test's folder and show the busy image
# of the program's folder.
add_dependencies(${ZARVO_TEST_TARGET} browser zarvo_installed_files)
add_custom_command(TARGET ${ZARVO_TEST_TARGET} POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${ZARVO_BIN_DIR}/browser ${CMAKE_BINARY_DIR}/tests/browser)
