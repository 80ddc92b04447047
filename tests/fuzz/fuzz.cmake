# Fuzz targets: their shared code, the replay test that the ordinary test
# run loads (every reproducer and seed through its target, no fuzzer), and,
# with QN_FUZZ (clang only), one libFuzzer executable per target:
# fuzz_<target>, run by tools/run_fuzz.sh and tools/fuzz_long.sh.
set(QN_FUZZ_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz)
file(GLOB QN_FUZZ_TARGET_SOURCES CONFIGURE_DEPENDS ${QN_FUZZ_DIR}/*_targets.cpp ${QN_FUZZ_DIR}/fuzz_geometry.cpp)
add_library(qn_fuzz_targets STATIC ${QN_FUZZ_TARGET_SOURCES})
target_include_directories(qn_fuzz_targets PUBLIC ${QN_FUZZ_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(qn_fuzz_targets PUBLIC quarnel maxhost_app maxhost)

add_executable(test_fuzz ${QN_FUZZ_DIR}/replay_test.cpp)
target_link_libraries(test_fuzz PRIVATE qn_fuzz_targets GTest::gtest GTest::gtest_main)
target_compile_definitions(test_fuzz PRIVATE QN_FUZZ_DATA_DIR="${QN_FUZZ_DIR}")
gtest_discover_tests(test_fuzz DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

if(QN_FUZZ)
  set(QN_FUZZ_TARGETS
      scene_file FuzzSceneFile
      chunk_reader FuzzChunkReader
      loaders FuzzLoaders
      deform_engine FuzzDeformEngine
      clone_engine FuzzCloneEngine)
  set(QN_FUZZERS)
  list(LENGTH QN_FUZZ_TARGETS n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET QN_FUZZ_TARGETS ${i} name)
    list(GET QN_FUZZ_TARGETS ${j} fn)
    add_executable(fuzz_${name} ${QN_FUZZ_DIR}/fuzzer_main.cpp)
    target_compile_definitions(fuzz_${name} PRIVATE QN_FUZZ_TARGET=qnfuzz::${fn})
    target_link_libraries(fuzz_${name} PRIVATE qn_fuzz_targets)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    list(APPEND QN_FUZZERS fuzz_${name})
  endforeach()
  add_custom_target(fuzzers DEPENDS ${QN_FUZZERS})
endif()
