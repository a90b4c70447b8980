# One interface target carries the language level, warnings and Qt's safety defines,
# so every library and test is built the same way.
add_library(project_options INTERFACE)
target_compile_features(project_options INTERFACE cxx_std_20)
target_compile_options(project_options INTERFACE -Wall -Wextra -Wpedantic)
if(FUND_WERROR)
  target_compile_options(project_options INTERFACE -Werror)
endif()
target_compile_definitions(project_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT QT_NO_KEYWORDS)
target_include_directories(project_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
if(FUND_SANITIZE)
  target_compile_options(project_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()

# fund_library(NAME SOURCES ... DEPS ...): one static library per folder of src/.
function(fund_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC project_options ${ARG_DEPS})
endfunction()

# fund_automoc(TARGET): runs moc over the target's QObject classes. moc of Qt 6.4 cannot parse
# libstdc++ 12's <concepts>; it only needs our classes.
function(fund_automoc name)
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOMOC_MOC_OPTIONS "-D_GLIBCXX_CONCEPTS")
endfunction()

# fund_test(NAME SOURCES ... DEPS ... [SERVER filter]): one GoogleTest executable, its cases
# registered with CTest. SERVER also registers the cases the filter picks once more, as
# "server.<case>" with the label "server", to run against a PostgreSQL server
# (scripts/with-test-server.sh; `ctest -LE server` leaves them out).
function(fund_test name)
  cmake_parse_arguments(ARG "" "SERVER" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE project_options ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_SERVER)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "server." TEST_FILTER "${ARG_SERVER}"
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "FUND_TEST_BACKEND=set:server"
                 LABELS server)
  endif()
endfunction()
