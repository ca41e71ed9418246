// The receive window's save step, saved-image commands and image copy, with
// a logbook in a temporary data folder.
#include "Controls.h"
#include "LogCapture.h"
#include "TestServices.h"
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
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(7, 4, 9), QTimeZone::utc());
constexpr double kDateSecondsAt1970 = 2082844800.0;

class FolderDialogs final : public rv::DialogLayer {
public:
    QString answer;
    QStringList asked;
    QStringList messages;
    void message(QWidget *, const QString &text) override { messages << text; }
    int ask(QWidget *, const rv::DialogQuestion &) override { return -1; }
    QString openFile(QWidget *, const QString &, const QString &) override { return {}; }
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
        services.logbook.DatabaseOpen();
        app.saving.saveDirectory = images();
        app.saving.folderPerDay = false;
        app.saving.saveFormat = 0;
        app.receive.indexOfCooperation = 576;
        app.receive.zoomFactor = 1.0;
        app.schedule.logFromSchedule = true;
        app.saving.copyToClipboard = false;
        app.receive.faxType = rv::kFaxTypeGrey;
        QDir().mkpath(images());

        window.imageSaver() = rv::ImageSaver([] { return kNow; }, dir.filePath("Documents"));
        QImage bitmap(1810, 4000, QImage::Format_RGB32);
        bitmap.fill(Qt::gray);
        window.receivedFax().picture = bitmap;
        window.receivedFax().lineCount = 100;
        rv::LogbookRecord sked;
        sked.Callsign = "NMF";
        sked.Station = "Boston";
        sked.Country = "USA";
        window.rememberBroadcastForLogging(sked);
        control<QLineEdit>(window, "frequencyField")->setText("8038.1");
        tick(true, true);
    }
    void TearDown() override { rv::SetDialogLayer(nullptr); }

    // The two switches the save follows.
    void tick(bool autoMode, bool autoSave)
    {
        services.settings.receive.autoMode = autoMode;
        services.settings.receive.autoSave = autoSave;
    }
    QString images() const { return dir.filePath("images"); }
    QStringList imageFiles() const { return QDir(images()).entryList(QDir::Files); }
    rv::LogbookRecords logbook() { return services.logbook.DatabaseSearch(-1, {}, {}, {}, {}, {}, 0); }

    QTemporaryDir dir;
    TestServices services;
    rv::ReceiveWindow window{rv::WindowCreation{}, services.receiveWindow()};
    LogCapture log;
    QStringList &diagnostics = log.lines;
};

TEST_F(ReceiveWindowSavingTest, AFinishedFaxIsLoggedAndSavedUnderItsTimestamp)
{
    const int64_t rowsBefore = services.logbook.numberOfDatabaseRows();
    window.saveWithTimestamp(0);

    const QString path = images() + "/20240305-070409-8038.1.jpg";
    EXPECT_EQ(imageFiles(), QStringList{"20240305-070409-8038.1.jpg"});
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(1810, 100));
    EXPECT_TRUE(diagnostics.contains("NativePath " + path));

    EXPECT_EQ(services.logbook.numberOfDatabaseRows(), rowsBefore + 1);
    const auto entry = logbook().back();
    EXPECT_EQ(entry->Callsign, "NMF");
    EXPECT_EQ(entry->Station, "Boston");
    EXPECT_EQ(entry->Country, "USA");
    EXPECT_EQ(entry->Timestamp, "2024-03-05 07:04:09");
    EXPECT_DOUBLE_EQ(entry->Freq, 8038.1);
}

TEST_F(ReceiveWindowSavingTest, TheSaveCommandLogsButSavesNothingWithoutAutoSave)
{
    FolderDialogs dialogs;
    rv::SetDialogLayer(&dialogs);
    tick(true, false);
    services.settings.saving.saveFormat = 1;
    window.receivedFax().startTime =
        double(QDateTime(QDate(2024, 3, 5), QTime(6, 0, 0), QTimeZone::utc()).toSecsSinceEpoch()) + kDateSecondsAt1970;
    const int64_t rowsBefore = services.logbook.numberOfDatabaseRows();
    EXPECT_TRUE(window._FileSaveTimestampedImage_Action());
    EXPECT_TRUE(imageFiles().isEmpty());
    EXPECT_EQ(services.logbook.numberOfDatabaseRows(), rowsBefore + 1);
    EXPECT_EQ(logbook().back()->Timestamp, "2024-03-05 06:00:00");
    ASSERT_EQ(dialogs.messages.size(), 1) << "the user is told why nothing was saved";
    EXPECT_TRUE(dialogs.messages[0].contains("Auto Save")) << dialogs.messages[0].toStdString();

    tick(true, true);
    control<QPushButton>(window, "saveButton")->click();
    EXPECT_EQ(imageFiles(), QStringList{"20240305-060000-8038.1.png"});
    EXPECT_EQ(dialogs.messages.size(), 1) << "a save says nothing more";
}

TEST_F(ReceiveWindowSavingTest, DatedFoldersAndTooFewLines)
{
    services.settings.saving.folderPerDay = true;
    window.receivedFax().lineCount = 1;
    window.saveWithTimestamp(0);
    EXPECT_TRUE(QDir(images() + "/20240305").entryList(QDir::Files).isEmpty());

    window.receivedFax().lineCount = 2;
    services.settings.receive.indexOfCooperation = 288;
    window.saveWithTimestamp(0);
    EXPECT_EQ(QImageReader(images() + "/20240305/20240305-070409-8038.1.jpg").size(), QSize(1810, 4));
}

TEST_F(ReceiveWindowSavingTest, ASatelliteImageGetsItsTrailerOnlyWhenWritten)
{
    services.settings.receive.faxType = rv::kFaxTypeSatellite;
    services.settings.saving.saveFormat = 1;
    window.receivedFax().lineCount = 1;
    window.saveWithTimestamp(0);
    EXPECT_TRUE(imageFiles().isEmpty());

    window.receivedFax().lineCount = 50;
    window.saveWithTimestamp(0);
    const QString path = images() + "/20240305-070409-8038.1.png";
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().endsWith("POSITION_END"));
    EXPECT_EQ(QImageReader(path).size(), QSize(1810, 50));
}

TEST_F(ReceiveWindowSavingTest, APictureNotSavedIsReportedAndTheLoggedReceptionSaysSo)
{
    FolderDialogs dialogs;
    rv::SetDialogLayer(&dialogs);
    services.settings.receive.faxType = rv::kFaxTypeSatellite;
    services.settings.saving.saveDirectory = "/proc"; // a folder that takes no new file
    const int64_t rowsBefore = services.logbook.numberOfDatabaseRows();
    window.saveWithTimestamp(0);

    EXPECT_EQ(services.logbook.numberOfDatabaseRows(), rowsBefore + 1) << "logged first, as before";
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("could not be saved as \"/proc/20240305-070409-8038.1.jpg\""))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(dialogs.messages[0].contains("in the logbook without its picture"));
    EXPECT_FALSE(diagnostics.join('\n').contains("position trailer")) << "no trailer for a picture not written";

    dialogs.messages.clear();
    services.settings.schedule.logFromSchedule = false;
    window.saveWithTimestamp(0);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_FALSE(dialogs.messages[0].contains("logbook"));
}

TEST_F(ReceiveWindowSavingTest, ViewingSavedImagesPagesAndCopies)
{
    for (const char *name : {"a.png", "b.png", "c.png"}) {
        QImage picture(1810, 1200, QImage::Format_RGB32);
        picture.fill(name[0] == 'b' ? Qt::red : Qt::blue);
        ASSERT_TRUE(picture.save(images() + "/" + name));
    }
    QAction *viewItem = rv::MenuCommands::instance().command(&window, "EditViewSavedImages");
    viewItem->setCheckable(true);
    viewItem->setChecked(true); // a mark the window did not set decides nothing

    EXPECT_TRUE(window._EditViewSavedImages_Action());
    EXPECT_TRUE(viewItem->isChecked());
    ASSERT_EQ(window.savedImages().images().size(), 3);
    EXPECT_EQ(window.savedImages().position(), 0);
    EXPECT_TRUE(window._EditViewPreviousSavedImage_Action());
    EXPECT_EQ(window.savedImages().position(), 2);
    EXPECT_TRUE(window._EditViewNextSavedImage_Action());
    EXPECT_TRUE(window._EditViewNextSavedImage_Action());
    EXPECT_EQ(window.savedImages().position(), 1);

    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        window.paintFaxImage(painter); // hands over to the saved image while viewing
    }
    EXPECT_EQ(canvas.pixel(50, 50), QColor(Qt::red).rgb());

    control<QComboBox>(window, "rotationPopup")->setCurrentIndex(1);
    EXPECT_TRUE(window._EditCopyImage_Action());
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(1200, 1810));
    EXPECT_EQ(copied.pixel(10, 10), QColor(Qt::red).rgb());

    EXPECT_TRUE(window._EditViewSavedImages_Action());
    EXPECT_FALSE(viewItem->isChecked());
    EXPECT_FALSE(window.savedImages().viewing());
    control<QComboBox>(window, "rotationPopup")->setCurrentIndex(0);
    EXPECT_TRUE(window._EditCopyImage_Action());
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(1810, 100));
}

// Each picture the viewing commands bring up takes the whole canvas at once;
// the one-second refresh renews only a band, so a picture from before would
// stay under the new one.
TEST_F(ReceiveWindowSavingTest, EachViewingCommandRepaintsTheWholeCanvas)
{
    for (const char *name : {"a.png", "b.png"})
        ASSERT_TRUE(QImage(300, 200, QImage::Format_RGB32).save(images() + "/" + name));
    control<QTimer>(window, "refreshTimer")->stop();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QList<QRect> painted;
    PaintRecorder recorder(control<rv::Canvas>(window, "faxImageCanvas"), painted);
    const QRect whole = control<rv::Canvas>(window, "faxImageCanvas")->rect();

    const std::vector<std::pair<const char *, std::function<bool()>>> commands = {
        {"view", [&] { return window._EditViewSavedImages_Action(); }},
        {"next", [&] { return window._EditViewNextSavedImage_Action(); }},
        {"previous", [&] { return window._EditViewPreviousSavedImage_Action(); }},
        {"view off", [&] { return window._EditViewSavedImages_Action(); }},
    };
    for (const auto &[what, command] : commands) {
        QCoreApplication::processEvents();
        painted.clear();
        ASSERT_TRUE(command());
        EXPECT_TRUE(QTest::qWaitFor([&] { return painted.contains(whole); }, 10000)) << what;
    }
}

TEST_F(ReceiveWindowSavingTest, ChoosingTheSaveFolder)
{
    FolderDialogs dialogs;
    rv::SetDialogLayer(&dialogs);
    dialogs.answer = dir.filePath("elsewhere");
    EXPECT_TRUE(window._FileSetImageSaveDirectory_Action());
    EXPECT_EQ(services.settings.saving.saveDirectory, dir.filePath("elsewhere"));

    dialogs.answer.clear();
    EXPECT_TRUE(window._FileSetImageSaveDirectory_Action());
    EXPECT_EQ(services.settings.saving.saveDirectory, dir.filePath("elsewhere"));
    EXPECT_EQ(dialogs.asked, (QStringList{"Receive Image Directory | " + images(), "Receive Image Directory | "}));
}

} // namespace
