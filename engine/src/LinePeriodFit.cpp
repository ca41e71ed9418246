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

using Place = LinePeriodFit::Place;

double median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The places that count, each as near the others' median as it lies (a
// pulse round the line's end shows at either end of the line).
std::vector<Place> aroundTheLine(const std::vector<Place> &given, double lineSamples)
{
    std::vector<Place> places;
    std::vector<double> values;
    for (const Place &p : given)
        if (p.weight > 0.0) {
            places.push_back(p);
            values.push_back(p.place);
        }
    if (places.empty())
        return places;
    const double middle = median(values);
    for (Place &p : places)
        p.place -= lineSamples * std::round((p.place - middle) / lineSamples);
    return places;
}

// The places near the median slope between every two lines and the median
// intercept; none where they lie too far about it.
std::vector<Place> nearTheRobustFit(const std::vector<Place> &places)
{
    std::vector<double> slopes;
    for (size_t i = 0; i < places.size(); ++i)
        for (size_t j = i + 1; j < places.size(); ++j)
            if (places[j].line != places[i].line)
                slopes.push_back((places[j].place - places[i].place) / (places[j].line - places[i].line));
    if (slopes.empty())
        return {};
    const double roughSlope = median(slopes);
    std::vector<double> values;
    for (const Place &p : places)
        values.push_back(p.place - roughSlope * p.line);
    const double roughIntercept = median(values);
    std::vector<double> distances;
    for (const Place &p : places)
        distances.push_back(std::fabs(p.place - roughIntercept - roughSlope * p.line));
    const double roughSpread = 1.4826 * median(distances);
    if (roughSpread > LinePeriodFit::kMostSpread)
        return {};
    const double reach = std::max(kLeastReach, kInlierSpreads * roughSpread);
    std::vector<Place> near;
    for (size_t i = 0; i < places.size(); ++i)
        if (distances[i] <= reach)
            near.push_back(places[i]);
    return near;
}

struct Line {
    double slope;
    double uncertainty;
    double spread; // the residuals' standard deviation
};

// Weighted least squares over the places, the slope's standard error from
// the residuals. Two paths fading apart move the pulse slowly, line by line
// alike: residuals that follow each other so count as fewer lines (as a
// first-order autoregression's do).
std::optional<Line> leastSquares(const std::vector<Place> &places)
{
    double w = 0.0, wx = 0.0, wy = 0.0;
    for (const Place &p : places) {
        w += p.weight;
        wx += p.weight * p.line;
        wy += p.weight * p.place;
    }
    const double meanX = wx / w, meanY = wy / w;
    double sxx = 0.0, sxy = 0.0;
    for (const Place &p : places) {
        const double dx = p.line - meanX;
        sxx += p.weight * dx * dx;
        sxy += p.weight * dx * (p.place - meanY);
    }
    if (sxx <= 0.0)
        return std::nullopt;
    const double slope = sxy / sxx;
    double squares = 0.0, lagged = 0.0, plain = 0.0;
    double before = NAN;
    for (const Place &p : places) {
        const double r = p.place - meanY - slope * (p.line - meanX);
        squares += p.weight * r * r;
        plain += r * r;
        lagged += std::isnan(before) ? 0.0 : r * before;
        before = r;
    }
    // The residuals' variance over held - 2 degrees of freedom.
    const auto held = static_cast<double>(places.size());
    const double variance = squares / w * held / (held - 2);
    const double following = plain > 0.0 ? std::clamp(lagged / plain, 0.0, kMostFollowing) : 0.0;
    return Line{slope, std::sqrt(variance / sxx * (1.0 + following) / (1.0 - following)), std::sqrt(variance)};
}

} // namespace

std::optional<LinePeriodFit::Correction> LinePeriodFit::fit(const std::vector<Place> &given, double lineSamples)
{
    double weights = 0.0, weightedLines = 0.0;
    for (const Place &p : given)
        if (p.weight > 0.0) {
            weights += p.weight;
            weightedLines += p.weight * p.line;
        }
    const std::vector<Place> places = aroundTheLine(given, lineSamples);
    if (static_cast<int>(places.size()) < kLeastLines)
        return std::nullopt;
    const std::vector<Place> near = nearTheRobustFit(places);
    const auto held = static_cast<int>(near.size());
    if (held < kLeastLines || held < kLeastInlierShare * static_cast<double>(places.size()))
        return std::nullopt;
    const std::optional<Line> line = leastSquares(near);
    if (!line)
        return std::nullopt;
    const double share = std::fabs(line->slope) / lineSamples;
    if (line->spread > kMostSpread || std::fabs(line->slope) < kLeastToUncertainty * line->uncertainty ||
        share < kLeastShare || share > kGreatestShare)
        return std::nullopt;
    return Correction{line->slope, line->uncertainty, weightedLines / weights, held};
}

} // namespace dvd
