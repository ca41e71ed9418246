#include "LinePeriodFit.h"

#include <algorithm>
#include <cmath>

namespace dvd {

namespace {

// A line lies near the robust fit within this many robust standard
// deviations, and never closer than kLeastReach raw samples (a clean
// signal's places lie a small fraction of a sample apart).
constexpr double kInlierSpreads = 3.0;
constexpr double kLeastReach = 0.5;
// Most of the lines must lie near the fit.
constexpr double kLeastInlierShare = 0.7;
// The most that one line's residual is taken to follow the line before's.
constexpr double kMostFollowing = 0.9;

double median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

std::optional<LinePeriodFit::Correction> LinePeriodFit::fit(const std::vector<Place> &given, double lineSamples)
{
    std::vector<Place> places;
    double weights = 0.0, weightedLines = 0.0;
    for (const Place &p : given)
        if (p.weight > 0.0) {
            places.push_back(p);
            weights += p.weight;
            weightedLines += p.weight * p.line;
        }
    if (static_cast<int>(places.size()) < kLeastLines)
        return std::nullopt;
    // Around the line: each place as near the others' median as it lies.
    std::vector<double> values;
    for (const Place &p : places)
        values.push_back(p.place);
    const double middle = median(values);
    for (Place &p : places)
        p.place -= lineSamples * std::round((p.place - middle) / lineSamples);
    // The median slope between every two lines, and the median intercept.
    std::vector<double> slopes;
    for (size_t i = 0; i < places.size(); ++i)
        for (size_t j = i + 1; j < places.size(); ++j)
            if (places[j].line != places[i].line)
                slopes.push_back((places[j].place - places[i].place) / (places[j].line - places[i].line));
    if (slopes.empty())
        return std::nullopt;
    const double roughSlope = median(slopes);
    values.clear();
    for (const Place &p : places)
        values.push_back(p.place - roughSlope * p.line);
    const double roughIntercept = median(values);
    std::vector<double> distances;
    for (const Place &p : places)
        distances.push_back(std::fabs(p.place - roughIntercept - roughSlope * p.line));
    const double roughSpread = 1.4826 * median(distances);
    if (roughSpread > kMostSpread)
        return std::nullopt;
    const double reach = std::max(kLeastReach, kInlierSpreads * roughSpread);
    // Least squares, weighted, over the lines near that.
    double w = 0.0, wx = 0.0, wy = 0.0;
    int held = 0;
    for (size_t i = 0; i < places.size(); ++i)
        if (distances[i] <= reach) {
            w += places[i].weight;
            wx += places[i].weight * places[i].line;
            wy += places[i].weight * places[i].place;
            ++held;
        }
    if (held < kLeastLines || held < kLeastInlierShare * static_cast<double>(places.size()))
        return std::nullopt;
    const double meanX = wx / w, meanY = wy / w;
    double sxx = 0.0, sxy = 0.0;
    for (size_t i = 0; i < places.size(); ++i)
        if (distances[i] <= reach) {
            const double dx = places[i].line - meanX;
            sxx += places[i].weight * dx * dx;
            sxy += places[i].weight * dx * (places[i].place - meanY);
        }
    if (sxx <= 0.0)
        return std::nullopt;
    const double slope = sxy / sxx;
    double squares = 0.0, lagged = 0.0, plain = 0.0;
    double before = NAN;
    for (size_t i = 0; i < places.size(); ++i)
        if (distances[i] <= reach) {
            const double r = places[i].place - meanY - slope * (places[i].line - meanX);
            squares += places[i].weight * r * r;
            plain += r * r;
            lagged += std::isnan(before) ? 0.0 : r * before;
            before = r;
        }
    // The residuals' variance (over held - 2 degrees of freedom) and the
    // slope's standard error from it. Two paths fading apart move the pulse
    // slowly, line by line alike: residuals that follow each other so count
    // as fewer lines (as a first-order autoregression's do).
    const double variance = squares / w * held / (held - 2);
    const double following = plain > 0.0 ? std::clamp(lagged / plain, 0.0, kMostFollowing) : 0.0;
    const double uncertainty = std::sqrt(variance / sxx * (1.0 + following) / (1.0 - following));
    const double share = std::fabs(slope) / lineSamples;
    if (std::sqrt(variance) > kMostSpread || std::fabs(slope) < kLeastToUncertainty * uncertainty ||
        share < kLeastShare || share > kGreatestShare)
        return std::nullopt;
    return Correction{slope, uncertainty, weightedLines / weights, held};
}

} // namespace dvd
