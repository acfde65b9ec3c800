# The road test: the built launcher, program and stand-in browser on an X
# server of the test's own, driven through XTest. Pictures of every step go
# to <build>/road/.
find_package(X11 REQUIRED)
if(NOT X11_XTest_FOUND)
  message(FATAL_ERROR "the road test needs XTest (libxtst-dev)")
endif()
set(_road ${CMAKE_CURRENT_SOURCE_DIR}/road)
add_executable(road_tst_road ${_road}/tst_road.cpp ${_road}/xdriver.cpp ${_road}/xdriver.h ${_road}/roadsupport.h)
set_target_properties(road_tst_road PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests AUTOMOC ON)
target_include_directories(road_tst_road PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support
                           ${CMAKE_SOURCE_DIR}/platform/shared ${X11_INCLUDE_DIR})
target_link_libraries(road_tst_road PRIVATE Qt6::Test Qt6::Gui Qt6::Sql Qt6::Network ${X11_LIBRARIES} ${X11_XTest_LIB})
target_compile_definitions(road_tst_road PRIVATE
  ZARVO_BIN_DIR="${ZARVO_BIN_DIR}"
  ZARVO_ROAD_PICTURES="${CMAKE_BINARY_DIR}/road")
add_dependencies(road_tst_road zarvo gadrell launcher browser zarvo-services maintenancetool zarvo_installed_files)
add_test(NAME road_tst_road COMMAND road_tst_road)
# The test starts its own X server; it needs no display of CTest's.
set_tests_properties(road_tst_road PROPERTIES TIMEOUT 480 RUN_SERIAL FALSE
  ENVIRONMENT "ZARVO_BIN_DIR=${ZARVO_BIN_DIR}")
