# The program starts "browser" from its own folder: give the test binary one.
add_dependencies(${ZARVO_TEST_TARGET} browser)
