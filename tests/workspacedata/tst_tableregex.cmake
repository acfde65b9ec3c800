target_link_libraries(${ZARVO_TEST_TARGET} PRIVATE Qt6::Concurrent)
