# Shared build settings: warnings, sanitizers and the test helper used by every folder.

option(VELMO_SANITIZE "Build with AddressSanitizer and UBSan" OFF)
set(GLYVE_SANITIZE "" CACHE STRING "Sanitizers for the whole build, e.g. address,undefined")
if(VELMO_SANITIZE AND NOT GLYVE_SANITIZE)
  set(GLYVE_SANITIZE "address,undefined")
endif()
if(GLYVE_SANITIZE)
  add_compile_options(-fsanitize=${GLYVE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${GLYVE_SANITIZE})
  add_compile_definitions(VELMO_SANITIZED=1)
endif()

# Fuzz builds (clang with libFuzzer): every target gets coverage
# instrumentation; only the fuzz targets link the fuzzer's main.
option(GLYVE_FUZZ "Build the fuzz targets (clang, libFuzzer)" OFF)
if(GLYVE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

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

# velmo_add_test(NAME name SOURCES ... LIBS ... [LABEL glyve|app] [PROPERTIES name value ...])
# One GoogleTest executable whose cases CTest discovers. Engine tests are
# also collected into the `glyve-tests` target for the sanitizer pass.
# PROPERTIES are given to every discovered case (e.g. PROCESSORS 2).
function(velmo_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  velmo_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(NOT T_LABEL)
    set(T_LABEL app)
  endif()
  gtest_discover_tests(${T_NAME} PROPERTIES LABELS ${T_LABEL} ${T_PROPERTIES} DISCOVERY_TIMEOUT 60)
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
