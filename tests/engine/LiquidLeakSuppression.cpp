// liquid-dsp 1.5.0 leaks a small search object each time it designs a
// half-band filter; keep LeakSanitizer builds of these tests quiet about it.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:qs1dsearch_create\n";
}
