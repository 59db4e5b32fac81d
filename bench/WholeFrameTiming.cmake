# The whole-frame timing tool (a main of its own, not Google Benchmark).
# Kept in its own file so that scripts/compare-frame-bench.sh can add it to
# an older revision's build.
add_executable(whole_frame_timing ${CMAKE_CURRENT_LIST_DIR}/whole_frame_timing.cpp)
target_link_libraries(whole_frame_timing PRIVATE test_support)
