// A caller that ends its process with exit() while a recording is being
// decoded, without QuitFaxStuff. The engine's own exit-time step stops its
// threads, but the process's other exit-time steps run first; until then the
// threads go on decoding, and nothing they use may be gone. The sanitizer
// build reports a use after free; every build wants a clean exit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "FaxSynth.h"
#include "divedovodorodo.h"

namespace {

// The caller's blocks, kept until the process ends, as the engine asks.
struct CallerBlocks {
    std::vector<uint8_t> raw = std::vector<uint8_t>(DVD_RAW_BYTES);
    std::vector<uint8_t> bitmap = std::vector<uint8_t>(size_t(1810) * 4000 * 4);
};
CallerBlocks *callerBlocks = nullptr;

double progressAtExit = 0.0;

// Another exit-time step of the process, made after the engine and before
// anything the decoding makes: it runs after what the decoding made is gone
// and before the engine stops, and lets the decoding go on for a while.
void waitWhileTheDecodingGoesOn()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (StillDecodingFaxBlock() > 0.0 && StillDecodingFaxBlock() < progressAtExit + 50.0 &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

[[noreturn]] void exitDuringADecode()
{
    callerBlocks = new CallerBlocks;
    CreateFaxBackgroundThread(callerBlocks->raw.data());
    SetFaxBitmap(callerBlocks->bitmap.data(), 1810 * 4, 4);
    SetFaxSettings(0, 0, 0, 1, 0, 1.01519);
    SetLPM(120);
    std::atexit(waitWhileTheDecodingGoesOn);

    // Picture lines in noise that moves the demodulator's bandwidth, no start signal.
    faxsynth::FaxParams params;
    params.leadSeconds = params.startSeconds = params.stopSeconds = params.tailSeconds = 0.0;
    params.phasingLines = 0;
    params.snrDb = 5.0;
    const std::vector<int16_t> samples = faxsynth::synthesizeFax(faxsynth::testChart(1810, 240), params);
    FaxDecodeBlock(int64_t(samples.size()), samples.data(), 0, int64_t(params.sampleRate));
    while (StillDecodingFaxBlock() > 0.0 && StillDecodingFaxBlock() < 100.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    progressAtExit = StillDecodingFaxBlock();
    std::exit(0);
}

} // namespace

TEST(EngineExit, AnExitDuringADecodeFreesNothingTheDecodingUses)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitDuringADecode(), testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("Sanitizer")));
}
