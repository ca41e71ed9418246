/* Preloaded into the program by a test: the Nth rename() onto the
 * preferences file, or onto a name beside it (RIVADUR_KILL_AT_RENAME=N),
 * ends the process with SIGKILL before it happens, as a kill -9 at the worst
 * moment of a preferences write would. Every other rename() goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

int rename(const char *from, const char *to)
{
    static int renamesOfPreferences = 0;
    const char *killAt = getenv("RIVADUR_KILL_AT_RENAME");
    if (killAt && strstr(to, "KVS ZO Rivadur Evu Prefs") && ++renamesOfPreferences == atoi(killAt))
        raise(SIGKILL);
    int (*next)(const char *, const char *) = (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "rename");
    return next(from, to);
}
