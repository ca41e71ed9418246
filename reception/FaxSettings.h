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
    // broadcast's skew states it.
    static QString slantLabelText(double slantFactor);
    // The offset label shows the negated offset as the place within a picture
    // line that it comes to: an offset of a line and more (phasing finds up
    // to 1929 raw samples) shifts the picture by whole rows besides, which is
    // no shift along the line. A line is a row's span of raw samples at the
    // slant sent; the sign is kept.
    QString offsetLabelText() const;

    void send(EngineClient &engine) const;
};

} // namespace rv
