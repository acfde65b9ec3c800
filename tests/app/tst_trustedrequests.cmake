# The time stamps, reports and special pages live in the browser side's libraries.
target_link_libraries(${ZARVO_TEST_TARGET} PRIVATE zarvo_evidence)
add_dependencies(${ZARVO_TEST_TARGET} zarvo-services)
