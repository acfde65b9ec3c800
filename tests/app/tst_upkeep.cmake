add_dependencies(${ZARVO_TEST_TARGET} maintenancetool)
