#pragma once

#include "base/settings/ReceiveSettings.h"

#include <QString>

#include <cstdint>

namespace rv {

class EngineClient;

// The settings tuple that the engine always receives whole, in one call:
// offset, fax type, invert, auto, free run and the slant factor as the engine
// takes it.
struct FaxSettings {
    // The engine's slant is the user's factor times this.
    static constexpr double kEngineSlantScale = 1.01519;

    int64_t offset = 0;
    int64_t faxType = 0;
    int64_t invert = 0;
    int64_t autoMode = 0;
    int64_t freeRun = 0;
    double slant = kEngineSlantScale;

    // The tuple for the window's `offset` and the stored settings; satellite
    // mode never starts or stops by tones, so it sends auto as 0.
    static FaxSettings from(int64_t offset, const ReceiveSettings &settings);

    // Puts damaged settings right before anything uses them: a slant the slant
    // rule cannot use or a zoom outside the zoom rule becomes 1.0, a fax type
    // outside the mode popup's rows becomes grey. Returns whether anything
    // changed.
    static bool repair(ReceiveSettings &settings);

    // The slant label shows the factor's reciprocal, the slant as a
    // broadcast's skew states it; the offset label shows the negated offset.
    static QString slantLabelText(double slantFactor);
    static QString offsetLabelText(int64_t offset);

    void send(EngineClient &engine) const;
};

} // namespace rv
