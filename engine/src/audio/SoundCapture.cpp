/*
 * Runs each start() in a thread that owns a shared Run: the thread opens the stream, reads fixed
 * blocks, keeps the first channel times the gain and delivers through the Run. stop() detaches the
 * Run, sets its stopping flag under the Run's mutex, then joins the thread if it ends in time or
 * detaches it otherwise. A stall is time since the last block or open beyond kStallTime.
 */
#include "SoundCapture.h"

#include <condition_variable>
#include <vector>

namespace audio {

namespace {
// At 48000 Hz a block of 1024 frames lasts about 21 ms, which is how long stop() usually waits for
// a healthy capture.
constexpr size_t kFramesPerBlock = 1024;

// Never destroyed before a thread left behind could touch it.
std::atomic<int64_t> leftBehindCount{0};

bool shouldLogOverrun(int64_t count)
{
    // Logs the first three overruns and then every hundredth: counts 1, 2, 3, 100, 200 and so on.
    return count <= 3 || count % 100 == 0;
}

int64_t nowTicks()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}
} // namespace

// What one start's thread shares with its SoundCapture; the thread keeps it
// alive, so that it outlives a capture that left it behind.
struct SoundCapture::Run {
    Run(SampleSink toSink, LogSink toLog, std::string name, float startGain,
        std::shared_ptr<std::atomic<int64_t>> overrunCount)
        : sink(std::move(toSink)), log(std::move(toLog)), deviceName(std::move(name)), gain(startGain),
          overruns(std::move(overrunCount))
    {
    }

    // Hands a block to the sink unless a stop has begun; false once it has.
    bool deliver(const float *samples, size_t count, double rate)
    {
        // Holding the mutex while the sink runs means stop(), which takes the same mutex, proceeds
        // only after a call in progress has returned.
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping)
            return false;
        if (sink)
            sink(samples, count, rate);
        return true;
    }

    void say(const std::string &line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!stopping && log)
            log(line);
    }

    void lose(const std::string &line)
    {
        state = State::Lost;
        say(line);
    }

    void answered() { lastAnswer = nowTicks(); }

    void countOverrun()
    {
        const int64_t count = ++*overruns;
        if (shouldLogOverrun(count))
            say("Sound input overrun (" + std::to_string(count) + " so far)");
    }

    std::chrono::steady_clock::duration quiet() const
    {
        return std::chrono::steady_clock::duration(nowTicks() - lastAnswer.load());
    }
    bool stalled() const { return quiet() > kStallTime; }

    void finish()
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        // leftBehind is set by stop() under this same mutex, so the process-wide count is
        // decremented only for a thread that was counted.
        if (leftBehind)
            --leftBehindCount;
        ended.notify_all();
    }

    const SampleSink sink;
    const LogSink log;
    const std::string deviceName;
    std::atomic<float> gain;
    const std::shared_ptr<std::atomic<int64_t>> overruns;
    std::atomic<State> state{State::Opening};
    // Starts at construction, so an open that never returns also counts as a stall.
    std::atomic<int64_t> lastAnswer{nowTicks()};

    std::mutex mutex; // guards the flags below, and is held while the sink or the log runs
    std::condition_variable ended;
    bool stopping = false;
    bool finished = false;
    bool leftBehind = false;
};

SoundCapture::SoundCapture(SampleSink sink, LogSink log) : sink_(std::move(sink)), log_(std::move(log)) { }

SoundCapture::~SoundCapture()
{
    stop();
}

int64_t SoundCapture::threadsLeftBehind()
{
    return leftBehindCount.load();
}

void SoundCapture::start(Opener open, const std::string &deviceName)
{
    stop();
    std::lock_guard<std::mutex> lock(mutex_);
    // The Run takes copies of the sink, the log and the current gain. The thread gets its own
    // shared pointer, so the Run outlives this object if the thread is left behind.
    run_ = std::make_shared<Run>(sink_, log_, deviceName, gain_, overruns_);
    thread_ = std::thread(&SoundCapture::captureLoop, run_, std::move(open));
}

bool SoundCapture::stop()
{
    std::shared_ptr<Run> run;
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking run_ out first makes state() report Idle at once and lets a second stop() return
        // true without waiting.
        run = std::move(run_);
        thread = std::move(thread_);
    }
    if (!run)
        return true;
    std::unique_lock<std::mutex> lock(run->mutex);
    // Once this is set, Run::deliver and Run::say do nothing, whether or not the thread is joined.
    run->stopping = true;
    // One that has stalled already is not waited for at all.
    const auto wait = run->stalled() ? std::chrono::milliseconds(0) : kStopWait;
    if (run->ended.wait_for(lock, wait, [&run] { return run->finished; })) {
        lock.unlock();
        thread.join();
        return true;
    }
    run->leftBehind = true;
    ++leftBehindCount;
    lock.unlock();
    thread.detach();
    // The capture's own log is silenced by now, so this line goes through the object's log.
    if (log_)
        log_("Sound input " + run->deviceName + " does not answer; its capture is left behind");
    return false;
}

SoundCapture::State SoundCapture::state() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!run_)
        return State::Idle;
    const State state = run_->state.load();
    if ((state == State::Opening || state == State::Capturing) && run_->stalled())
        return State::Stalled;
    return state;
}

std::chrono::steady_clock::duration SoundCapture::quietFor() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return run_ ? run_->quiet() : std::chrono::steady_clock::duration::zero();
}

bool SoundCapture::running() const
{
    const State now = state();
    return now != State::Idle && now != State::Lost;
}

void SoundCapture::setGain(float gain)
{
    std::lock_guard<std::mutex> lock(mutex_);
    gain_ = gain;
    // gain_ is kept for later starts; a running capture picks up the new value at its next block.
    if (run_)
        run_->gain = gain;
}

void SoundCapture::captureLoop(std::shared_ptr<Run> run, Opener open)
{
    std::string error;
    if (const std::unique_ptr<AudioInputStream> stream = open(error))
        captureFrom(*run, *stream);
    else
        run->lose("Sound input " + run->deviceName + " cannot be opened: " + error);
    open = nullptr; // the stream and what the opener holds of the sound system go before the end is told
    run->finish();
}

void SoundCapture::captureFrom(Run &run, AudioInputStream &stream)
{
    run.answered();
    run.state = State::Capturing;
    const auto channels = size_t(stream.channels());
    const double rate = stream.sampleRate();
    run.say("Sound input " + run.deviceName + " at " + std::to_string(int(rate)) + " Hz");
    std::vector<float> interleaved(kFramesPerBlock * channels);
    std::vector<float> mono(kFramesPerBlock);
    std::string error;
    for (;;) {
        const AudioInputStream::Read result = stream.read(interleaved.data(), kFramesPerBlock, error);
        if (result == AudioInputStream::Read::Failed) {
            run.lose("Sound input " + run.deviceName + " lost: " + error);
            return;
        }
        run.answered();
        if (result == AudioInputStream::Read::Overrun)
            run.countOverrun();
        const float gain = run.gain.load();
        for (size_t i = 0; i < kFramesPerBlock; ++i)
            mono[i] = interleaved[i * channels] * gain;
        // False means stop() has begun; returning lets captureLoop release the stream and finish.
        if (!run.deliver(mono.data(), kFramesPerBlock, rate))
            return;
    }
}

} // namespace audio
