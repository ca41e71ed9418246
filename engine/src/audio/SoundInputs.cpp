/*
 * Lists devices, starts and stops one capture, and watches a stalled capture, all under one mutex
 * except for the slow enumeration and the server question. A listing stops the capture, drops the
 * lock while the sound system enumerates, then restarts capture by name from the new list. state()
 * is the polling point: when the capture reports Stalled, it calls foundStuck, which starts a
 * detached question thread and reads its answer on a later poll. Each question's thread holds a
 * ServerQuestion and the system through shared pointers, so a thread still running after this
 * object is gone touches only what it holds.
 */
#include "SoundInputs.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace audio {

namespace {
// Never destroyed before a question's thread could touch it.
std::atomic<int64_t> questionsUnderWayCount{0};
} // namespace

// What a question's thread shares with the inputs; it outlives them when they
// go first.
struct SoundInputs::ServerQuestion {
    // Set last by the question's thread, after serverAnswers is stored, and read first by
    // foundStuck, so a true value here means serverAnswers is final.
    std::atomic<bool> answered{false};
    std::atomic<bool> serverAnswers{false};
};

SoundInputs::SoundInputs(std::unique_ptr<SoundSystem> system, SampleSink sink, LogSink log,
                         std::chrono::milliseconds stuckAfter)
    : system_(std::move(system)), log_(log), stuckAfter_(stuckAfter), capture_(std::move(sink), std::move(log))
{
}

SoundInputs::~SoundInputs()
{
    capture_.stop();
}

void SoundInputs::log(const std::string &line) const
{
    if (log_)
        log_(line);
}

int64_t SoundInputs::buildList()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (listing_) {
        log("Sound devices asked for while being listed: the listing under way answers");
        const uint64_t finished = listings_;
        // Waits for the counter to move past the listing seen at entry, not for listing_ to fall,
        // so a further listing begun before this thread wakes does not keep it waiting.
        listed_.wait(lock, [&] { return listings_ != finished; });
        return int64_t(list_.size());
    }
    listing_ = true;
    // Only a capture that still runs is resumed; otherwise the name is empty and takeList leaves
    // capture stopped.
    resumeName_ = capture_.running() && capturing_ ? capturing_->name : std::string();
    capture_.stop(); // no input is open while the sound systems list their devices
    forgetTheCapture();
    // The lock is dropped for the enumeration so that other calls go on meanwhile; start refuses
    // and state reports Opening while listing_ is set.
    lock.unlock();
    std::vector<SoundDevice> devices = system_->enumerate();
    lock.lock();
    takeList(std::move(devices));
    listing_ = false;
    ++listings_;
    listed_.notify_all();
    return int64_t(list_.size());
}

void SoundInputs::takeList(std::vector<SoundDevice> devices)
{
    // Taken and cleared before the restart, so the name never outlives this listing; a stop during
    // the listing has already cleared it, and then nothing restarts.
    const std::string resumeName = std::move(resumeName_);
    resumeName_.clear();
    list_ = SoundDeviceList(devices);
    log("Sound devices: " + std::to_string(list_.size()) + ", " + std::to_string(list_.inputCount()) + " can record");
    if (resumeName.empty())
        return;
    // Matched by name, because row numbers may shift between listings.
    if (const std::optional<size_t> row = list_.inputRow(resumeName))
        startLocked(*row);
    else
        log("Sound input is gone from the list; capture stopped");
}

bool SoundInputs::fillInfo(int64_t index, void *info, void *name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return index >= 0 && list_.fillInfo(size_t(index), info, name);
}

bool SoundInputs::start(int64_t row)
{
    std::lock_guard<std::mutex> lock(mutex_);
    capture_.stop();
    forgetTheCapture();
    if (listing_) {
        resumeName_.clear();
        log("Sound input " + std::to_string(row) + " not started: the devices are being listed");
        return false;
    }
    if (row < 0 || size_t(row) >= list_.inputCount()) {
        log("No sound input " + std::to_string(row) + " (" + std::to_string(list_.inputCount()) + " listed)");
        return false;
    }
    return startLocked(size_t(row));
}

bool SoundInputs::startLocked(size_t row)
{
    // Copied, so the capture keeps its device even when a later listing replaces list_.
    const SoundDevice device = *list_.input(row);
    capturing_ = device;
    capture_.setGain(gainOf(device.name));
    // The opener holds its own share of the system and a copy of the device, not this object or
    // its list.
    capture_.start([system = system_, device](std::string &error) { return system->openInput(device, error); },
                   device.name);
    return true;
}

bool SoundInputs::stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    forgetTheCapture();
    resumeName_.clear();
    return capture_.stop();
}

void SoundInputs::forgetTheCapture()
{
    // Also drops any pending question and resets nextQuestion_, so the next capture's first
    // question is not held back by the last capture's schedule; an unanswered question's thread
    // still runs to its end on its own ServerQuestion.
    capturing_.reset();
    stuck_ = false;
    question_.reset();
    nextQuestion_ = {};
}

SoundCapture::State SoundInputs::state()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (listing_ && !resumeName_.empty())
        return SoundCapture::State::Opening;
    if (!capturing_)
        return SoundCapture::State::Idle;
    if (stuck_)
        return SoundCapture::State::Stuck;
    const SoundCapture::State state = capture_.state();
    return state == SoundCapture::State::Stalled && foundStuck() ? SoundCapture::State::Stuck : state;
}

// A stalled capture whose server has answered the question is stuck: it is
// left behind (at once, as it stalls). Otherwise the server is asked when
// that is due.
bool SoundInputs::foundStuck()
{
    if (question_ && question_->answered) {
        const bool serverAnswers = question_->serverAnswers;
        question_.reset();
        if (serverAnswers) {
            stuck_ = true;
            const auto quiet = std::chrono::duration_cast<std::chrono::seconds>(capture_.quietFor());
            log("Sound input " + capturing_->name + " has given nothing for " + std::to_string(quiet.count()) +
                " s while its sound server answers: it is stuck, and is left behind for a new start");
            // stuck_ keeps state() at Stuck until forgetTheCapture runs on the next start, stop or
            // listing.
            capture_.stop();
            return true;
        }
    }
    const auto now = std::chrono::steady_clock::now();
    // Example: with stuckAfter_ at 10000 ms, the first question comes once the capture has been
    // quiet for kStallTime plus 10 s; while answers are no, each next one comes at least 10 s
    // after the last was asked, and only one is under way at a time.
    if (!question_ && now >= nextQuestion_ && capture_.quietFor() >= SoundCapture::kStallTime + stuckAfter_) {
        nextQuestion_ = now + stuckAfter_;
        askTheServer();
    }
    return false;
}

void SoundInputs::askTheServer()
{
    question_ = std::make_shared<ServerQuestion>();
    // Counted before the thread starts, so questionsUnderWay never misses a question whose thread
    // has not yet run.
    ++questionsUnderWayCount;
    // The thread captures the system, a copy of the device and the question by value, and is
    // detached, so nothing here waits for the server.
    std::thread([system = system_, device = *capturing_, question = question_] {
        question->serverAnswers = system->serverAnswers(device);
        question->answered = true;
        --questionsUnderWayCount;
    }).detach();
}

int64_t SoundInputs::questionsUnderWay()
{
    return questionsUnderWayCount.load();
}

float SoundInputs::gainOf(const std::string &name) const
{
    const auto found = gains_.find(name);
    // A device never given a gain records at 1.0.
    return found == gains_.end() ? 1.0f : found->second;
}

bool SoundInputs::setGain(int64_t row, double gain)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // NaN and infinities are refused rather than clamped; e.g. 1.5 becomes 1.0 and -0.2 becomes
    // 0.0.
    if (row < 0 || size_t(row) >= list_.inputCount() || !std::isfinite(gain))
        return false;
    const std::string &name = list_.input(size_t(row))->name;
    const float clamped = float(std::clamp(gain, 0.0, 1.0));
    // Kept by name, so the gain survives a listing that moves the device to another row and
    // applies at its next start.
    gains_[name] = clamped;
    if (capturing_ && name == capturing_->name)
        capture_.setGain(clamped);
    return true;
}

} // namespace audio
