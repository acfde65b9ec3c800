# Qt Quick Test programs, one per interface area. tests/qml/<area>/tst_*.qml
# run offscreen as qml_<area>; tests/qml/<area>/xvfb/tst_*.qml draw (tints,
# pictures, web views) and run on the X server as qml_<area>_xvfb. Each links
# the program's bundle, so the files load from their "qrc:/" addresses.
set(ZARVO_QUICK_SUPPORT ${CMAKE_CURRENT_SOURCE_DIR}/qml/support)

function(zarvo_add_quick_test name dir platform)
  file(GLOB _files CONFIGURE_DEPENDS ${dir}/tst_*.qml)
  if(NOT _files)
    return()
  endif()
  # Qt Quick Test reads every folder below its input: the offscreen program
  # gets a folder of links to its own files only, so xvfb/ stays out of it.
  set(_input ${dir})
  if(NOT platform STREQUAL "xcb")
    set(_input ${CMAKE_BINARY_DIR}/tests/qml-input/${name})
    file(REMOVE_RECURSE ${_input})
    file(MAKE_DIRECTORY ${_input})
    file(GLOB _top CONFIGURE_DEPENDS LIST_DIRECTORIES false ${dir}/*)
    foreach(_f ${_top})
      get_filename_component(_n ${_f} NAME)
      file(CREATE_LINK ${_f} ${_input}/${_n} SYMBOLIC)
    endforeach()
  endif()
  add_executable(${name}
    ${ZARVO_QUICK_SUPPORT}/quicktestmain.cpp
    ${ZARVO_QUICK_SUPPORT}/quickharness.cpp
    ${ZARVO_QUICK_SUPPORT}/quickharness.h
    ${ZARVO_QUICK_SUPPORT}/accessibilitywalk.cpp
    ${ZARVO_QUICK_SUPPORT}/accessibilitywalk.h)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE
    ${ZARVO_QUICK_SUPPORT} ${CMAKE_CURRENT_SOURCE_DIR}/support ${CMAKE_SOURCE_DIR}/platform/shared)
  target_link_libraries(${name} PRIVATE zarvo_app Qt6::QuickTest Qt6::WebEngineQuick Qt6::Test)
  target_compile_definitions(${name} PRIVATE
    ZARVO_QUICK_TEST_NAME="${name}"
    ZARVO_QUICK_TEST_DIR="${_input}"
    ZARVO_BIN_DIR="${ZARVO_BIN_DIR}"
    ZARVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(${name} zarvo-services browser maintenancetool zarvo_installed_files)
  # The controller starts browsers from the folder of the running program.
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${ZARVO_BIN_DIR}/browser ${CMAKE_BINARY_DIR}/tests/browser)
  if(platform STREQUAL "xcb")
    # Each drawn program gets an X server of its own (see own-xserver.sh).
    add_test(NAME ${name} COMMAND ${ZARVO_QUICK_SUPPORT}/own-xserver.sh $<TARGET_FILE:${name}> -input ${_input})
  else()
    add_test(NAME ${name} COMMAND ${name} -input ${_input})
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};ZARVO_BIN_DIR=${ZARVO_BIN_DIR}")
  # Files of the area may ask for the product variant that shows every page.
  if(EXISTS ${dir}/apptype)
    file(READ ${dir}/apptype _apptype)
    string(STRIP "${_apptype}" _apptype)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "ZARVO_QUICK_APPTYPE=${_apptype}")
  endif()
endfunction()

file(GLOB _areas CONFIGURE_DEPENDS LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/qml/*)
foreach(_area ${_areas})
  get_filename_component(_name ${_area} NAME)
  if(NOT IS_DIRECTORY ${_area} OR _name STREQUAL "support")
    continue()
  endif()
  zarvo_add_quick_test(qml_${_name} ${_area} offscreen)
  zarvo_add_quick_test(qml_${_name}_xvfb ${_area}/xvfb xcb)
endforeach()
