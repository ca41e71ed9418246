// QuitFaxStuff must return whatever the engine is doing; how quickly it does
// is a figure of the benchmark (faxbench quit), not of the tests.
#pragma once

#include <cstdint>

#include "WithoutHanging.h"
#include "divedovodorodo.h"

inline int64_t quitWithoutHanging()
{
    int64_t result = 0;
    returnsWithoutHanging("QuitFaxStuff", [&result] { result = QuitFaxStuff(); });
    return result;
}
