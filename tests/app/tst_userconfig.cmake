add_dependencies(${ZARVO_TEST_TARGET} zarvo-services zarvo_installed_files)
target_link_libraries(${ZARVO_TEST_TARGET} PRIVATE QuaZip::QuaZip)
