# The program starts "browser" from its own folder: give the test binary one.
add_dependencies(${ZARVO_TEST_TARGET} browser)
target_link_libraries(${ZARVO_TEST_TARGET} PRIVATE Qt6::Sql QuaZip::QuaZip)
# Each lock wait in its table takes seconds: allow for them, and for the
# sanitized build's slower run.
math(EXPR _shared_timeout "600 * ${ZARVO_TEST_TIME_FACTOR}")
set_tests_properties(${ZARVO_TEST_TARGET} PROPERTIES TIMEOUT ${_shared_timeout})
