# The completer's list is a window of its own: ctest runs under xvfb-run.
set_tests_properties(${ZARVO_TEST_TARGET} PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=xcb;ZARVO_BIN_DIR=${ZARVO_BIN_DIR}")
