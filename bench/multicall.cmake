# velmo_add_bench_programs(NAME executable PROGRAMS name... [SOURCES source...] LIBS library...)
#
# The benchmark programs of one link set as one executable (bench/multicall.hpp):
# each NAME.cpp of PROGRAMS defines VELMO_BENCH_PROGRAM(NAME), and bin/NAME is a
# link to the executable, which runs the program it is called by. A benchmark
# cost about 25 s of compiling, nearly all of it the engine's headers and
# templates, and a link of its own against the engine's archives: the programs
# are compiled in batches of VELMO_UNITY_BATCH, as the test executables are,
# and linked once. Each NAME is also a target that builds the executable and
# its link, so `--target NAME` goes on working. SOURCES (shared support code)
# are compiled apart, so that a batch holds programs only. The programs keep
# the flags a separate benchmark had: the build's optimisation, and the line
# tables the top CMakeLists.txt gives every executable outside the crash
# reports' closure.
include_guard(GLOBAL)

function(velmo_add_bench_programs)
  cmake_parse_arguments(B "" "NAME" "PROGRAMS;SOURCES;LIBS" ${ARGN})
  set(sources "")
  set(DECLARATIONS "")
  set(ROWS "")
  foreach(program IN LISTS B_PROGRAMS)
    list(APPEND sources ${program}.cpp)
    string(APPEND DECLARATIONS "extern \"C\" int velmo_bench_${program}(int argc, char** argv);\n")
    string(APPEND ROWS "        {\"${program}\", &velmo_bench_${program}},\n")
  endforeach()
  set(EXECUTABLE ${B_NAME})
  set(main ${CMAKE_CURRENT_BINARY_DIR}/${B_NAME}_main.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/bench/multicall_main.cpp.in ${main} @ONLY)
  set(dispatcher ${PROJECT_SOURCE_DIR}/bench/multicall.cpp)

  add_executable(${B_NAME} ${sources} ${B_SOURCES} ${main} ${dispatcher})
  set_source_files_properties(${B_SOURCES} ${main} ${dispatcher} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  set_target_properties(${B_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELMO_UNITY_BATCH})
  velmo_warnings(${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} glyve_utils)

  # Called by a name it does not run (its own), it lists every program and
  # fails with 2.
  list(JOIN B_PROGRAMS "\n  " listed)
  add_test(NAME ${B_NAME}_unknown_name COMMAND sh -c "\"$0\" 2>&1; echo \"exit $?\"" $<TARGET_FILE:${B_NAME}>)
  set_tests_properties(${B_NAME}_unknown_name PROPERTIES LABELS bench
    PASS_REGULAR_EXPRESSION "^${B_NAME}: not a benchmark of ${B_NAME}[^\n]*\n  ${listed}\nexit 2\n$")

  foreach(program IN LISTS B_PROGRAMS)
    set(link ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${program})
    add_custom_command(OUTPUT ${link}
      COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE_NAME:${B_NAME}> ${link}
      DEPENDS ${B_NAME}
      COMMENT "bin/${program}: a link to ${B_NAME}"
      VERBATIM)
    add_custom_target(${program} ALL DEPENDS ${link})
  endforeach()
endfunction()
