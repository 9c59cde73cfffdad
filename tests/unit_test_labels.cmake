# Read by ctest after the unit tests are found: each is in the unit group and the quick tier.
set_tests_properties(${unit_tests_TESTS} PROPERTIES LABELS "unit;quick")
