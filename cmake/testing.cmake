# orvantis_add_test(<name> LABELS <label>... SOURCES <file>... LIBRARIES <lib>...
#                   [TIMEOUT <seconds>] [QT_MAIN] [NETNS])
# One CTest test per GoogleTest program; every test carries at least one of
# the labels unit, component, integration, wine, ui. The Windows build gets
# `wine` added, since CTest runs it through the cross-compiling emulator.
function(orvantis_add_test name)
  cmake_parse_arguments(T "QT_MAIN;NETNS" "TIMEOUT" "LABELS;SOURCES;LIBRARIES" ${ARGN})
  if(NOT T_LABELS)
    message(FATAL_ERROR "test ${name} has no label")
  endif()
  add_executable(${name} ${T_SOURCES})
  # QT_MAIN runs the tests inside a Qt application object, for code that needs an event loop.
  if(T_QT_MAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBRARIES} orvantis_qt_test_main orvantis_warnings)
  elseif(WIN32)
    target_link_libraries(${name} PRIVATE ${T_LIBRARIES} orvantis_win_test_main orvantis_warnings)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBRARIES} GTest::gtest_main orvantis_warnings)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(labels ${T_LABELS})
  if(CMAKE_CROSSCOMPILING)
    list(APPEND labels wine)
  endif()
  if(T_NETNS)
    # NETNS: the program runs in a network namespace of its own, where it may
    # change routes and firewall rules; skipped (77) where none can be made.
    list(APPEND labels netns)
    add_test(NAME ${name} COMMAND sh ${PROJECT_SOURCE_DIR}/tests/support/in_new_netns.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  # Tests keep whatever they write in the build tree, never in the user's
  # folders or settings; GNOME proxy settings go to a key file there.
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  file(MAKE_DIRECTORY ${home}/state ${home}/config ${home}/tmp)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "XDG_STATE_HOME=${home}/state;XDG_CONFIG_HOME=${home}/config;TMPDIR=${home}/tmp;GSETTINGS_BACKEND=keyfile;QT_QPA_PLATFORM=offscreen")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT})
endfunction()
