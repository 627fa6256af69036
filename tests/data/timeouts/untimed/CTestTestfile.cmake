# A CTest folder written by hand in which three tests have no time limit, each in its own way:
# cmake/check-timeouts.cmake fails it and names those three alone (tests/check-timeouts-test.cmake).
add_test(timed /bin/true)
set_tests_properties(timed PROPERTIES TIMEOUT 5)
# Properties, but no TIMEOUT among them.
add_test(labelled /bin/true)
set_tests_properties(labelled PROPERTIES LABELS fast)
# No properties at all.
add_test(bare /bin/true)
# A TIMEOUT of 0, which CTest reads as no limit.
add_test(zero /bin/true)
set_tests_properties(zero PROPERTIES TIMEOUT 0)
