#pragma once

#include "receivers/SatellitePosition.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace rv {

// What one status tick knows when it writes the window title.
struct TitleInputs {
    QString statusText;
    int64_t lineCount = 0;
    bool faxHasStarted = false;
    bool satelliteMode = false;
    SatellitePosition satellite;
    // In satellite mode with Auto ticked, reception waiting for the satellite
    // to rise: the elevation at which it starts.
    std::optional<double> satelliteWaitsFor;
    bool streaming = false;
    bool streamOpened = true;      // the receiver control chosen opens the audio stream
    int64_t lostPackets = 0;       // read only while streaming
    QString soundInputTrouble;     // the sound input is lost or does not answer; empty when it records
    bool readingAudioFile = false; // a recorded file is read before its handover
    bool decodingAudioFile = false;
    double decodingProgress = 0.0; // per cent; read only while decoding
    int64_t savedImageCount = 0;
    int64_t savedImageIndex = 0;
};

// What the tick writes back after its title step.
struct TitleOutcome {
    QString title;
    QString statusText;            // "Receiving" in place of an empty text
    bool checkPhasing = false;     // a start is being phased (never in satellite mode)
    bool decodingFinished = false; // the file decoder reported 0 per cent
};

// The window title is the program's status line: it shows the engine's
// status text and line count (waiting for a start, receiving, stopped), or
// the line count while a fax's phasing lines arrive, lost stream packets (or
// that no stream can come), a sound input in trouble, the satellite position, file reading and decoding
// progress, or which saved image is being viewed.
class StatusTitle {
public:
    static QString windowTitle() { return QStringLiteral("Korvane ZO Rivadur Evu"); }

    static TitleOutcome compose(const TitleInputs &in);

    // The engine's status without a start by tones; in satellite mode with
    // Auto ticked the start comes from the elevation instead.
    static QString idleText() { return QStringLiteral("Idle, press Start or tick Auto"); }
    static QString satelliteWaitingText(double startElevation);

    // The last line that can be a phasing line: beyond it the fax's picture
    // arrives, whether or not phasing has looked at every line yet.
    static constexpr int64_t kLastPhasingLine = 45;

    static QString lostText(bool streaming, bool streamOpened, int64_t lostPackets);
    // The Streaming input while no receiver control opens the audio stream.
    static QString streamNotOpenedText();
    static QString satelliteText(bool satelliteMode, const SatellitePosition &position);
    // A number with its sign always written, at least `integerDigits`
    // integer digits and exactly two decimals ("+05.50", "-012.25").
    static QString signedFixed(double value, int integerDigits);
};

} // namespace rv
