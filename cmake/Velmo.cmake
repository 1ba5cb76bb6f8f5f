# Shared build settings: warnings, sanitizers and the test helper used by every folder.

option(VELMO_SANITIZE "Build with AddressSanitizer and UBSan" OFF)
# Every C++ source is compiled as threaded code (libraries pulled in through
# pkg-config already asked for it in some targets and not in others): one
# precompiled header then serves them all (see VELMO_PCH).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-pthread>)
endif()
set(GLYVE_SANITIZE "" CACHE STRING "Sanitizers for the whole build, e.g. address,undefined")
if(VELMO_SANITIZE AND NOT GLYVE_SANITIZE)
  set(GLYVE_SANITIZE "address,undefined")
endif()
if(GLYVE_SANITIZE)
  add_compile_options(-fsanitize=${GLYVE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${GLYVE_SANITIZE})
  add_compile_definitions(VELMO_SANITIZED=1)
  # Every test case runs as a process of its own, and a position-independent
  # executable under ASan and UBSan carries millions of relative relocations
  # (the sanitizers' per-global and per-check records): the loader spent
  # about half of each test's start-up on them. Executables of these folders
  # are linked at a fixed address instead. The thread sanitizer's memory
  # layout wants position-independent executables, so it keeps them.
  if(NOT GLYVE_SANITIZE MATCHES "thread")
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
  endif()
endif()

# Every executable allocates through jemalloc unless a sanitizer brings its
# own allocator. glibc grows a thread's arena a page at a time, with one
# mprotect call per page (about 40,000 in one export of a 100-page
# document, each taking the process's memory map lock that every other
# thread's page fault waits on), and the layout caches' churn of small
# blocks fragments its bins: warm list and table layout ran about 30 %
# faster and a cold export's compile about 25 % faster under jemalloc.
# Linked without --as-needed, as nothing names its symbols: it serves by
# coming before the C library in the lookup order.
option(VELMO_JEMALLOC "Link every executable with jemalloc" ON)
if(VELMO_JEMALLOC AND NOT GLYVE_SANITIZE)
  find_library(VELMO_JEMALLOC_LIBRARY jemalloc REQUIRED)
  add_link_options(
    "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:LINKER:--push-state,--no-as-needed,${VELMO_JEMALLOC_LIBRARY},--pop-state>")
endif()

# Links go through lld when the toolchain can use it: the engine's test
# executables each link the same large archives, and ld.bfd spends several
# times longer on them.
include(CheckLinkerFlag)
option(VELMO_LLD "Link with lld when it is available" ON)
if(VELMO_LLD)
  check_linker_flag(CXX -fuse-ld=lld VELMO_HAVE_LLD)
  if(VELMO_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
    # Every test executable carries line tables and symbol names for its
    # stack traces; uncompressed that is two thirds of a build folder's
    # gigabytes. lld compresses on all cores, so a link costs little more,
    # and gdb, addr2line and the sanitizers' symbolizer read the sections as
    # they are.
    add_link_options(-Wl,--compress-debug-sections=zlib)
  endif()
endif()

# Build folders that only run tests (the sanitizer passes) need no more debug
# information than line tables for their stack traces; full -g there only
# costs compile time and memory. The folder scripts/run builds keeps -g.
option(VELMO_LINE_TABLES_ONLY "Debug information as line tables only (-g1) in every target" OFF)
if(VELMO_LINE_TABLES_ONLY)
  add_compile_options(-g1)
endif()

# In the folder scripts/run builds, full -g is kept for what a user's crash
# report comes from: the programs named here and every library they link
# (found through their link closure, so a library the editor starts linking
# gets -g again by itself). Every other target (engine libraries the editor
# does not link yet, tests, benchmarks, developer tools) gets line tables
# only: at -O2, full -g costs 30-60 % more compile time per engine source
# than -g1, for debug information nothing reads. VELMO_FULL_DEBUG_INFO=ON
# gives every target -g, for stepping through an engine test in a debugger.
set(VELMO_CRASH_REPORT_TARGETS velmo velmo-cmd CACHE STRING "Programs whose link closure keeps full debug information")
option(VELMO_FULL_DEBUG_INFO "Full -g in every target, not only the crash-report programs' closure" OFF)

# VELMO_SPLIT_DWARF=ON moves that full debug information out of the objects
# into .dwo files beside them (-gsplit-dwarf). Every test executable and
# benchmark links the closure's libraries and copies and compresses their
# DWARF again at each link; split, a foundations batch's object shrinks from
# 16 to 6 MB (its .dwo holds the rest) and so does what those links read.
# gdb and llvm-symbolizer read the .dwo files from the build folder; binutils
# 2.40's addr2line finds the functions but not their lines, so it stays off
# until the crash-report path is settled on one of the first two.
option(VELMO_SPLIT_DWARF "Keep full debug information in .dwo files beside the objects" OFF)

function(velmo_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    velmo_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once at the end of the top CMakeLists.txt, after every folder.
function(velmo_split_dwarf targets)
  if(NOT VELMO_SPLIT_DWARF)
    return()
  endif()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" AND NOT imported)
      target_compile_options(${target} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
    endif()
  endforeach()
endfunction()

# The targets that `roots` link, directly or through other targets, the
# roots included (aliases resolved, each once).
function(velmo_link_closure roots out)
  set(closure "")
  set(pending ${roots})
  while(pending)
    list(POP_FRONT pending name)
    if(NOT TARGET ${name})
      continue()
    endif()
    get_target_property(aliased ${name} ALIASED_TARGET)
    if(aliased)
      set(name ${aliased})
    endif()
    if(name IN_LIST closure)
      continue()
    endif()
    list(APPEND closure ${name})
    get_target_property(type ${name} TYPE)
    set(deps "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${name} LINK_LIBRARIES)
      if(direct)
        list(APPEND deps ${direct})
      endif()
    endif()
    get_target_property(iface ${name} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND deps ${iface})
    endif()
    foreach(dep IN LISTS deps)
      # $<LINK_ONLY:x> and similar wrappers around a target name.
      string(REGEX REPLACE "^\\$<[A-Z_]+:([^>]+)>$" "\\1" dep "${dep}")
      if(TARGET ${dep})
        list(APPEND pending ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

function(velmo_apply_debug_info)
  if(VELMO_LINE_TABLES_ONLY)
    return()
  endif()
  if(VELMO_FULL_DEBUG_INFO)
    velmo_collect_targets(${PROJECT_SOURCE_DIR} all_targets)
    velmo_split_dwarf("${all_targets}")
    return()
  endif()
  velmo_link_closure("${VELMO_CRASH_REPORT_TARGETS}" closure)
  velmo_collect_targets(${PROJECT_SOURCE_DIR} all_targets)
  foreach(target IN LISTS all_targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       AND NOT target IN_LIST closure)
      target_compile_options(${target} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
    endif()
  endforeach()
  velmo_split_dwarf("${closure}")
  message(STATUS "Full debug information: ${closure}")
endfunction()

# Parallel jobs follow the machine: ninja runs as many compiles as there are
# cores, while links (each one holds a whole test executable in memory, more
# under a sanitizer) are capped by the memory there is.
cmake_host_system_information(RESULT velmo_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR velmo_link_jobs "${velmo_memory_mib} / 3072")
if(velmo_link_jobs LESS 1)
  set(velmo_link_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS velmo_link=${velmo_link_jobs})
set(CMAKE_JOB_POOL_LINK velmo_link)

# Test executables are compiled in batches (unity builds): most of a test
# file's compile time goes to the engine's headers and to the templates they
# instantiate, which a batch pays once. A test file whose file-local helpers
# reuse another file's names keeps them in a namespace named after the file;
# a source that cannot share a batch is marked SKIP_UNITY_BUILD_INCLUSION.
option(VELMO_UNITY_TESTS "Compile test executables in batches" ON)
set(VELMO_UNITY_BATCH 8 CACHE STRING "Test sources per batch")
# Under AddressSanitizer at -O0 a test batch spends four fifths of its time
# generating code, mostly for the engine's inline templates, which every
# batch instantiates and instruments again: the sanitizer folder of
# scripts/test, where nobody edits a test, compiles the engine's tests in
# larger batches (-DVELMO_UNITY_TEST_BATCH=24). A test file whose file-local
# names clash further apart than VELMO_UNITY_BATCH lists its executable in
# VELMO_SMALL_BATCH_TESTS.
set(VELMO_UNITY_TEST_BATCH ${VELMO_UNITY_BATCH} CACHE STRING "Sources per batch in the test executables")
set(VELMO_SMALL_BATCH_TESTS glyve_syntax_test CACHE STRING
  "Test executables batched by VELMO_UNITY_BATCH even where VELMO_UNITY_TEST_BATCH is larger")

# The engine's libraries are batched the same way (a source's front end,
# mostly the value and argument headers, is most of its compile time, and
# the engine's build runs three times: main, AddressSanitizer, thread
# sanitizer). This happens by itself for every library defined under a
# glyve* folder, at the end of the top CMakeLists.txt (velmo_batch_libraries):
# a new engine library needs nothing, but its sources must keep file-local
# names distinct across the library (name a helper after its file, e.g.
# `import_type_name`), or mark a source SKIP_UNITY_BUILD_INCLUSION. A library
# listed in VELMO_UNBATCHED_LIBRARIES is compiled one source at a time.
option(VELMO_UNITY_LIBRARIES "Compile the engine's libraries in batches" ON)
# The sanitizer folder of scripts/test only runs tests, so nobody there waits
# on a batch recompiled after a one-file change: it compiles the libraries in
# batches of 24 (-DVELMO_UNITY_LIBRARY_BATCH=24). Three batches of the
# foundations compiled as one took a third less CPU time under ASan+UBSan
# than one by one (the value headers' templates are instantiated once
# instead of three times), in about 1 GiB. Libraries listed in
# VELMO_SMALL_BATCH_LIBRARIES reuse a file-local name across sources further
# apart than a batch of VELMO_UNITY_BATCH and keep that size everywhere.
set(VELMO_UNITY_LIBRARY_BATCH ${VELMO_UNITY_BATCH} CACHE STRING "Sources per batch in the engine's libraries")
set(VELMO_SMALL_BATCH_LIBRARIES glyve_math glyve_layout_inline CACHE STRING
  "Engine libraries batched by VELMO_UNITY_BATCH even where VELMO_UNITY_LIBRARY_BATCH is larger")
set(VELMO_UNBATCHED_LIBRARIES "" CACHE STRING "Engine libraries whose sources cannot share a batch")

function(velmo_batch_libraries)
  if(NOT VELMO_UNITY_LIBRARIES)
    return()
  endif()
  velmo_collect_targets(${PROJECT_SOURCE_DIR} all_targets)
  foreach(target IN LISTS all_targets)
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY)$" AND rel MATCHES "^glyve"
       AND NOT target IN_LIST VELMO_UNBATCHED_LIBRARIES)
      set(batch ${VELMO_UNITY_LIBRARY_BATCH})
      if(target IN_LIST VELMO_SMALL_BATCH_LIBRARIES)
        set(batch ${VELMO_UNITY_BATCH})
      endif()
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    endif()
  endforeach()
endfunction()

# The engine's most included headers, precompiled once per build folder and
# reused by every engine library, engine test and benchmark. Parsing them is
# most of what a small source costs (about seven of the ten seconds that a
# source including only the value, argument, content and frame headers
# takes), and a batch of 24 or a benchmark pays it again for each. A header
# is listed when most of the engine's sources include it already, and only
# if it includes no third-party header. GCC uses a precompiled header only
# under the options it was made with (optimisation on or off, sanitizers,
# threads), so each build folder makes its own from one owner target, and
# -Winvalid-pch under -Werror turns any mismatch into an error. Sources then
# see these headers without including them: a missing include shows in a
# build with -DVELMO_PCH=OFF.
option(VELMO_PCH "Precompile the engine's most included headers" ON)
set(VELMO_PCH_HEADERS
  <algorithm> <any> <array> <atomic> <bit> <cassert> <cctype> <cerrno> <climits> <cmath> <compare>
  <concepts> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <deque> <exception> <functional>
  <initializer_list> <iterator> <limits> <map> <memory> <mutex> <new> <numbers> <optional> <set>
  <span> <stdexcept> <string> <string_view> <system_error> <tuple> <type_traits> <typeinfo>
  <unordered_map> <unordered_set> <utility> <variant> <vector>
  glyve-utils/src/counted.hpp glyve-utils/src/hash.hpp glyve-utils/src/fault.hpp
  glyve-utils/src/result.hpp glyve-utils/src/str.hpp glyve-utils/src/cow_vec.hpp
  glyve-utils/src/scalar.hpp glyve-utils/src/small_vec.hpp glyve-utils/src/pico.hpp
  glyve-utils/src/bitset.hpp glyve-utils/src/ordered_map.hpp glyve-utils/src/tracked.hpp
  glyve-syntax/src/span.hpp glyve-syntax/src/severity.hpp glyve-syntax/src/path.hpp
  glyve-syntax/src/package.hpp glyve-syntax/src/file_id.hpp
  glyve-library/src/diag/diag.hpp
  glyve-library/src/foundations/value.hpp glyve-library/src/foundations/cast.hpp
  glyve-library/src/foundations/args.hpp glyve-library/src/foundations/content.hpp
  glyve-library/src/foundations/func.hpp glyve-library/src/foundations/scope.hpp
  glyve-library/src/foundations/styles.hpp glyve-library/src/foundations/element.hpp
  glyve-library/src/foundations/selector.hpp glyve-library/src/foundations/regex.hpp
  glyve-library/src/foundations/equality.hpp glyve-library/src/foundations/debug.hpp
  glyve-library/src/foundations/limits.hpp glyve-library/src/foundations/location.hpp
  glyve-library/src/foundations/lang.hpp glyve-library/src/foundations/alignment.hpp
  glyve-library/src/foundations/stroke.hpp glyve-library/src/foundations/module.hpp
  glyve-library/src/foundations/dir.hpp glyve-library/src/foundations/target.hpp
  glyve-library/src/foundations/url.hpp glyve-library/src/foundations/frame.hpp
  glyve-library/src/text/font.hpp glyve-library/src/math/math_constants.hpp
  glyve-library/src/model/numbering.hpp glyve-library/src/introspection/introspector.hpp
  glyve-library/src/introspection/introspect.hpp glyve-library/src/visualize/curve.hpp
  glyve-notation/src/numerals.hpp glyve-syntax/src/node.hpp)
set(VELMO_NO_PCH "" CACHE STRING "Engine targets compiled without the precompiled headers")

# Called once at the end of the top CMakeLists.txt, after every folder.
function(velmo_precompile_engine)
  if(NOT VELMO_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR NOT TARGET glyve_foundations)
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/velmo_engine_pch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Only makes the engine's precompiled headers (cmake/Velmo.cmake).\n")
  endif()
  add_library(velmo_engine_pch OBJECT ${source})
  # The headers' own include root only: linking the engine here would make
  # every engine library depend on itself through this target.
  target_include_directories(velmo_engine_pch PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(velmo_engine_pch PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
  set(headers "")
  foreach(header IN LISTS VELMO_PCH_HEADERS)
    if(header MATCHES "^<")
      list(APPEND headers ${header})
    else()
      list(APPEND headers ${PROJECT_SOURCE_DIR}/${header})
    endif()
  endforeach()
  target_precompile_headers(velmo_engine_pch PRIVATE ${headers})
  velmo_collect_targets(${PROJECT_SOURCE_DIR} all_targets)
  foreach(target IN LISTS all_targets)
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" OR target STREQUAL velmo_engine_pch
       OR target IN_LIST VELMO_NO_PCH OR NOT rel MATCHES "^(glyve|bench)")
      continue()
    endif()
    velmo_link_closure(${target} closure)
    if(glyve_foundations IN_LIST closure)
      target_precompile_headers(${target} REUSE_FROM velmo_engine_pch)
      # GCC 12 reports string and bounds overreads inside libstdc++ for code
      # inlined from a precompiled header that the same code compiled from
      # the header text does not (the flow warnings of velmo_warnings): they
      # stay visible but do not stop the build.
      if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-error=stringop-overread -Wno-error=stringop-overflow
          -Wno-error=array-bounds -Wno-error=maybe-uninitialized)
      endif()
    endif()
  endforeach()
endfunction()

# Hooks only tests use, such as `velmo-cmd --now`; a build that ships turns them off.
option(VELMO_TEST_HOOKS "Build the test-only hooks of the tools" ON)

# The maker's site: the update feed is read from it, and both the page (through
# esbuild) and the shell's fetch permission are built from this one value.
set(VELMO_UPDATE_SITE "https://velmo.example" CACHE STRING "The maker's web site, without a trailing /")
set(VELMO_UPDATE_FEED "${VELMO_UPDATE_SITE}/downloads/latest.json")

# Warnings are errors in our own code; third-party includes are SYSTEM.
function(velmo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
  # g++ 12 at -O3 reports -Wrestrict for `"text" + std::string` inside
  # libstdc++ itself (GCC bug 105651, fixed in 13); Release builds failed on it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
    # Its flow analysis also loses track of initialisation through
    # std::optional of variants, and of which paths can reach the empty
    # vector's shared header, once a sanitizer instruments the code or at
    # -O3: those warnings stay visible but do not stop such builds.
    set(flow_warnings -Wno-error=maybe-uninitialized -Wno-error=array-bounds -Wno-error=stringop-overflow)
    if(GLYVE_SANITIZE)
      target_compile_options(${target} PRIVATE ${flow_warnings})
    else()
      target_compile_options(${target} PRIVATE "$<$<CONFIG:Release>:${flow_warnings}>")
    endif()
  endif()
endfunction()

# A sanitized process pays about a second to start and map its shadow
# memory, which is more than most cases take: a folder that only runs the
# suite (the sanitizer pass) runs each executable once, all its cases in one
# process, and reads the counts from GoogleTest's own XML reports
# (scripts/gtest-report.mjs).
option(VELMO_TEST_WHOLE_BINARIES "One CTest test per GoogleTest executable instead of one per case" OFF)

# velmo_add_test(NAME name SOURCES ... LIBS ... [LABEL glyve|app] [PROPERTIES name value ...])
# One GoogleTest executable whose cases CTest discovers. Engine tests are
# also collected into the `glyve-tests` target for the sanitizer pass.
# PROPERTIES are given to every discovered case (e.g. PROCESSORS 2). The
# sources are compiled in batches (see VELMO_UNITY_TESTS) with line tables only.
function(velmo_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  velmo_warnings(${T_NAME})
  # Line tables are enough for a failing test's stack trace; the editor and
  # the libraries keep their full debug information for crash reports.
  target_compile_options(${T_NAME} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
  # The code under test keeps the build's optimisation (the libraries); the
  # test bodies and fixtures gain nothing from -O2, which costs these batches
  # about 40 % more compile time than -O1, and -Og costs another eighth less
  # (the largest batch: 174 to 151 s). -O0 would save a little more but
  # refuses the engine's precompiled headers (made with optimisation) and
  # runs the inline library code that the tests' objects instantiate, which
  # the linker may pick over the libraries' copies, up to four times slower.
  # With less than -O2 GCC 12 reports maybe-uninitialized on moves out of
  # optional and variant members of the library's inline templates that -O2
  # proves initialised; the libraries' own sources keep that warning as an
  # error.
  target_compile_options(${T_NAME} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-Og -Wno-maybe-uninitialized>)
  if(VELMO_UNITY_TESTS)
    set(batch ${VELMO_UNITY_TEST_BATCH})
    if(T_NAME IN_LIST VELMO_SMALL_BATCH_TESTS)
      set(batch ${VELMO_UNITY_BATCH})
    endif()
    set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(NOT T_LABEL)
    set(T_LABEL app)
  endif()
  if(VELMO_TEST_WHOLE_BINARIES)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} ${T_PROPERTIES})
  else()
    gtest_discover_tests(${T_NAME} PROPERTIES LABELS ${T_LABEL} ${T_PROPERTIES} DISCOVERY_TIMEOUT 60)
  endif()
  if(T_LABEL STREQUAL "glyve")
    set_property(GLOBAL APPEND PROPERTY GLYVE_TEST_TARGETS ${T_NAME})
  endif()
endfunction()

# Fuzz targets: configure a separate build with clang-14 (against libstdc++ 12)
#   CC=clang-14 CXX=clang++-14 cmake -B build-fuzz -DGLYVE_FUZZ=ON
# Every target is instrumented for coverage; glyve_add_fuzz_target links
# libFuzzer's driver. Targets land in build-fuzz/bin/ like every executable.
option(GLYVE_FUZZ "Build the engine's fuzz targets (clang-14, libFuzzer)" OFF)
if(GLYVE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "GLYVE_FUZZ needs clang (CXX=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(VELMO_SANITIZED=1 GLYVE_FUZZING=1)
endif()

# glyve_add_fuzz_target(NAME name SOURCES ... LIBS ... CORPUS dir)
# Does nothing unless GLYVE_FUZZ is on.
function(glyve_add_fuzz_target)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT GLYVE_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  velmo_warnings(${F_NAME})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY GLYVE_FUZZ_TARGETS ${F_NAME})
endfunction()
