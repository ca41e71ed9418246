// Prints what the receive window's recurring work costs: each paint of the
// live picture at each rotation, zoom and IOC, the refresh's band, one
// phasing pass over lines 9 to 46, one spectrum paint and one status title.
#include "receive/FaxImageView.h"
#include "receive/FrequencyPlot.h"
#include "reception/Phasing.h"
#include "reception/StatusTitle.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double microsecondsPer(int runs, const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < runs; ++i)
        work();
    return double(clock.nsecsElapsed()) / 1000.0 / runs;
}

// Mean and slowest of `runs` runs, in microseconds.
struct Timing {
    double mean = 0.0;
    double slowest = 0.0;
};

Timing timingOf(int runs, const std::function<void()> &work)
{
    Timing timing;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        const double us = double(clock.nsecsElapsed()) / 1000.0;
        timing.mean += us / runs;
        timing.slowest = std::max(timing.slowest, us);
    }
    return timing;
}

// Every paint of the live picture on a canvas of the window's design size
// (and on a large one): the first after the view changed, then the mean and
// slowest of 20 more, at each zoom, rotation and IOC.
void benchPicturePaints(const QImage &bitmap)
{
    for (QSize size : {QSize(839, 475), QSize(1880, 1000)}) {
        QImage canvas(size, QImage::Format_RGB32);
        for (double zoom : {1.0, 0.25, 0.8, 4.0})
            for (int64_t ioc : {576, 288})
                for (int rotation = 0; rotation < 4; ++rotation) {
                    const rv::DisplayOptions options{zoom, ioc, rotation, 0, 0};
                    auto paint = [&] {
                        QPainter painter(&canvas);
                        rv::FaxImageView::paintLive(painter, canvas.size(), Qt::gray, bitmap, 1200, options);
                    };
                    const Timing first = timingOf(1, paint);
                    const Timing later = timingOf(20, paint);
                    std::printf("paint_live canvas=%dx%d zoom=%.2f ioc=%lld rotation=%d first_us=%.0f mean_us=%.0f "
                                "max_us=%.0f\n",
                                size.width(), size.height(), zoom, static_cast<long long>(ioc), rotation * 90,
                                first.mean, later.mean, later.slowest);
                }
    }
}

// The refresh's band of new lines, as the one-second refresh asks for it.
void benchBandPaint(const QImage &bitmap)
{
    QImage canvas(839, 475, QImage::Format_RGB32);
    const rv::DisplayOptions options{1.0, 576, 0, 0, 0};
    int64_t owed = 0;
    int64_t refreshed = 300;
    const QRect band = rv::FaxImageView::refresh(canvas.size(), bitmap.size(), 400, options, owed, refreshed).band;
    const Timing timing = timingOf(20, [&] {
        QPainter painter(&canvas);
        painter.setClipRect(band);
        rv::FaxImageView::paintLive(painter, canvas.size(), Qt::gray, bitmap, 400, options);
    });
    std::printf("paint_band rows=%d mean_us=%.0f max_us=%.0f\n", band.height(), timing.mean, timing.slowest);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    QImage bitmap(1810, 4000, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    benchPicturePaints(bitmap);
    benchBandPaint(bitmap);

    std::vector<uint8_t> raw(10'000'000, 40);
    const double phasingUs = microsecondsPer(20, [&] {
        rv::PhasingCounters counters;
        rv::Phasing::reset(counters);
        for (int call = 0; call < 9; ++call)
            rv::Phasing::check(counters, 46, raw.data(), int64_t(raw.size()), 1.0, [](int64_t) {});
    });
    std::printf("phasing_lines_9_to_46 us=%.0f\n", phasingUs);

    std::vector<double> spectrum(4096, -40.0), average(4096, -50.0);
    QImage spectrumCanvas(246, 89, QImage::Format_RGB32);
    const rv::SpectrumColors colors{Qt::red, Qt::gray, Qt::black, Qt::blue};
    const double spectrumUs = microsecondsPer(200, [&] {
        QPainter painter(&spectrumCanvas);
        rv::FrequencyPlot::paint(painter, spectrumCanvas.size(), spectrum.data(), average.data(), colors, 0);
    });
    std::printf("spectrum_paint us=%.1f\n", spectrumUs);

    rv::TitleInputs in;
    in.lineCount = 1234;
    const double titleUs = microsecondsPer(1000, [&] { rv::StatusTitle::compose(in); });
    std::printf("status_title us=%.2f\n", titleUs);
    return 0;
}
