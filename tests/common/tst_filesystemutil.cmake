target_link_libraries(${ZARVO_TEST_TARGET} PRIVATE QuaZip::QuaZip)
