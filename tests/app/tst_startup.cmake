add_dependencies(${ZARVO_TEST_TARGET} zarvo gadrell zarvo-services launcher)
if(TARGET browser)
  add_dependencies(${ZARVO_TEST_TARGET} browser)
endif()
