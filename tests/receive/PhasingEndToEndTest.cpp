// A synthesised fax goes through the real decoding engine while the receive
// window polls it; the window's phasing must put the end of the phasing pulse
// at the start of the bitmap's lines.
#include "Controls.h"
#include "FaxSynth.h"
#include "QuietDialogs.h"

#include "TestServices.h"
#include "receive/ReceiveWindow.h"
#include "reception/ReceiveBuffers.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

constexpr int kColumns = 1810;

int grey(const QImage &bitmap, int x, int y)
{
    return qRed(bitmap.pixel(x, y));
}

// Columns from the end of the white phasing pulse in a bitmap row to the
// row's start, counted round the line: 0 when the line starts right after the
// pulse, positive when it starts later, negative when earlier.
int pulseEndDistance(const QImage &bitmap, int row)
{
    int best = 0, bestSum = -1;
    for (int start = 0; start < kColumns; ++start) {
        int sum = 0;
        for (int i = 0; i < 90; ++i)
            sum += grey(bitmap, (start + i) % kColumns, row);
        if (sum > bestSum) {
            bestSum = sum;
            best = start;
        }
    }
    int end = best + 90;
    while (grey(bitmap, end % kColumns, row) > 128 && end < best + 200)
        ++end;
    int distance = (kColumns - end % kColumns) % kColumns;
    return distance > kColumns / 2 ? distance - kColumns : distance;
}

} // namespace

TEST(PhasingEndToEnd, SynthesisedFaxIsPhasedToTheEndOfItsPulse)
{
    QuietDialogs dialogs;
    TestServices services;
    services.engine.useLibrary(QStringLiteral(REAL_ENGINE_PATH));
    rv::Settings &app = services.settings;
    app.receive.faxType = 0;
    app.receive.autoMode = true;
    app.receive.slantFactor = 1.0;
    app.receive.linesPerMinute = 120;
    app.receive.indexOfCooperation = 576;
    app.saving.saveDirectory = QStringLiteral("/tmp");
    auto window = std::make_unique<rv::ReceiveWindow>(rv::WindowCreation{}, services.receiveWindow());
    window->openStep();
    ASSERT_TRUE(control<QCheckBox>(*window, "autoModeBox")->isChecked());

    // Start signals of different lengths put the pulse at different places
    // of the engine's first lines; a transmission with 20 phasing lines (a
    // common transmitter's default) has picture lines where phasing looks.
    const std::pair<int, double> transmissions[] = {{60, 5.0}, {60, 5.137}, {20, 5.0}, {20, 5.137}};
    for (const auto &[phasingLines, startSeconds] : transmissions) {
        faxsynth::FaxParams params;
        params.phasingLines = phasingLines;
        params.snrDb = 30.0;
        params.startSeconds = startSeconds;
        const faxsynth::Picture picture = faxsynth::testChart(kColumns, 60);
        const std::vector<int16_t> audio = faxsynth::synthesizeFax(picture, params);
        services.engine.faxDecodeBlock(int64_t(audio.size()), audio.data(), 0, int64_t(params.sampleRate));

        // The engine decodes the recording far faster than the status ticks
        // come, so its phasing lines may all be there before the window has
        // examined them: the ticks run until the window has phased the fax.
        bool started = false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            runOut(*window, "statusTimer");
            started = started || window->phasingUnderWay();
            if (started && !window->phasingUnderWay() && services.engine.getFaxLineCount() > phasingLines + 20)
                break;
            QThread::msleep(5);
        }
        ASSERT_TRUE(started) << "the engine reported a start";
        ASSERT_FALSE(window->phasingUnderWay()) << "phasing finished";
        const QImage shownPicture = rv::ReceiveBuffers::process().bitmapView();
        const QString offset = control<QLabel>(*window, "offsetLabel")->text(); // the offset, negated
        // The last phasing rows, clear of the picture's first rows, once the
        // engine has repainted them with the final offset.
        const int firstRow = phasingLines - 12, lastRow = phasingLines - 4;
        const auto repainted = [&] {
            const QImage shown = shownPicture.copy();
            for (int row = firstRow; row <= lastRow; ++row)
                if (std::abs(pulseEndDistance(shown, row)) > 2)
                    return false;
            return true;
        };
        QElapsedTimer repaint;
        repaint.start();
        while (!repainted() && repaint.elapsed() < 5000)
            QThread::msleep(20);

        const QImage bitmap = shownPicture.copy();
        std::printf("%d phasing lines, start %.3f s: offset label %s, distances:", phasingLines, startSeconds,
                    qPrintable(offset));
        for (int row = firstRow - 2; row <= lastRow + 2; ++row)
            std::printf(" %d", pulseEndDistance(bitmap, row));
        std::printf("\n");
        for (int row = firstRow; row <= lastRow; ++row)
            EXPECT_LE(std::abs(pulseEndDistance(bitmap, row)), 2)
                << phasingLines << " phasing lines, row " << row << ", offset label " << offset.toStdString();
        services.engine.stopFaxDecodeBlock();
    }
}
