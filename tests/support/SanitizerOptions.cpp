// Built into every sanitized test and fuzz program. The image library runs
// its work on OpenMP threads, and LeakSanitizer of this toolchain crashes
// while scanning the dynamic TLS blocks that the interception of
// __tls_get_addr records once such threads have run ("Tracer caught signal
// 11"), after every test has passed. Leaving __tls_get_addr alone keeps the
// leak check working; options given in ASAN_OPTIONS still come on top.

extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
