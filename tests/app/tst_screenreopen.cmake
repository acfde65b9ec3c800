# The panes' stand-in browsers start from the test's folder; offscreen is
# enough, nothing is embedded.
add_dependencies(${ZARVO_TEST_TARGET} browser zarvo_installed_files)
