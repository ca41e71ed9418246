// Prints what the receive window's recurring work costs: one paint of the
// live picture at each rotation and zoom, one phasing pass over lines 9 to 46,
// one spectrum paint and one status title.
#include "receive/FaxImageView.h"
#include "receive/FrequencyPlot.h"
#include "reception/Phasing.h"
#include "reception/StatusTitle.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    QImage bitmap(1810, 4000, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QImage canvas(839, 475, QImage::Format_RGB32);
    for (double zoom : {1.0, 0.25, 4.0})
        for (int rotation = 0; rotation < 4; ++rotation) {
            const rv::DisplayOptions options{zoom, 576, rotation, 0, 0};
            const double us = microsecondsPer(20, [&] {
                QPainter painter(&canvas);
                rv::FaxImageView::paintLive(painter, canvas.size(), Qt::gray, bitmap, 1200, options);
            });
            std::printf("paint_live zoom=%.2f rotation=%d us=%.0f\n", zoom, rotation * 90, us);
        }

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
