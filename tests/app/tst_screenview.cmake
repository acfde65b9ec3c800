# Embedding foreign windows needs a real X server: ctest runs under xvfb-run.
add_dependencies(${ZARVO_TEST_TARGET} browser zarvo_installed_files)
set_tests_properties(${ZARVO_TEST_TARGET} PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=xcb;ZARVO_BIN_DIR=${ZARVO_BIN_DIR}")
target_link_libraries(${ZARVO_TEST_TARGET} PRIVATE X11::xcb)
