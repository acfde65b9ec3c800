add_dependencies(${ZARVO_TEST_TARGET} zarvo zarvo-services maintenancetool zarvo_installed_files)
