// Prints how long the image editor takes to answer an editing key: a received
// picture of 1810 x 4000 and one of 5000 x 5000 pixels are opened in an
// editor whose canvas keeps its design size (666 x 444) or fills a large
// screen (1900 x 1000), at zoom 1 and 0.25; for each, the keys that shift,
// slant and crop are pressed in turn and the canvas painted at once, and the
// mean and longest time from the key to the painted canvas are printed, with
// the time to build the whole edited picture (what Copy and Save use) and the
// memory the process took beyond what it held before.
#include "AnsweringDialogs.h"
#include "BenchProbes.h"
#include "base/Canvas.h"
#include "base/settings/ReceiveSettings.h"
#include "imaging/ImageEditorWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// A picture of fax-like content: grey bands and text-like speckles.
QImage faxPicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int grey = ((x / 40 + y / 40) % 2) * 200 + ((x * 7 + y * 13) % 17 == 0 ? 55 : 0);
            row[x] = qRgb(grey, grey, grey);
        }
    }
    return picture;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    AnsweringDialogs dialogs;
    QTemporaryDir folder;
    const Qt::Key keys[] = {Qt::Key_Right, Qt::Key_Up,   Qt::Key_Comma,  Qt::Key_BracketRight,
                            Qt::Key_Left,  Qt::Key_Down, Qt::Key_Period, Qt::Key_BracketLeft};
    for (const QSize size : {QSize(1810, 4000), QSize(5000, 5000)}) {
        const QString path = folder.filePath(QStringLiteral("fax-%1.png").arg(size.width()));
        if (!faxPicture(size).save(path, "png")) {
            std::printf("image_edit_bench: could not write %s\n", qPrintable(path));
            return 1;
        }
        for (const QSize window : {QSize(686, 510), QSize(1920, 1066)}) {
            for (const double zoom : {1.0, 0.25}) {
                rv::ReceiveSettings receive;
                receive.zoomFactor = zoom;
                bench::resetPeak();
                const long before = bench::statusKb("VmRSS:");
                auto *editor = new rv::ImageEditorWindow(receive);
                if (!editor->init(path))
                    return 1;
                editor->resize(window);
                auto *canvas = editor->findChild<rv::Canvas *>(QStringLiteral("imageCanvas"));
                bench::runEventsUntil([&] { return canvas->isVisible() && canvas->width() > window.width() - 40; },
                                      10000);
                canvas->grab();
                double meanMs = 0, longestMs = 0;
                constexpr int kRounds = 3;
                for (int round = 0; round < kRounds; ++round) {
                    for (const Qt::Key key : keys) {
                        const double ms = bench::millisecondsOf([&] {
                            QKeyEvent press(QEvent::KeyPress, key, Qt::ShiftModifier);
                            QApplication::sendEvent(canvas, &press);
                            canvas->grab(); // paints the canvas as the screen would show it
                        });
                        meanMs += ms / (kRounds * std::size(keys));
                        longestMs = std::max(longestMs, ms);
                    }
                }
                const double wholeMs = bench::millisecondsOf([&] { editor->displayPicture(); });
                std::printf("image_edit_key picture=%dx%d canvas=%dx%d zoom=%.2f key_mean_ms=%.1f key_longest_ms=%.1f "
                            "whole_picture_ms=%.1f extra_memory_mib=%.0f\n",
                            size.width(), size.height(), canvas->width(), canvas->height(), zoom, meanMs, longestMs,
                            wholeMs, bench::extraMiBSince(before));
                std::fflush(stdout);
                delete editor;
            }
        }
    }
    return 0;
}
