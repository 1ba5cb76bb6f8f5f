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

# Hooks only tests use, such as `velmo-cmd --now`; a build that ships turns them off.
option(VELMO_TEST_HOOKS "Build the test-only hooks of the tools" ON)

# Warnings are errors in our own code; third-party includes are SYSTEM.
function(velmo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
endfunction()

# velmo_add_test(NAME name SOURCES ... LIBS ... [LABEL glyve|app])
# One GoogleTest executable whose cases CTest discovers. Engine tests are
# also collected into the `glyve-tests` target for the sanitizer pass.
function(velmo_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  velmo_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(NOT T_LABEL)
    set(T_LABEL app)
  endif()
  gtest_discover_tests(${T_NAME} PROPERTIES LABELS ${T_LABEL} DISCOVERY_TIMEOUT 60)
  if(T_LABEL STREQUAL "glyve")
    set_property(GLOBAL APPEND PROPERTY GLYVE_TEST_TARGETS ${T_NAME})
  endif()
endfunction()
