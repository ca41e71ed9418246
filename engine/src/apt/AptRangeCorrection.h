// Range correction for APT: the satellite's range changes the travel time of
// the signal, which stretches or shrinks the received line period. From the
// range reports (stamped with the decoder's own sample clock) this gives the
// change of travel time between two points of the received signal, following
// the straight line through the two latest reports.
#pragma once

namespace apt {

class AptRangeCorrection {
public:
    // Ranges the correction accepts: finite, above 0, at most 10,000 km.
    static bool isValidRangeKm(double km);

    explicit AptRangeCorrection(double envelopeRate) : envelopeRate_(envelopeRate) { }

    // A report taken at `envelopePosition` (envelope samples since reception started).
    void report(double km, double envelopePosition);
    void reset();

    // Change of travel time from `from` to `to`, in envelope samples.
    double delayChange(double from, double to) const;

private:
    struct Report {
        double km = 0.0;
        double position = 0.0;
    };

    double envelopeRate_;
    Report previous_, latest_;
    int reports_ = 0;
};

} // namespace apt
