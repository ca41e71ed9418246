// The sound library's own read of a capture from the sound server, for a
// test's read that stands in front of it (a program that exports
// pa_simple_read, or a library preloaded into one); a read that fails when
// the library is not loaded.
#pragma once

#include <pulse/error.h>
#include <pulse/simple.h>

#include <dlfcn.h>

inline int soundLibraryRead(pa_simple *stream, void *data, size_t bytes, int *error)
{
    using Read = int (*)(pa_simple *, void *, size_t, int *);
    static const Read libraryRead = [] {
        void *library = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<Read>(dlsym(library, "pa_simple_read")) : nullptr;
    }();
    if (!libraryRead) {
        if (error)
            *error = PA_ERR_KILLED;
        return -1;
    }
    return libraryRead(stream, data, bytes, error);
}
