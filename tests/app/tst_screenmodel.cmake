# The windows start "browser" from the test's folder and show the busy image
# of the program's folder.
add_dependencies(${ZARVO_TEST_TARGET} browser zarvo_installed_files)
