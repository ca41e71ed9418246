#include "OtherEncoder.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace faxsynth {

namespace {

constexpr double kBlackHz = 1500.0;
constexpr double kCentreHz = 1900.0;
constexpr double kShiftHz = 800.0;
// A phasing line's black reads within this share of the shift of black.
constexpr double kBlackTolerance = 0.1;
constexpr double kPulseShare = 0.05; // of a line
// A phasing pulse's white run is this close to its length, and the next
// one this close to a line later (shares of each).
constexpr double kPulseTolerance = 0.3;
constexpr double kLineTolerance = 0.01;
constexpr size_t kLeastPulses = 5;
// Lines after the last whole pulse where the picture may begin.
constexpr int kPictureLinesAfterPulses = 4;

// The centres of the white runs about a pulse long, in seconds.
std::vector<double> pulseCentres(const IdealTimingDemodulator &demodulator, double lineSeconds)
{
    const double sample = 1.0 / demodulator.sampleRate();
    const double pulse = kPulseShare * lineSeconds;
    std::vector<double> centres;
    double previousHz = kCentreHz, rise = -1.0;
    for (double at = 0.0; at + sample < demodulator.duration(); at += sample) {
        // Each sample's mean frequency, read at its middle; an edge where
        // it crosses the centre, between two of them.
        const double hz = demodulator.meanHz(at, at + sample);
        const bool white = hz > kCentreHz, wasWhite = previousHz > kCentreHz;
        if (white != wasWhite) {
            const double edge = at - 0.5 * sample + sample * (kCentreHz - previousHz) / (hz - previousHz);
            if (white)
                rise = edge;
            else if (rise >= 0.0 && std::fabs(edge - rise - pulse) <= kPulseTolerance * pulse)
                centres.push_back(0.5 * (rise + edge));
        }
        previousHz = hz;
    }
    return centres;
}

// The longest run of centres a line apart each, with black between them
// (a phasing line's), where a picture's white areas can recur a line apart too.
std::vector<double> longestChain(const IdealTimingDemodulator &demodulator, const std::vector<double> &centres,
                                 double lineSeconds)
{
    auto blackBetween = [&](double from, double to) {
        const double margin = kPulseShare * lineSeconds;
        return demodulator.meanHz(from + margin, to - margin) < kBlackHz + kBlackTolerance * kShiftHz;
    };
    std::vector<double> longest;
    for (size_t first = 0; first < centres.size(); ++first) {
        std::vector<double> chain{centres[first]};
        for (size_t next = first + 1; next < centres.size(); ++next)
            if (std::fabs(centres[next] - chain.back() - lineSeconds) <= kLineTolerance * lineSeconds &&
                blackBetween(chain.back(), centres[next]))
                chain.push_back(centres[next]);
        if (chain.size() > longest.size())
            longest = chain;
    }
    return longest;
}

} // namespace

std::vector<OtherEncoderRecording> otherEncoderRecordings()
{
    std::vector<OtherEncoderRecording> recordings;
    for (const std::string &audio : sharedRecordings("RIVADUR_OTHER_ENCODER", "other-encoder")) {
        const std::filesystem::path path(audio);
        const std::string name = path.stem().string();
        const std::filesystem::path picture = path.parent_path() / (name.substr(0, name.find('_')) + ".png");
        std::error_code error;
        if (std::filesystem::is_regular_file(picture, error))
            recordings.push_back({audio, picture.string(), name});
    }
    return recordings;
}

Picture readGreyPng(const std::string &path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return picture;
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr) == 0)
        return picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.grey = std::move(grey);
    return picture;
}

std::optional<LineTiming> fittedTiming(const IdealTimingDemodulator &demodulator, int lpm, const Picture &source)
{
    const double nominal = 60.0 / lpm;
    const std::vector<double> chain = longestChain(demodulator, pulseCentres(demodulator, nominal), nominal);
    if (chain.size() < kLeastPulses)
        return std::nullopt;
    // The centres against their line numbers, fitted by a straight line.
    double n = 0.0, sumK = 0.0, sumC = 0.0, sumKK = 0.0, sumKC = 0.0;
    for (double centre : chain) {
        const double k = std::round((centre - chain.front()) / nominal);
        n += 1.0;
        sumK += k;
        sumC += centre;
        sumKK += k * k;
        sumKC += k * centre;
    }
    const double line = (n * sumKC - sumK * sumC) / (n * sumKK - sumK * sumK);
    const double first = (sumC - line * sumK) / n;
    const double last = std::round((chain.back() - chain.front()) / nominal);
    LineTiming best{first, line};
    double bestCorrelation = -2.0;
    for (int more = 1; more <= kPictureLinesAfterPulses; ++more) {
        const LineTiming timing{first + (last + more) * line, line};
        const double c = correlation(demodulator.picture(timing, source.width, source.height), source.grey);
        if (c > bestCorrelation) {
            bestCorrelation = c;
            best = timing;
        }
    }
    return best;
}

} // namespace faxsynth
