/*
 * Implements the engine's public calls. Each command or setting is checked here, then queued as a
 * closure on a bounded request queue. A worker thread, started on the first post, drains that
 * queue under decoderMutex_ and repaints a slice of rows at a time with short pauses in between.
 * Audio from a live source or a recording enters through pushSamples, which also runs the waiting
 * requests and repaints a slice itself. Locks are taken in a fixed order: fileMutex_ before
 * decoderMutex_, and decoderMutex_ before commandMutex_. quit runs once, and afterwards calls find
 * running() false and refuse or return neutral values.
 */
#include "Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "LogBuffer.h"

namespace dvd {

namespace {

// Upper bound on a recording's sample count: 2^32, which is about 24.9 hours at 48000 Hz.
constexpr int64_t kMaxFileSamples = int64_t{1} << 32;

// Logs the reason and returns -1, the failure status, so a check and its refusal fit in one return
// statement.
int64_t refuse(const std::string &why)
{
    logLine(why);
    return -1;
}

// What is wrong with a count of samples handed over, or nothing.
std::string sampleCountFault(int64_t count, int64_t most)
{
    // Every fault message quotes the count, e.g. -5 gives "a negative number of samples (-5)"; an
    // empty result means the count is acceptable.
    const std::string given = " (" + std::to_string(count) + ")";
    if (count == 0)
        return "no samples to decode" + given;
    if (count < 0)
        return "a negative number of samples" + given;
    if (count > most)
        return "too many samples" + given + ", at most " + std::to_string(most);
    return {};
}

// `text` NUL-ended into a block of `size` bytes (cut short to fit).
void copyText(const std::string &text, char *block, size_t size)
{
    // size must be at least 1, or size - 1 wraps; both callers test for that first. Example:
    // "Receiving" into 5 bytes copies "Rece" and the NUL.
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(block, text.data(), length);
    block[length] = '\0';
}

} // namespace

Engine &Engine::instance()
{
    // A function-local static is built on the first call and destroyed at program exit, where the
    // destructor's quit joins the worker.
    static Engine engine;
    return engine;
}

Engine::Engine()
{
    engineLog(); // made first, so it outlives the engine at exit
    // latches_ is declared before decoder_, so the decoder's reference to it stays valid for the
    // decoder's whole life.
    decoder_ = std::make_unique<FaxDecoder>(latches_);
    // The first callback pushes a block as File audio at fileRate_ and returns how many samples
    // the decoder took; the second flushes at the recording's end.
    fileDecoder_ = std::make_unique<FileDecoder>(
        [this](const int16_t *samples, size_t count) {
            return pushSamples(samples, count, fileRate_, AudioSource::File);
        },
        [this] { return flushFile(); });
}

Engine::~Engine()
{
    // quit is guarded by quit_, so an explicit quit followed by destruction runs the shutdown only
    // once.
    quit();
}

int64_t Engine::post(RequestKind kind, Command command)
{
    if (!running())
        return refuse("Engine is shut down: call ignored");
    {
        std::lock_guard lock(commandMutex_);
        // A coalesced setting replaces a waiting entry, so it neither grows the queue nor counts
        // against the bound.
        if (!coalesce(kind, command)) {
            size_t commands = std::count_if(requests_.begin(), requests_.end(),
                                            [](const Request &r) { return r.kind == RequestKind::Command; });
            // Only commands count toward kMaxQueuedCommands; settings are kept few by coalescing
            // instead.
            if (kind == RequestKind::Command && commands >= kMaxQueuedCommands) {
                // The post-increment logs on the 1st, 1001st, 2001st… refusal, reporting counts of
                // 1, 1001 and so on.
                if (refusedCommands_++ % 1000 == 0)
                    logLine("Engine busy: " + std::to_string(refusedCommands_) + " command(s) refused");
                return -1;
            }
            requests_.push_back({kind, std::move(command)});
        }
    }
    // Called after the lock is released, because ensureWorker locks commandMutex_ itself and
    // std::mutex is not recursive.
    ensureWorker();
    commandReady_.notify_one();
    return 0;
}

// Scans from the newest entry back to the last command. Example: the queue [Cmd, Lpm(60), Filter]
// plus Lpm(120) becomes [Cmd, Lpm(120), Filter]. The queue [Lpm(60), Cmd] plus Lpm(120) appends
// instead, so no setting ever moves across a command.
bool Engine::coalesce(RequestKind kind, Command &command)
{
    if (kind == RequestKind::Command)
        return false;
    // Settings of different kinds are independent, so a setting may pass the
    // other settings waiting after the last command.
    for (auto it = requests_.rbegin(); it != requests_.rend() && it->kind != RequestKind::Command; ++it)
        if (it->kind == kind) {
            it->apply = std::move(command);
            return true;
        }
    return false;
}

void Engine::ensureWorker()
{
    std::lock_guard lock(commandMutex_);
    // A thread that was never started is not joinable; quit moves worker_ out and clears
    // running(), so no worker starts after shutdown.
    if (!worker_.joinable() && running())
        worker_ = std::thread(&Engine::workerLoop, this);
}

void Engine::workerLoop()
{
    // Between repaint slices the decoding threads get the decoder's lock.
    constexpr auto kPause = std::chrono::microseconds(100);
    while (true) {
        {
            std::unique_lock lock(commandMutex_);
            // Wakes for queued requests, an unfinished repaint, or shutdown.
            commandReady_.wait(lock, [this] { return !requests_.empty() || repaintWanted_ || !running(); });
            if (!running())
                return;
            // The flag is cleared before painting; a slice that leaves more rows sets it again
            // below.
            repaintWanted_ = false;
        }
        bool more = false;
        {
            std::lock_guard lock(decoderMutex_);
            runCommandsLocked();
            // A true result means rows remain, which re-arms repaintWanted_ so the next pass
            // paints the next kRepaintSliceRows rows.
            more = running() && decoder_->repaintSlice(kRepaintSliceRows);
        }
        if (more) {
            {
                std::lock_guard lock(commandMutex_);
                repaintWanted_ = true;
            }
            std::this_thread::sleep_for(kPause);
        }
    }
}

// The caller holds decoderMutex_. The queue is swapped out whole, so posting threads wait only for
// the swap and not for the closures to run.
void Engine::runCommandsLocked()
{
    std::deque<Request> batch;
    {
        std::lock_guard lock(commandMutex_);
        batch.swap(requests_);
    }
    for (Request &request : batch) {
        // After quit the rest of the batch is dropped without running.
        if (!running())
            return;
        request.apply(*decoder_);
    }
    if (decoder_->repaintPending()) { // new geometry: the worker repaints
        {
            std::lock_guard lock(commandMutex_);
            repaintWanted_ = true;
        }
        commandReady_.notify_one();
    }
}

int64_t Engine::createBackgroundThread(void *rawLineBuffer)
{
    if (!rawLineBuffer)
        return refuse("CreateFaxBackgroundThread: no raw line buffer given");
    auto *raw = static_cast<uint8_t *>(rawLineBuffer);
    // Queued like any command, so the buffer reaches the decoder in order with the other requests.
    int64_t status = post(RequestKind::Command, [raw](FaxDecoder &decoder) { decoder.setRawBuffer(raw); });
    if (status == 0) {
        // Runs only when the command was queued; a refusal leaves the latches untouched.
        latches_.forgetCaller();
        logLine("Decoding thread ready");
    }
    return status;
}

int64_t Engine::setBitmap(void *firstRow, int64_t rowBytes, int64_t pixelBytes, int64_t rows)
{
    if (!BitmapTarget::isUsable(firstRow, rowBytes, pixelBytes, rows))
        return refuse("SetFaxBitmap: unusable bitmap (row bytes " + std::to_string(rowBytes) + ", pixel bytes " +
                      std::to_string(pixelBytes) + ", rows " + std::to_string(rows) + ")");
    // The checked target is captured by value in the closure.
    BitmapTarget bitmap{static_cast<uint8_t *>(firstRow), rowBytes, pixelBytes, rows};
    return post(RequestKind::Command, [bitmap](FaxDecoder &decoder) { decoder.setBitmap(bitmap); });
}

int64_t Engine::startFax()
{
    return post(RequestKind::Command, [](FaxDecoder &decoder) { decoder.startCommand(); });
}

int64_t Engine::stopFax()
{
    return post(RequestKind::Command, [](FaxDecoder &decoder) { decoder.stopCommand(); });
}

int64_t Engine::clearScreen()
{
    return post(RequestKind::Command, [](FaxDecoder &decoder) { decoder.clearCommand(); });
}

int64_t Engine::setSettings(const FaxSettingsTuple &settings)
{
    // All three checks come before queueing, so a rejected tuple changes nothing. The geometry and
    // modes then travel together in one Settings closure.
    if (!PaintGeometry::isUsableSlant(settings.slant))
        return refuse("SetFaxSettings: slant " + std::to_string(settings.slant) + " ignored");
    if (settings.faxType < 0 || settings.faxType > 2)
        return refuse("SetFaxSettings: fax type " + std::to_string(settings.faxType) + " ignored");
    if (settings.offset < -PaintGeometry::kMaxOffset || settings.offset > PaintGeometry::kMaxOffset)
        return refuse("SetFaxSettings: offset " + std::to_string(settings.offset) + " ignored");
    PaintGeometry geometry;
    geometry.slant = settings.slant;
    geometry.offset = settings.offset;
    geometry.type = static_cast<FaxType>(settings.faxType);
    geometry.invert = settings.invert != 0;
    bool autoMode = settings.autoMode != 0;
    bool freeRun = settings.freeRun != 0;
    return post(RequestKind::Settings, [geometry, autoMode, freeRun](FaxDecoder &decoder) {
        decoder.setGeometry(geometry);
        decoder.setModes(autoMode, freeRun);
    });
}

int64_t Engine::setLpm(int64_t lpm)
{
    // A decimation of 0 marks an unsupported line rate.
    if (RawSampler::decimationForLpm(lpm) == 0)
        return refuse("SetLPM: " + std::to_string(lpm) + " lines a minute not supported");
    return post(RequestKind::Lpm, [lpm](FaxDecoder &decoder) { decoder.setLpm(lpm); });
}

int64_t Engine::setFilter(int64_t length, double decay)
{
    SmoothingShape shape;
    // The range is checked before narrowing to int, so a huge int64 cannot wrap into range.
    if (length < SmoothingShape::kMinLength || length > SmoothingShape::kMaxLength)
        return refuse("SetFaxFilterValues: length " + std::to_string(length) + " ignored");
    shape.length = static_cast<int>(length);
    shape.decay = decay;
    if (!shape.isValid())
        return refuse("SetFaxFilterValues: decay " + std::to_string(decay) + " ignored");
    return post(RequestKind::Filter, [shape](FaxDecoder &decoder) { decoder.setSmoothing(shape); });
}

int64_t Engine::lineCount() const
{
    return running() ? decoder_->lineCount() : 0;
}

int64_t Engine::message(char *text, size_t size) const
{
    if (!text || size == 0)
        return -1;
    // Returns 0 even when the text had to be cut short to fit.
    copyText(running() ? faxStatusText(decoder_->status(), decoder_->autoMode(), decoder_->startShown())
                       : std::string("Engine shut down"),
             text, size);
    return 0;
}

int64_t Engine::takeStartTime(char *begunBy, size_t size)
{
    const FaxTimeLatches::Start start = running() ? latches_.takeStart() : FaxTimeLatches::Start{};
    // The name is copied only when the caller gave room for it.
    if (begunBy && size > 0)
        copyText(start.begunBy, begunBy, size);
    return start.unixSeconds;
}

int64_t Engine::takeFinishedTime()
{
    // The cheap poll comes first, so the decoder lock is taken only when a finished picture is
    // waiting.
    if (!running() || latches_.pollFindsNoFinished())
        return 0;
    // Settings sent before this call are in the picture reported; its
    // repaint completes here, and nothing paints it again.
    std::lock_guard lock(decoderMutex_);
    runCommandsLocked();
    // The seal applies only if the finished picture is still the assembler's current one.
    decoder_->sealFinishedPicture();
    return latches_.takeFinished();
}

int64_t Engine::spectrum(const SpectrumRequest &request, double *out)
{
    if (!running())
        return -1;
    if (!spectrum_.compute(request, out))
        return refuse("GetFaxSpectrum: request refused (" + std::to_string(request.points) + " points)");
    return 0;
}

int64_t Engine::takeInputPeak()
{
    // The exchange resets the peak, so each call reports the largest level seen since the previous
    // call.
    return running() ? inputPeak_.exchange(0, std::memory_order_acq_rel) : 0;
}

void Engine::meterInput(const int16_t *samples, size_t count, double sampleRate)
{
    // The extremes in 16 bits (a loop that vectorises), then the larger magnitude.
    int16_t highest = 0, lowest = 0;
    for (size_t i = 0; i < count; ++i) {
        highest = std::max(highest, samples[i]);
        lowest = std::min(lowest, samples[i]);
    }
    // The negation is done in 64 bits because -(-32768) overflows int16; the result is then
    // clamped, so -32768 reads as 32767.
    int64_t peak = std::min(std::max<int64_t>(highest, -static_cast<int64_t>(lowest)), int64_t{32767});
    int64_t seen = inputPeak_.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads seen; the loop ends once the stored peak is at
    // least peak.
    while (peak > seen && !inputPeak_.compare_exchange_weak(seen, peak, std::memory_order_acq_rel)) { }
    // Only the samples the decoder took are metered, so a recording's repeated blocks are not
    // counted twice.
    spectrum_.append(samples, count, sampleRate);
}

size_t Engine::pushSamples(const int16_t *samples, size_t count, double sampleRate, AudioSource source)
{
    // Unusable input is reported as fully taken, so the caller does not offer it again.
    if (!samples || count == 0 || !isValidSampleRate(sampleRate))
        return count;
    if (source == AudioSource::Live && fileDecoder_->active())
        return count;
    std::lock_guard lock(decoderMutex_);
    // Checked again under the decoder lock, which quit takes last.
    if (!running())
        return count;
    runCommandsLocked();
    decoder_->repaintSlice(kRepaintRowsPerBlock);
    // A recording may stop short while a finished fax waits to be seen; live audio never does.
    size_t taken = decoder_->process(samples, count, sampleRate, source == AudioSource::File);
    meterInput(samples, taken, sampleRate);
    return taken;
}

bool Engine::flushFile()
{
    std::lock_guard lock(decoderMutex_);
    if (!running())
        return true;
    runCommandsLocked();
    // A false result means the decoder holds the last samples back for the program; the recording
    // then stays open.
    if (!decoder_->flush(true))
        return false;
    decoder_->endRecording(true); // the end of the recording is reported next
    return true;
}

int64_t Engine::decodeFile(int64_t sampleCount, const void *samples16, int64_t mode, int64_t sampleRate)
{
    if (!samples16)
        return refuse("FaxDecodeBlock: no sample block given");
    std::lock_guard lock(fileMutex_);
    // The one-shot path: the whole recording is announced and then appended as a single block.
    if (startFileLocked("FaxDecodeBlock", sampleCount, mode, sampleRate) != 0)
        return -1;
    // The count was already validated as 1 to 2^32 by startFileLocked, so the size_t cast is
    // exact.
    if (fileDecoder_->append(static_cast<const int16_t *>(samples16), static_cast<size_t>(sampleCount)) !=
        FileDecoder::Taken::Yes) {
        fileDecoder_->stop();
        return refuse("FaxDecodeBlock: not enough memory for " + std::to_string(sampleCount) + " samples");
    }
    return 0;
}

int64_t Engine::startFileBlocks(int64_t totalSamples, int64_t mode, int64_t sampleRate)
{
    std::lock_guard lock(fileMutex_);
    return startFileLocked("StartFaxDecodeBlocks", totalSamples, mode, sampleRate);
}

int64_t Engine::startFileLocked(const char *caller, int64_t totalSamples, int64_t mode, int64_t sampleRate)
{
    const std::string name = caller;
    if (!running())
        return refuse(name + ": engine is shut down");
    if (const std::string fault = sampleCountFault(totalSamples, kMaxFileSamples); !fault.empty())
        return refuse(name + ": " + fault);
    if (!isValidSampleRate(static_cast<double>(sampleRate)))
        return refuse(name + ": sample rate " + std::to_string(sampleRate) + " Hz refused");
    // Any mode is accepted, but a nonzero one is logged.
    if (mode != 0)
        logLine(name + ": mode " + std::to_string(mode) + " treated as 0");
    // A recording still being decoded is ended, unreported, before the new one starts.
    abandonFileLocked();
    // Set before start, so the push callback decodes at this rate.
    fileRate_ = static_cast<double>(sampleRate);
    fileDecoder_->start(static_cast<size_t>(totalSamples));
    logLine("Decoding " + std::to_string(totalSamples) + " recorded samples at " + std::to_string(sampleRate) + " Hz");
    return 0;
}

int64_t Engine::decodeFileBlock(int64_t sampleCount, const void *samples16)
{
    if (!running())
        return refuse("FaxDecodeNextBlock: engine is shut down");
    if (!samples16)
        return refuse("FaxDecodeNextBlock: no sample block given");
    if (const std::string fault = sampleCountFault(sampleCount, kMaxFileSamples); !fault.empty())
        return refuse("FaxDecodeNextBlock: " + fault);
    std::lock_guard lock(fileMutex_);
    // Returns 0 when the block is taken, 1 when the recording is already complete, and -1 when no
    // open recording takes it.
    switch (fileDecoder_->append(static_cast<const int16_t *>(samples16), static_cast<size_t>(sampleCount))) {
    case FileDecoder::Taken::Yes:
        return 0;
    case FileDecoder::Taken::Full:
        return 1;
    case FileDecoder::Taken::Refused:
        break;
    }
    return refuse("FaxDecodeNextBlock: no recording takes " + std::to_string(sampleCount) + " more samples");
}

double Engine::fileProgress() const
{
    return running() ? fileDecoder_->progressTenths() : 0.0;
}

int64_t Engine::stopFile()
{
    std::lock_guard lock(fileMutex_);
    if (fileDecoder_->active())
        logLine("Decoding of recorded samples stopped");
    abandonFileLocked();
    return 0;
}

void Engine::abandonFileLocked()
{
    // A no-op when no recording is open, so stopFile and starting a new recording are harmless on
    // an idle engine.
    if (!fileDecoder_->active())
        return;
    // The file decoder stops before the decoder lock is taken, keeping the
    // fileMutex_-then-decoderMutex_ order.
    fileDecoder_->stop();
    std::lock_guard decoderLock(decoderMutex_);
    if (running()) {
        runCommandsLocked();
        decoder_->endRecording(false);
    }
}

void Engine::setSatelliteDecoder(std::unique_ptr<SatelliteLineDecoder> decoder)
{
    std::lock_guard lock(decoderMutex_);
    // After quit the given decoder is not installed and is destroyed when this call returns.
    if (running())
        decoder_->setSatelliteDecoder(std::move(decoder));
}

void Engine::addShutdownStep(std::function<void()> step)
{
    std::lock_guard lock(shutdownMutex_);
    // Steps added after quit has swapped the list out are never run.
    shutdownSteps_.push_back(std::move(step));
}

int64_t Engine::quit()
{
    bool expected = false;
    // Only the first caller shuts down; a concurrent second call returns 0 at once, possibly
    // before the first call finishes.
    if (!quit_.compare_exchange_strong(expected, true))
        return 0;
    logLine("Engine shutting down");
    {
        std::lock_guard lock(fileMutex_);
        // File audio stops first, so no recording pushes samples while the sources shut down.
        fileDecoder_->stop();
    }
    std::vector<std::function<void()>> steps;
    {
        std::lock_guard lock(shutdownMutex_);
        steps.swap(shutdownSteps_);
    }
    // Run outside shutdownMutex_, so a step may call addShutdownStep without deadlocking.
    for (auto &step : steps)
        step();
    std::thread worker;
    {
        std::lock_guard lock(commandMutex_);
        // Moved out under commandMutex_, where ensureWorker starts threads.
        worker = std::move(worker_);
    }
    // The worker's wait predicate now sees !running() and returns.
    commandReady_.notify_all();
    if (worker.joinable())
        worker.join();
    std::lock_guard lock(decoderMutex_);
    // Under the decoder lock, the decoder drops the raw buffer and bitmap pointers the caller
    // handed over.
    decoder_->setRawBuffer(nullptr);
    decoder_->setBitmap({});
    return 0;
}

} // namespace dvd
