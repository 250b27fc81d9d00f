# orvo_add_test(NAME (GTEST | QTEST) SOURCES src... [LIBS lib...]
#               [DEFINITIONS def...] [DEPENDS target...] [TEST_NAME name]
#               [TIMEOUT seconds] [OWN_MAIN])
#
# Builds the test program NAME from SOURCES, linked with LIBS, with the
# project's warnings, and registers it with ctest:
#   GTEST  a GoogleTest program; every test case is a ctest test of its own,
#          named Suite.Test/case exactly as the program names it (each
#          parameterised suite names its cases; tests/check_test_names.sh
#          keeps byte dumps and overlong names out). gtest_main supplies
#          main() unless OWN_MAIN is given.
#   QTEST  a Qt Test program (moc runs on it), one ctest test named
#          TEST_NAME, by default FOLDER.STEM for a program FOLDER_STEM
#          (tests/app's app_tst_orvomain is app.tst_orvomain), run offscreen
#          in a UTF-8 locale.
# Every test program is named after its folder: FOLDER_STEM, where STEM is
# the name of its main source file (test_* for GoogleTest, tst_* for Qt Test).
# DEPENDS names programs the test runs, so they are built first.
function(orvo_add_test name)
  cmake_parse_arguments(T "GTEST;QTEST;OWN_MAIN" "TEST_NAME;TIMEOUT"
                        "SOURCES;LIBS;DEFINITIONS;DEPENDS" ${ARGN})
  if((T_GTEST AND T_QTEST) OR (NOT T_GTEST AND NOT T_QTEST))
    message(FATAL_ERROR "orvo_add_test(${name}): give exactly one of GTEST and QTEST")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(NOT name MATCHES "^${folder}_(test|tst)_")
    message(FATAL_ERROR "orvo_add_test(${name}): a test program of tests/${folder} is named ${folder}_test_* or ${folder}_tst_*")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  if(T_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${T_DEFINITIONS})
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  orvo_warnings(${name})

  if(T_GTEST)
    target_link_libraries(${name} PRIVATE GTest::gtest)
    if(NOT T_OWN_MAIN)
      target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    # NO_PRETTY_VALUES: the ctest name is the program's own, never the
    # parameter's printed bytes.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                         PROPERTIES TIMEOUT ${T_TIMEOUT})
  else()
    target_link_libraries(${name} PRIVATE Qt6::Test)
    orvo_qt_target(${name})
    if(NOT T_TEST_NAME)
      string(REPLACE "${folder}_" "${folder}." T_TEST_NAME ${name})
    endif()
    add_test(NAME ${T_TEST_NAME} COMMAND ${name})
    set_tests_properties(${T_TEST_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  endif()
endfunction()
