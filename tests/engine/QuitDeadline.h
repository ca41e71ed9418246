// QuitFaxStuff must return whatever the engine is doing; how quickly it does
// is a figure of the benchmark (faxbench quit), not of the tests.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "WithoutHanging.h"
#include "divedovodorodo.h"

inline int64_t quitWithoutHanging()
{
    int64_t result = 0;
    returnsWithoutHanging("QuitFaxStuff", [&result] { result = QuitFaxStuff(); });
    return result;
}

// QuitFaxStuff ends the engine for the rest of the process. A test that quits
// it runs in a process of its own (the test program started again for that
// test alone), so that the tests after it in one run still have an engine;
// that process tells its failures on its error output, shown with the test's.
inline void quitsInAProcessOfItsOwn(const std::function<void()> &test)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto runAndTellFailures = [&test] {
        testing::TestPartResultArray failures;
        {
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
            test();
        }
        for (int i = 0; i < failures.size(); ++i)
            std::cerr << failures.GetTestPartResult(i) << std::endl;
        std::exit(failures.size() == 0 ? 0 : 1);
    };
    EXPECT_EXIT(runAndTellFailures(), testing::ExitedWithCode(0), "");
}
