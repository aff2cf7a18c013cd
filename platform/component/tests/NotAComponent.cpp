// A shared library without the component entry points.
extern "C" int suite_test_plain_function(void) {
    return 7;
}
