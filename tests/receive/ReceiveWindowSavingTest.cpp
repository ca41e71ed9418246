// The receive window's save step, saved-image commands and image copy, with
// a logbook in a temporary data folder.
#include "Controls.h"
#include "QuietDialogs.h"
#include "RecordingEngine.h"
#include "TestServices.h"
#include "WindowCommands.h"
#include "base/Dialogs.h"
#include "base/MenuCommands.h"
#include "logbook/LogbookRecord.h"
#include "receive/ReceiveWindow.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records each folder request as "title | start folder" and answers it with `answer`, and keeps
// each message shown.
class FolderDialogs final : public rv::DialogLayer {
public:
    QString answer;
    QStringList asked;
    QStringList messages;
    void message(QWidget *, const QString &text) override { messages << text; }
    int ask(QWidget *, const rv::DialogQuestion &) override { return -1; }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString selectFolder(QWidget *, const QString &title, const QString &start) override
    {
        asked << title + " | " + start;
        return answer;
    }
    QColor pickColor(QWidget *, const QString &, const QColor &) override { return {}; }
};

// Keeps the rectangle of every paint of a widget.
class PaintRecorder : public QObject {
public:
    // The list is held by reference, so it must outlive the recorder. The filter returns false, so
    // every paint still reaches the widget.
    PaintRecorder(QWidget *widget, QList<QRect> &painted) : m_painted(painted) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted.append(static_cast<QPaintEvent *>(event)->rect());
        return false;
    }

private:
    QList<QRect> &m_painted;
};

class ReceiveWindowSavingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rv::Settings &app = services.settings;
        // The logbook store is opened before the open step, so the save command has a store to add
        // rows to.
        services.logbook.openLogbookStore();
        app.saving.saveDirectory = images();
        app.saving.folderPerDay = false;
        app.saving.saveFormat = 0;
        app.receive.indexOfCooperation = 576;
        app.receive.zoomFactor = 1.0;
        app.schedule.logFromSchedule = true;
        app.saving.copyToClipboard = false;
        app.receive.faxType = rv::kFaxTypeGrey;
        QDir().mkpath(images());
        window.openStep();
        // Together with the status tick that follows, this sets a received picture of 100 lines,
        // the height every saved or copied image has below.
        engine.setValue("lineCount", 100); // a picture of 100 lines
        runOut(window, "statusTimer");
        rv::LogbookRecord sked;
        sked.callsign = "NMF";
        sked.station = "Boston";
        sked.country = "USA";
        // This broadcast supplies the callsign of the logbook row that a save writes.
        window.rememberBroadcastForLogging(sked);
        // The frequency text ends up in the saved file's name, as "-8038.1.png".
        control<QLineEdit>(window, "frequencyField")->setText("8038.1");
        tick(true, true);
    }
    // Tests set a local FolderDialogs as the layer, so the layer is cleared before that object
    // goes away.
    void TearDown() override { rv::setDialogLayer(nullptr); }

    // The two switches the save follows.
    void tick(bool autoMode, bool autoSave)
    {
        services.settings.receive.autoMode = autoMode;
        services.settings.receive.autoSave = autoSave;
    }
    QString images() const { return dir.filePath("images"); }
    QStringList imageFiles() const { return QDir(images()).entryList(QDir::Files); }
    rv::LogbookRecords logbook() { return services.logbook.logEntriesFrom(0, rv::kAllEntries); }

    QTemporaryDir dir;
    RecordingEngine engine;
    // Declared before the window, so it is built before the window and destroyed after it.
    QuietDialogs openingDialogs; // the open step finds no input device
    TestServices services;
    rv::ReceiveWindow window{rv::WindowCreation{}, services.receiveWindow()};
};

TEST_F(ReceiveWindowSavingTest, TheSaveCommandLogsButSavesNothingWithoutAutoSave)
{
    FolderDialogs dialogs;
    rv::setDialogLayer(&dialogs);
    tick(true, false);
    services.settings.saving.saveFormat = 1;
    const int64_t rowsBefore = services.logbook.numberOfDatabaseRows();
    EXPECT_TRUE(chooseCommand(window, "FileSaveTimestampedImage"));
    EXPECT_TRUE(imageFiles().isEmpty());
    // With Auto Save off the command still adds exactly one logbook row, for the remembered
    // broadcast.
    EXPECT_EQ(services.logbook.numberOfDatabaseRows(), rowsBefore + 1);
    EXPECT_EQ(logbook().back()->callsign, "NMF");
    ASSERT_EQ(dialogs.messages.size(), 1) << "the user is told why nothing was saved";
    EXPECT_TRUE(dialogs.messages[0].contains("Auto Save")) << dialogs.messages[0].toStdString();

    tick(true, true);
    control<QPushButton>(window, "saveButton")->click();
    ASSERT_EQ(imageFiles().size(), 1);
    EXPECT_TRUE(imageFiles()[0].endsWith("-8038.1.png")) << imageFiles()[0].toStdString();
    // The saved picture is 100 lines high, from the lineCount set in SetUp.
    EXPECT_EQ(QImageReader(images() + "/" + imageFiles()[0]).size(), QSize(1810, 100));
    EXPECT_EQ(dialogs.messages.size(), 1) << "a save says nothing more";
}

TEST_F(ReceiveWindowSavingTest, ViewingSavedImagesPagesAndCopies)
{
    for (const char *name : {"a.png", "b.png", "c.png"}) {
        QImage picture(1810, 1200, QImage::Format_RGB32);
        // Only "b.png" is red, so a red pixel shows that the second image is on view.
        picture.fill(name[0] == 'b' ? Qt::red : Qt::blue);
        ASSERT_TRUE(picture.save(images() + "/" + name));
    }
    QAction *viewItem = rv::MenuCommands::instance().command(&window, "EditViewSavedImages");
    viewItem->setCheckable(true);
    viewItem->setChecked(true); // a mark the window did not set decides nothing

    // Which saved image is shown, as the status line says.
    auto viewing = [&] {
        runOut(window, "statusTimer");
        // The first five space-separated words of the title, such as "Viewing image 1 of 3".
        return window.windowTitle().section(' ', 0, 4);
    };
    EXPECT_TRUE(chooseCommand(window, "EditViewSavedImages"));
    EXPECT_TRUE(viewItem->isChecked());
    EXPECT_EQ(viewing(), "Viewing image 1 of 3");
    EXPECT_TRUE(chooseCommand(window, "EditViewPreviousSavedImage"));
    // Previous from the first image wraps to the last, 3 of 3. The two Next commands then go 3 to
    // 1 to 2.
    EXPECT_EQ(viewing(), "Viewing image 3 of 3");
    EXPECT_TRUE(chooseCommand(window, "EditViewNextSavedImage"));
    EXPECT_TRUE(chooseCommand(window, "EditViewNextSavedImage"));
    EXPECT_EQ(viewing(), "Viewing image 2 of 3");

    const QImage canvas = control<rv::Canvas>(window, "faxImageCanvas")->grab().toImage();
    EXPECT_EQ(canvas.pixel(50, 50), QColor(Qt::red).rgb()) << "the canvas shows the saved image while viewing";

    // Rotation index 1 swaps the copy's sides, so the 1810 x 1200 saved image comes out as 1200 x
    // 1810.
    control<QComboBox>(window, "rotationPopup")->setCurrentIndex(1);
    EXPECT_TRUE(chooseCommand(window, "EditCopyImage"));
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(1200, 1810));
    EXPECT_EQ(copied.pixel(10, 10), QColor(Qt::red).rgb());

    EXPECT_TRUE(chooseCommand(window, "EditViewSavedImages"));
    EXPECT_FALSE(viewItem->isChecked());
    EXPECT_FALSE(viewing().startsWith("Viewing"));
    control<QComboBox>(window, "rotationPopup")->setCurrentIndex(0);
    EXPECT_TRUE(chooseCommand(window, "EditCopyImage"));
    // With viewing off, the copy is the received picture of 1810 x 100 again.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(1810, 100));
}

// Each picture the viewing commands bring up takes the whole canvas at once;
// the one-second refresh renews only a band, so a picture from before would
// stay under the new one.
TEST_F(ReceiveWindowSavingTest, EachViewingCommandRepaintsTheWholeCanvas)
{
    for (const char *name : {"a.png", "b.png"})
        ASSERT_TRUE(QImage(300, 200, QImage::Format_RGB32).save(images() + "/" + name));
    // With the one-second refresh stopped, only the viewing commands cause paints of the canvas.
    control<QTimer>(window, "refreshTimer")->stop();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QList<QRect> painted;
    PaintRecorder recorder(control<rv::Canvas>(window, "faxImageCanvas"), painted);
    const QRect whole = control<rv::Canvas>(window, "faxImageCanvas")->rect();

    const std::vector<std::pair<const char *, std::function<bool()>>> commands = {
        {"view", [&] { return chooseCommand(window, "EditViewSavedImages"); }},
        {"next", [&] { return chooseCommand(window, "EditViewNextSavedImage"); }},
        {"previous", [&] { return chooseCommand(window, "EditViewPreviousSavedImage"); }},
        {"view off", [&] { return chooseCommand(window, "EditViewSavedImages"); }},
    };
    for (const auto &[what, command] : commands) {
        // Paints still pending from earlier steps are handled before the list is cleared, so they
        // cannot count for this command.
        QCoreApplication::processEvents();
        painted.clear();
        ASSERT_TRUE(command());
        // The command passes only if a paint covers the whole canvas rectangle within 10000 ms.
        EXPECT_TRUE(QTest::qWaitFor([&] { return painted.contains(whole); }, 10000)) << what;
    }
}

TEST_F(ReceiveWindowSavingTest, ChoosingTheSaveFolder)
{
    FolderDialogs dialogs;
    rv::setDialogLayer(&dialogs);
    dialogs.answer = dir.filePath("elsewhere");
    EXPECT_TRUE(chooseCommand(window, "FileSetImageSaveDirectory"));
    EXPECT_EQ(services.settings.saving.saveDirectory, dir.filePath("elsewhere"));

    // An empty answer, as from a cancelled dialog, leaves the folder chosen before in place.
    dialogs.answer.clear();
    EXPECT_TRUE(chooseCommand(window, "FileSetImageSaveDirectory"));
    EXPECT_EQ(services.settings.saving.saveDirectory, dir.filePath("elsewhere"));
    // The first request starts from the images folder set in SetUp, and the second starts from an
    // empty folder.
    EXPECT_EQ(dialogs.asked, (QStringList{"Receive Image Directory | " + images(), "Receive Image Directory | "}));
}

} // namespace
