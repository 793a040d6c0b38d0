# The test programs' own sources are compiled without optimisation in the test build: the time of a
# test run lies in the libraries (optimised), while optimising the GoogleTest bodies took about 40 %
# of the build's compile time.
set(TESSIL_TEST_COMPILE_OPTIONS $<$<CONFIG:Test>:-O0>)

# Headers nearly every test file includes. One precompiled copy (built with the shared main()) serves
# every test program, instead of each parsing GoogleTest and Qt Widgets again in every batch. Only
# headers whose meaning does not depend on a program's own definitions belong here (<QTest> reads
# QT_TESTCASE_BUILDDIR, which differs per program, so it stays in the files).
set(TESSIL_TEST_PCH <gtest/gtest.h> <QApplication> <QWidget> <QAction> <QComboBox> <QPushButton>
    <QLineEdit> <QCheckBox> <QLabel> <QTemporaryDir> <QDir> <QFile> <QSettings> <QProcess>
    <QString> <QVariant> <QList> <QHash> <memory> <vector> <string>)

# Shared main() of the test executables (QApplication on the offscreen platform).
if(NOT TARGET tessil_test_main)
  add_library(tessil_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/test_main.cpp)
  target_link_libraries(tessil_test_main PUBLIC Qt6::Widgets GTest::gtest)
  target_compile_options(tessil_test_main PRIVATE ${TESSIL_TEST_COMPILE_OPTIONS})
  target_precompile_headers(tessil_test_main PRIVATE ${TESSIL_TEST_PCH})
endif()

# Unity builds: each library and test executable compiles its sources in batches of this many
# files, which parses Qt, the standard library and GoogleTest once per batch instead of once per
# file. The test programs' batches are larger: unoptimised, a test file costs little beside the
# headers and templates its batch parses and instantiates once (two batches of eight test files took
# 33 s, one of sixteen 18 s), while an optimised library file costs more of its own.
# -DTESSIL_UNITY_BUILD=OFF builds file by file (e.g. to check a file's own includes).
option(TESSIL_UNITY_BUILD "Compile sources in batches" ON)
set(TESSIL_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch of a library")
set(TESSIL_TEST_UNITY_BATCH_SIZE 16 CACHE STRING "Source files per unity batch of a test program")

# Precompiled headers of every library: the Qt and standard headers most sources include, built once
# (on tessil_pch) and reused by every library, instead of once per library. A folder's PCH argument
# builds its own instead. The test programs share their own (TESSIL_TEST_PCH).
set(TESSIL_PCH <QString> <QStringList> <QVariant> <QList> <QHash> <QSet> <QDate> <QDateTime> <QFile>
    <QFileInfo> <QDir> <QRegularExpression> <QPointer> <QApplication> <QWidget> <QDialog> <QVBoxLayout>
    <QHBoxLayout> <QFormLayout> <QPushButton> <QLabel> <QComboBox> <QLineEdit> <QCheckBox> <QGroupBox>
    <QHeaderView> <QAction> <functional> <memory> <vector> <string> <algorithm> <optional>)
if(NOT TARGET tessil_pch)
  add_library(tessil_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
  # Only the definitions every library has (Qt Core's): GCC refuses a precompiled header made with a
  # definition the using file lacks, such as QT_WIDGETS_LIB in a library without widgets. The Gui and
  # Widgets headers come by their folders alone.
  target_link_libraries(tessil_pch PRIVATE Qt6::Core)
  target_include_directories(tessil_pch SYSTEM PRIVATE
    $<TARGET_PROPERTY:Qt6::Gui,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
  target_precompile_headers(tessil_pch PRIVATE ${TESSIL_PCH})
endif()

function(tessil_unity target batch)
  if(TESSIL_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${batch})
    # In a batch every member is an included file, so GCC takes each class of a member that
    # uses an anonymous-namespace type (every test fixture) for a header class and warns.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Each test program runs whole, split into a few CTest entries by GoogleTest's sharding, so that its
# start and its once-per-program fixtures (template schemas, demo schools, servers) are paid once per
# shard, not once per test. SHARDS (default TESSIL_TEST_SHARDS) balances the long programs over the
# cores; COST, about the seconds one shard takes on two cores, lets CTest start the long shards first.
# More shards are not always faster: a program whose tests share heavy fixtures (mainwindow_tests'
# demo schools) builds them again in every shard.
# One test: build/<folder>/<name>_tests --gtest_filter=Suite.Name. Each shard leaves its tests' times in
# build/test-results/ (scripts/slowest-tests.py lists the slowest).
set(TESSIL_TEST_SHARDS 2 CACHE STRING "CTest entries per test program")
option(TESSIL_TEST_SHUFFLE "Run every test program in a random order" OFF)
function(tessil_test_shards target shards cost)
  if(NOT shards)
    set(shards ${TESSIL_TEST_SHARDS})
  endif()
  if(NOT cost)
    set(cost 1)
  endif()
  set(args "")
  if(TESSIL_TEST_SHUFFLE)
    set(args --gtest_shuffle)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    set(name ${target}-${i})
    add_test(NAME ${name} COMMAND ${target} ${args})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_SHARD_INDEX=${i};GTEST_TOTAL_SHARDS=${shards};GTEST_OUTPUT=xml:${PROJECT_BINARY_DIR}/test-results/${name}.xml"
      COST ${cost} TIMEOUT 2400 LABELS ${target})
  endforeach()
endfunction()

# Libraries whose every object the program keeps (see tessil_link_whole).
set_property(GLOBAL PROPERTY TESSIL_PROGRAM_LIBRARIES "")

# tessil_module(NAME <target> [DEPS <libs...>] [TEST_DEPS <libs...>] [PCH <headers...>]
#               [EXCLUDE <regexes...>] [ALONE <files...>] [SHARDS <n>] [COST <n>] [NOT_IN_PROGRAM])
#
# Builds the static library <target> from every *.cpp of the calling folder
# (subfolders named tests/ excluded), and, when tests/*_test.cpp exist, one
# GoogleTest executable <target>_tests registered with CTest. ALONE names files (relative to
# the folder, tests/ ones too) that are compiled on their own rather than in a unity batch,
# because they define a file-local name that another file of the target defines as well.
# Unless NOT_IN_PROGRAM is given, the library is part of the program (tessil_link_whole).
# SHARDS and COST: see tessil_test_shards.
function(tessil_module)
  cmake_parse_arguments(M "NOT_IN_PROGRAM" "NAME;SHARDS;COST" "DEPS;TEST_DEPS;PCH;EXCLUDE;ALONE" ${ARGN})
  foreach(file ${M_ALONE})
    set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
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
    target_precompile_headers(${M_NAME} REUSE_FROM tessil_pch)
  endif()
  tessil_unity(${M_NAME} ${TESSIL_UNITY_BATCH_SIZE})
  if(NOT M_NOT_IN_PROGRAM)
    set_property(GLOBAL APPEND PROPERTY TESSIL_PROGRAM_LIBRARIES ${M_NAME})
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
    target_compile_options(${M_NAME}_tests PRIVATE ${TESSIL_TEST_COMPILE_OPTIONS})
    target_precompile_headers(${M_NAME}_tests REUSE_FROM tessil_test_main)
    tessil_unity(${M_NAME}_tests ${TESSIL_TEST_UNITY_BATCH_SIZE})
    target_compile_definitions(${M_NAME}_tests PRIVATE
      TESSIL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TESSIL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    tessil_test_shards(${M_NAME}_tests "${M_SHARDS}" "${M_COST}")
  endif()
endfunction()

# tessil_link_whole(<target>)
#
# Links every program library in full. Modules that only register themselves (start modules,
# form factories, handlers) are referenced by no other object, so a plain static link would
# drop them; their registrations only store function pointers, nothing runs before main().
# Called once after all folders are added, so a new folder needs no edit here.
function(tessil_link_whole target)
  get_property(libs GLOBAL PROPERTY TESSIL_PROGRAM_LIBRARIES)
  # The archives also come in the ordinary way (for their own dependencies); CMake's WHOLE_ARCHIVE
  # feature refuses a library that is linked both ways, so the whole copies go in as linker
  # options ahead of the objects, and the later ordinary copies add nothing.
  set(files "")
  foreach(lib ${libs})
    list(APPEND files "$<TARGET_FILE:${lib}>")
  endforeach()
  target_link_libraries(${target} PRIVATE ${libs})
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${files} "LINKER:--no-whole-archive")
endfunction()
