# Shared main() of the test executables (QApplication on the offscreen platform).
if(NOT TARGET tessil_test_main)
  add_library(tessil_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/test_main.cpp)
  target_link_libraries(tessil_test_main PUBLIC Qt6::Widgets GTest::gtest)
endif()

# tessil_module(NAME <target> [DEPS <libs...>] [TEST_DEPS <libs...>] [PCH <headers...>])
#
# Builds the static library <target> from every *.cpp of the calling folder
# (subfolders named tests/ excluded), and, when tests/*_test.cpp exist, one
# GoogleTest executable <target>_tests registered with CTest.
function(tessil_module)
  cmake_parse_arguments(M "" "NAME" "DEPS;TEST_DEPS;PCH;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  foreach(ex ${M_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(${M_NAME} STATIC ${srcs})
  target_include_directories(${M_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
  if(M_PCH)
    target_precompile_headers(${M_NAME} PRIVATE ${M_PCH})
  else()
    target_precompile_headers(${M_NAME} PRIVATE <QString> <QVariant> <QList> <QHash> <memory> <vector> <string>)
  endif()

  file(GLOB_RECURSE tests CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  if(tests)
    add_executable(${M_NAME}_tests ${tests})
    target_link_libraries(${M_NAME}_tests PRIVATE ${M_NAME} ${M_TEST_DEPS} GTest::gtest GTest::gmock Qt6::Test)
    # A folder may bring its own tests/main.cpp; otherwise the shared one is used.
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/main.cpp)
      target_link_libraries(${M_NAME}_tests PRIVATE tessil_test_main)
    endif()
    target_precompile_headers(${M_NAME}_tests REUSE_FROM ${M_NAME})
    target_compile_definitions(${M_NAME}_tests PRIVATE
      TESSIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TESSIL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${M_NAME}_tests
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
