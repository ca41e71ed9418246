#pragma once

namespace rv {

// Qt ends some worker threads of its own without waiting for the very end of
// each: the threads of its GUI thread pool when the application object goes,
// its D-Bus connection thread after main returns. Each frees its thread data
// on its way out, through a thread key that Qt Core deletes when the libraries
// unload; a thread that a busy machine holds back past that point keeps its
// data for good, and the leak check of the sanitizer build reports it at exit.
// Called first thing in main, in the sanitizer build, this lets the process
// end only once no other thread is left (three seconds at most): after the
// teardown registered later (Qt's global objects among it), before the
// libraries unload and the leak check runs. Elsewhere it does nothing.
void letQtThreadsEndBeforeTheLeakCheck();

} // namespace rv
