// The application's commands that open pictures in the image tools, chosen
// through the shared menu bar: each file chosen opens in a window of its own.
#include "AnsweringDialogs.h"
#include "app/MainMenuBar.h"
#include "imaging/ImageEditorWindow.h"
#include "imaging/SatelliteViewerWindow.h"
#include "reception/PositionTrailer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace rv;

namespace {

bool choose(const char *item)
{
    return MainMenuBar::instance().choose(QString::fromLatin1(item));
}

// The shown top-level windows of a class; deleted at the end of the test.
template <class W> QList<W *> shownWindows()
{
    QList<W *> found;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<W *>(top); window && window->isVisible())
            found << window;
    return found;
}

class AppImagingCommandsTest : public ::testing::Test {
protected:
    ~AppImagingCommandsTest() override
    {
        qDeleteAll(shownWindows<ImageEditorWindow>());
        qDeleteAll(shownWindows<SatelliteViewerWindow>());
    }

    // A grey picture of that height, saved as the receive window saves it in
    // satellite mode: two rows per position record.
    QString satellitePicture(const QString &name, int height)
    {
        const QString path = dir.filePath(name);
        QImage picture(1810, height, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        EXPECT_TRUE(picture.save(path, "png"));
        std::vector<SatellitePosition> pass;
        for (int i = 0; i < height / 2; ++i)
            pass.push_back({1500 + i, 40.0, 60.0 - 0.05 * i, 10.0, 830, uint64_t(1700000000 + i)});
        EXPECT_TRUE(appendPositionTrailer(path, 1700000000.0, pass).appended);
        return path;
    }

    QTemporaryDir dir;
    AnsweringDialogs dialogs;
};

} // namespace

TEST_F(AppImagingCommandsTest, EditReceivedImageOpensEachFileInANewEditorAt10And100)
{
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    const QString first = dir.filePath("first.png");
    const QString second = dir.filePath("second.jpg");
    ASSERT_TRUE(picture.save(first, "png") && picture.save(second, "jpeg"));
    dialogs.openAnswers = {first, QString(), second};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(choose("FileEditReceivedImage"));

    QMap<QString, ImageEditorWindow *> byTitle;
    for (ImageEditorWindow *window : shownWindows<ImageEditorWindow>()) {
        byTitle.insert(window->windowTitle(), window);
        EXPECT_EQ(window->geometry().topLeft(), ImageEditorWindow::kOpenedAt);
    }
    ASSERT_EQ(byTitle.keys(), QStringList({"first.png", "second.jpg"}));

    // "Save Edited Image..." serves the editor in front.
    for (const QString &path : {second, first}) {
        QWidget *front = byTitle.value(QFileInfo(path).fileName());
        front->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(front));
        EXPECT_TRUE(choose("FileSaveEditedImage"));
        EXPECT_EQ(dialogs.proposedNames.takeLast(), path);
    }
}

TEST_F(AppImagingCommandsTest, OpenSatelliteImageOpensANewViewerForEachFile)
{
    dialogs.openAnswers = {QString(), satellitePicture("first.png", 20), satellitePicture("second.png", 40)};
    EXPECT_TRUE(choose("FileOpenSatelliteImage")) << "cancelled: nothing opens";
    EXPECT_TRUE(shownWindows<SatelliteViewerWindow>().isEmpty());
    EXPECT_TRUE(choose("FileOpenSatelliteImage"));
    EXPECT_TRUE(choose("FileOpenSatelliteImage"));
    QList<int> heights;
    for (SatelliteViewerWindow *viewer : shownWindows<SatelliteViewerWindow>())
        heights << (viewer->image() ? viewer->image()->plain.height() : 0);
    std::sort(heights.begin(), heights.end());
    EXPECT_EQ(heights, QList<int>({20, 40})) << "each viewer shows its own file";
}
