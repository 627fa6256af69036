# A CTest folder written by hand in which every test has a time limit: cmake/check-timeouts.cmake
# passes it (tests/check-timeouts-test.cmake).
add_test(first /bin/true)
set_tests_properties(first PROPERTIES TIMEOUT 5)
add_test(second /bin/true)
set_tests_properties(second PROPERTIES TIMEOUT 0.5 LABELS fast)
