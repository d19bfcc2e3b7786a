# tessaly_test(NAME
#              SOURCES file...
#              [LIBS target...] [GUI] [PREFIX text] [TIMEOUT seconds] [WRAPPER command]
#              [DEFINITIONS NAME=value...] [DEPENDS target...] [PROPERTIES name value...])
#
# One GoogleTest executable and its CTest tests, one test per case, discovered when the
# tests run. Every test executable links the test-support libraries (tests/support: the
# helpers and the scratch database). GUI gives it the widget tests' main() (the program's
# application object on the offscreen platform, boxes and file dialogs scripted) instead of
# GoogleTest's.
#
# Labels: every test of a folder carries the folder's name (`ctest -L jetwrite`), and the
# cases of a GUI executable also carry `gui`. (CMake 3.25's test discovery cannot hand a
# list of labels to each case, so the folder's label is a property of the folder.)
#
# PREFIX goes before each case's name; TIMEOUT is per case (default: ctest's --timeout);
# DEPENDS names targets the tests start, such as the command-line tools; PROPERTIES are
# further CTest properties of every case. WRAPPER is a command that runs the executable, both
# to list its cases and for each case (e.g. a script that gives it a private keyring).
function(tessaly_test name)
  cmake_parse_arguments(ARG "GUI" "PREFIX;TIMEOUT;WRAPPER" "SOURCES;LIBS;DEFINITIONS;DEPENDS;PROPERTIES"
                        ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "tessaly_test(${name}): no SOURCES")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} tessaly_test_database tessaly_gui_test_main)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} tessaly_test_database tessaly_test_main)
  endif()
  if(ARG_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  endif()
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  if(ARG_WRAPPER)
    # Test discovery runs the executable through the target's emulator, listing and cases alike.
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${ARG_WRAPPER})
  endif()

  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  get_property(folder_labels DIRECTORY PROPERTY LABELS)
  if(NOT folder IN_LIST folder_labels)
    set_property(DIRECTORY APPEND PROPERTY LABELS ${folder})
  endif()

  set(properties ${ARG_PROPERTIES})
  if(ARG_GUI)
    list(APPEND properties LABELS gui)
  endif()
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  set(discover_args)
  if(DEFINED ARG_PREFIX)
    list(APPEND discover_args TEST_PREFIX ${ARG_PREFIX})
  endif()
  # Listing the cases may start a wrapper (a private keyring) on a loaded machine: give it time.
  # A case of a table is named by its row's name or number alone (NO_PRETTY_VALUES): a row
  # printed as bytes holds addresses, which would name the case anew in every run.
  gtest_discover_tests(${name} ${discover_args} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       NO_PRETTY_VALUES PROPERTIES ${properties})
endfunction()

# Runs the cases of the test program `name` (those matching FILTER, a GoogleTest filter;
# default all) once more under LANG and LC_ALL set to `locale`, named "<locale>.<case>": what
# the program records and decides must not depend on the language of the system's messages.
# The locale must be installed (scripts/install-deps generates de_DE.UTF-8).
function(tessaly_test_in_locale name locale)
  cmake_parse_arguments(ARG "" "FILTER" "PROPERTIES" ${ARGN})
  set(filter_args)
  if(ARG_FILTER)
    list(APPEND filter_args TEST_FILTER ${ARG_FILTER})
  endif()
  gtest_discover_tests(${name} TEST_PREFIX ${locale}. ${filter_args}
                       DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "LANG=${locale};LC_ALL=${locale}" ${ARG_PROPERTIES})
endfunction()
