// Built into the scanner helper of the sanitized build. SANE's test backend
// loses its read buffer when sane_cancel kills its reader thread; that loss
// is the backend's, not the helper's.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libsane-test.so\n";
}
