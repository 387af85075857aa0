// The sanitizer settings of the test programs, built in so that a test run by
// hand fails exactly as it does under CTest. The environment still overrides.

extern "C" {

const char* __asan_default_options() {
    return "detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1";
}

// The toolkit keeps some allocations until the process ends; only those are
// suppressed, never the program's own.
const char* __lsan_default_options() {
    return "suppressions=" ZORVANE_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
}
