// The application-wide menu commands, chosen through the shared menu bar as
// the user would, inside the program's own application object.
#include "AnsweringDialogs.h"
#include "Controls.h"
#include "KiwiScript.h"
#include "RecordingEngine.h"
#include "TestServices.h"
#include "WaitFor.h"
#include "WindowCommands.h"
#include "app/App.h"
#include "app/MainMenuBar.h"
#include "app/VersionCheck.h"
#include "base/Browser.h"
#include "base/Dialogs.h"
#include "logbook/LogbookWindow.h"
#include "receive/ReceiveWindow.h"
#include "receivers/KiwiWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

namespace {

// Every test here works on the one shared menu bar instance, so the checked and enabled state of
// its items is the same object across tests.
rv::MainMenuBar &bar()
{
    return rv::MainMenuBar::instance();
}

// Records the addresses the browser is asked to open.
struct RecordingBrowser {
    QList<QUrl> opened;
    bool opens = true; // false: no browser could be started
    RecordingBrowser()
    {
        // The opener records every URL in order and answers with opens. Setting opens to false
        // makes the program act as though no browser could be started.
        rv::setUrlOpener([this](const QUrl &url) {
            opened << url;
            return opens;
        });
    }
    // The lambda captures this, so the opener is reset to an empty function. Otherwise a later
    // call could reach this destroyed object.
    ~RecordingBrowser() { rv::setUrlOpener({}); }
};

} // namespace

TEST(AppCommands, AnItemIsEnabledOnlyWhenItsCommandIsBuilt)
{
    const struct {
        const char *item;
        // Each item is listed with its expected state, so an item whose command is not built can
        // be marked false; here every item is expected enabled.
        bool built;
    } items[] = {
        {"EditAboutKorvaneZORivadurEvu", true},
        {"FileDatedSaveDirectory", true},
        {"EditPreferences", true},
        {"EditTileWindows", true},
        {"EditLoggingWindow", true},
        {"FileQuit", true},
        {"FileOpenSatelliteImage", true},
        {"FileEditReceivedImage", true},
        {"EditUpcomingTransmissions", true},
        {"EditOpenRfaxScheduleInBrowser", true},
        {"EditGraphicalScheduleWindow", true},
        {"FileNewProgrammableScheduleWindow", true},
        {"FileOpenProgrammableScheduleWindow", true},
    };
    // Enabled states are computed by this pass, so it has to run before any isEnabled is read.
    bar().runEnablingPass();
    for (const auto &item : items)
        EXPECT_EQ(bar().item(item.item)->isEnabled(), item.built) << item.item;
}

TEST(AppCommands, AboutBoxOffersTheProductPage)
{
    AnsweringDialogs dialogs;
    RecordingBrowser browser;

    // The answer is the index of the button pressed in about.buttons, with −1 for a dialog closed
    // without a button. Only index 1 should reach the browser.
    dialogs.answer = 0; // "OK"
    EXPECT_TRUE(bar().choose("EditAboutKorvaneZORivadurEvu"));
    ASSERT_EQ(dialogs.questions.size(), 1);
    const rv::DialogQuestion &about = dialogs.questions[0];
    // The message is the product name followed by the short version from the application's version
    // information.
    EXPECT_EQ(about.message, "Korvane ZO Rivadur Evu " + App().version().shortVersion);
    EXPECT_EQ(about.buttons, QStringList({"OK", "Visit Website"}));
    EXPECT_EQ(about.icon, rv::DialogQuestion::Icon::Information);
    EXPECT_TRUE(browser.opened.isEmpty());

    dialogs.answer = -1; // dismissed
    EXPECT_TRUE(bar().choose("EditAboutKorvaneZORivadurEvu"));
    EXPECT_TRUE(browser.opened.isEmpty());

    dialogs.answer = 1; // "Visit Website"
    EXPECT_TRUE(bar().choose("EditAboutKorvaneZORivadurEvu"));
    // opened collects across all three choices, so a list holding only the download page proves
    // that the first two answers opened nothing.
    EXPECT_EQ(browser.opened, QList<QUrl>({QUrl(rv::VersionCheck::kDefaultDownloadPage)}));
}

TEST(AppCommands, RfaxScheduleOpensThePublishedScheduleInTheBrowser)
{
    AnsweringDialogs dialogs;
    RecordingBrowser browser;
    EXPECT_TRUE(bar().choose("EditOpenRfaxScheduleInBrowser"));
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl("https://www.weather.gov/media/marine/rfax.pdf")});
    EXPECT_EQ(dialogs.messages, QStringList());

    browser.opens = false; // no browser installed
    // When the opener reports failure, the command still counts as handled, and one message names
    // the address it could not open.
    EXPECT_TRUE(bar().choose("EditOpenRfaxScheduleInBrowser"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("No web browser could be started to open "
                                               "https://www.weather.gov/media/marine/rfax.pdf"))
        << dialogs.messages[0].toStdString();
}

// The toggle decides where the receive window saves its next picture.
TEST(AppCommands, DatedSaveDirectoryMovesTheNextSavedImage)
{
    // These are the shared application object's settings, so the values set here stay in place for
    // any test that runs afterwards.
    rv::Settings &settings = App().settings();
    QTemporaryDir folder;
    const QString images = folder.filePath("images");
    QDir().mkpath(images);
    settings.saving.saveDirectory = images;
    settings.saving.folderPerDay = false;
    settings.saving.saveFormat = 0;
    settings.schedule.logFromSchedule = false;

    RecordingEngine engine;
    AnsweringDialogs dialogs;
    TestServices services;
    rv::ReceiveWindow window{rv::WindowCreation{}, {settings, services.engine, services.logbook}};
    window.openStep();
    // The engine reports a 20-line picture, and the status timer is run out so the window has read
    // it before anything is saved.
    engine.setValue("lineCount", 20); // a picture of 20 lines
    runOut(window, "statusTimer");
    settings.receive.autoMode = true;
    settings.receive.autoSave = true;
    QAction *item = bar().item("FileDatedSaveDirectory");
    const auto files = [](const QString &path) { return QDir(path).entryList(QDir::Files); };
    const auto folders = [&] { return QDir(images).entryList(QDir::Dirs | QDir::NoDotAndDotDot); };

    // The first choice flips folderPerDay from false to true and checks the item. The save then
    // lands in one new day folder and puts no file directly in images.
    EXPECT_TRUE(bar().choose("FileDatedSaveDirectory"));
    EXPECT_TRUE(settings.saving.folderPerDay);
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(chooseCommand(window, "FileSaveTimestampedImage"));
    ASSERT_EQ(folders().size(), 1) << "the day's folder";
    EXPECT_EQ(files(images + "/" + folders()[0]).size(), 1);
    EXPECT_TRUE(files(images).isEmpty());

    // The second choice flips the setting back, so the next save goes straight into images. The
    // earlier picture stays in its day folder, which QDir::Files does not count.
    EXPECT_TRUE(bar().choose("FileDatedSaveDirectory"));
    EXPECT_FALSE(settings.saving.folderPerDay);
    EXPECT_FALSE(item->isChecked());
    EXPECT_TRUE(chooseCommand(window, "FileSaveTimestampedImage"));
    EXPECT_EQ(files(images).size(), 1);
}

TEST(AppCommands, TileWindowsCascadesFrontToBackAndFocusesEach)
{
    // Each window is 10 points further right and 20 points wider than the one before. Each one
    // waits until it is active, so activation runs back, middle, front.
    std::vector<std::unique_ptr<QMainWindow>> windows; // made and activated back to front
    for (int i = 0; i < 3; ++i) {
        auto window = std::make_unique<QMainWindow>();
        window->setObjectName(QString("window %1").arg(i));
        window->setGeometry(50 + 10 * i, 60, 300 + 20 * i, 200);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == window.get(); }));
        windows.push_back(std::move(window));
    }
    QMainWindow &back = *windows[0], &middle = *windows[1], &front = *windows[2];

    EXPECT_TRUE(bar().choose("EditTileWindows"));
    // Every window keeps its size and moves onto a diagonal in 30-point steps: back at (340, 340),
    // middle at (370, 370), front at (400, 400).
    EXPECT_EQ(front.geometry(), QRect(400, 400, 340, 200));
    EXPECT_EQ(middle.geometry(), QRect(370, 370, 320, 200));
    EXPECT_EQ(back.geometry(), QRect(340, 340, 300, 200));
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == &back; })) << "the last one tiled has the focus";
}

TEST(AppCommands, LoggingWindowIsOneWindowBroughtToTheFront)
{
    rv::WindowSettings &windows = App().settings().windows;
    EXPECT_TRUE(bar().choose("EditLoggingWindow"));
    QPointer<rv::LogbookWindow> window = rv::existingWindow<rv::LogbookWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // windowWasOpen records the logbook window for reopening at start-up. Closing clears the flag
    // at once, while deletion follows later, so the QPointer is waited on until it becomes null.
    EXPECT_TRUE(windows.windowWasOpen[rv::kLogbookWindowNumber]);
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == window; }));

    QMainWindow other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &other; }));
    // Choosing the command again while another window is active reuses the existing logbook window
    // and activates it; it does not build a second one.
    EXPECT_TRUE(bar().choose("EditLoggingWindow"));
    EXPECT_EQ(rv::existingWindow<rv::LogbookWindow>(), window) << "no second window";
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == window; }));

    window->close(); // by the user
    EXPECT_FALSE(windows.windowWasOpen[rv::kLogbookWindowNumber]);
    EXPECT_TRUE(waitFor([&] { return window.isNull(); }));
    // showSecondaryWindow builds a fresh window, because the first one has already been deleted.
    App().showSecondaryWindow(rv::kLogbookWindowNumber); // as start-up reopens it
    ASSERT_NE(rv::existingWindow<rv::LogbookWindow>(), nullptr);
    EXPECT_TRUE(rv::existingWindow<rv::LogbookWindow>()->isVisible());
    // The window is closed here so that later tests find no logbook window left open.
    rv::existingWindow<rv::LogbookWindow>()->close();
}

// The schedule window's KiwiSDR request: one script window, brought to the
// front, running the script for each requested frequency in turn.
TEST(AppCommands, KiwiRequestRunsTheScriptInOneWindowInFront)
{
    QTemporaryDir folder;
    // The script prints each argument it receives as "arg <value>" on its own line, so the label
    // shows exactly what the program passed: "-f" and the frequency.
    const QString prefix = kiwiScriptPrefix(folder, "printf 'arg %s\\n' \"$@\"\n");
    // An empty prefix means the script could not be set up, so the test stops here.
    ASSERT_FALSE(prefix.isEmpty());
    App().settings().kiwi.kiwiScriptPath = prefix;
    App().settings().kiwi.kiwiScriptEcho = false;

    App().runKiwiScript(8680.1);
    QPointer<rv::KiwiWindow> window = rv::existingWindow<rv::KiwiWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == window; }));
    EXPECT_TRUE(waitFor([&] { return control<QLabel>(*window, "scriptOutputLabel")->text() == "arg -f\narg 8680.1"; }))
        << control<QLabel>(*window, "scriptOutputLabel")->text().toStdString();

    // The second request reuses the same window, and its label then holds only the new run's
    // output, with no trace of 8680.1.
    App().runKiwiScript(16410.9);
    EXPECT_EQ(rv::existingWindow<rv::KiwiWindow>(), window) << "no second window";
    EXPECT_TRUE(waitFor([&] { return control<QLabel>(*window, "scriptOutputLabel")->text() == "arg -f\narg 16410.9"; }))
        << control<QLabel>(*window, "scriptOutputLabel")->text().toStdString();
    window->close();
}
