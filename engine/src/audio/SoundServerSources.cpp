/*
 * Talks to the sound server through libpulse in two ways: an asynchronous source listing driven on
 * a private main loop with a deadline, and a blocking simple record stream wrapped as an
 * AudioInputStream. enumerate and serverAnswers each build a fresh SourceListing, so a server that
 * hangs costs at most kListingMilliseconds per call and leaves no shared state behind.
 * serverAnswers takes a listing that completes in time as proof that the server responds.
 * openInput opens a source by its server name, in mono floats at the source's rate.
 */
#include "SoundServerSources.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/simple.h>

#include <chrono>

namespace audio {

namespace {

constexpr const char *kClientName = "rivadur";

// Owns the simple stream and frees it on destruction; each read blocks until the requested frames
// arrive or the server reports an error.
class ServerInput : public AudioInputStream {
public:
    ServerInput(pa_simple *stream, double rate) : stream_(stream), rate_(rate) { }
    ~ServerInput() override { pa_simple_free(stream_); }

    double sampleRate() const override { return rate_; }
    int channels() const override { return 1; }

    Read read(float *interleaved, size_t frames, std::string &error) override
    {
        int code = 0;
        // One float per frame since the stream is mono, so 1024 frames ask for 4096 bytes.
        if (pa_simple_read(stream_, interleaved, frames * sizeof(float), &code) == 0)
            return Read::Ok;
        error = pa_strerror(code);
        return Read::Failed;
    }

private:
    pa_simple *stream_;
    double rate_;
};

// One listing of the server's sources on a main loop of its own, bounded in
// time: a server that does not answer gives no sources.
class SourceListing {
public:
    SourceListing() : loop_(pa_mainloop_new()), context_(pa_context_new(pa_mainloop_get_api(loop_), kClientName)) { }
    // The pending operation is released before the context, the context is disconnected before its
    // last reference goes, and the loop it was created on is freed last.
    ~SourceListing()
    {
        if (operation_)
            pa_operation_unref(operation_);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        pa_mainloop_free(loop_);
    }
    SourceListing(const SourceListing &) = delete;
    SourceListing &operator=(const SourceListing &) = delete;

    std::vector<SoundDevice> run(std::chrono::milliseconds limit)
    {
        // Never starts a server of its own: no server, no sources.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return {};
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The deadline is fixed before the loop, so each turn waits only for what is left; a turn
        // that fails or runs out returns no sources, even when some were already collected.
        while (!finished()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !turn(left))
                return {};
        }
        // A listing ended by failure or cancellation returns nothing rather than a partial list.
        return complete_ ? sources_ : std::vector<SoundDevice>{};
    }
    // The server answered the listing to its end.
    bool complete() const { return complete_; }

private:
    // Asks for the sources once connected; true once the answer is complete
    // or the connection failed.
    bool finished()
    {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
            return true;
        if (state == PA_CONTEXT_READY && !operation_)
            operation_ = pa_context_get_source_info_list(context_, &SourceListing::source, this);
        return complete_ || (operation_ && pa_operation_get_state(operation_) == PA_OPERATION_CANCELLED);
    }

    bool turn(std::chrono::microseconds timeout)
    {
        // pa_mainloop_prepare takes its timeout in microseconds, so the 2000 ms limit passes as at
        // most 2,000,000.
        return pa_mainloop_prepare(loop_, int(timeout.count())) >= 0 && pa_mainloop_poll(loop_) >= 0 &&
            pa_mainloop_dispatch(loop_) >= 0;
    }

    static void source(pa_context *, const pa_source_info *info, int last, void *self)
    {
        auto *listing = static_cast<SourceListing *>(self);
        // libpulse calls back once per source and once more with last set; only that final call
        // marks the listing complete.
        if (last) {
            listing->complete_ = true;
            return;
        }
        if (!info || !info->name)
            return;
        SoundDevice device;
        // The description, when not empty, is the name shown; the server's name is kept apart in
        // sourceName for opening.
        device.name = info->description && *info->description ? info->description : info->name;
        device.sourceName = info->name;
        // A zero channel count is reported as one.
        device.inputChannels = info->sample_spec.channels > 0 ? int(info->sample_spec.channels) : 1;
        device.defaultSampleRate = info->sample_spec.rate;
        listing->sources_.push_back(std::move(device));
    }

    pa_mainloop *loop_;
    pa_context *context_;
    pa_operation *operation_ = nullptr;
    bool complete_ = false;
    std::vector<SoundDevice> sources_;
};

} // namespace

std::vector<SoundDevice> SoundServerSources::enumerate()
{
    return SourceListing().run(std::chrono::milliseconds(kListingMilliseconds));
}

bool SoundServerSources::serverAnswers(const SoundDevice &)
{
    SourceListing listing;
    listing.run(std::chrono::milliseconds(kListingMilliseconds));
    // The sources found are thrown away and the device is not consulted; only whether the server
    // ended the listing in time matters.
    return listing.complete();
}

// Mono floats at the source's own rate (the server mixes the channels down);
// blocks of about 1024 samples, so that a stop waits for little.
std::unique_ptr<AudioInputStream> SoundServerSources::openInput(const SoundDevice &device, std::string &error)
{
    if (device.sourceName.empty()) {
        error = "no source of the sound server";
        return nullptr;
    }
    // A source with no known rate is opened at 48000 Hz, and the stream reports that same rate.
    const double rate = device.defaultSampleRate > 0.0 ? device.defaultSampleRate : 48000.0;
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, uint32_t(rate), 1};
    pa_buffer_attr buffering{};
    // -1 asks the server for its default in each of these fields; only fragsize is set, to 1024
    // floats, which bounds how long a read waits.
    buffering.maxlength = uint32_t(-1);
    buffering.tlength = uint32_t(-1);
    buffering.prebuf = uint32_t(-1);
    buffering.minreq = uint32_t(-1);
    buffering.fragsize = 1024 * sizeof(float);
    int code = 0;
    pa_simple *stream = pa_simple_new(nullptr, kClientName, PA_STREAM_RECORD, device.sourceName.c_str(), "radiofax",
                                      &spec, nullptr, &buffering, &code);
    if (!stream) {
        error = pa_strerror(code);
        return nullptr;
    }
    return std::make_unique<ServerInput>(stream, rate);
}

} // namespace audio
