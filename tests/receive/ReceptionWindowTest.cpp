/*
 * Drives a receive window against the recording engine, which logs each engine call as a text line
 * and serves values that tests set by name. The tests check those logs, along with the window's
 * controls, title, geometry, repaints and saved files. Each window is built through the fixture,
 * whose open() waits until the sound device list has come in from another thread. Timers are run
 * by hand with runOut rather than waited for. The state the tests share is the process-wide
 * ReceiveBuffers and the settings held by TestServices, which the tests change between steps to
 * see how the window reacts.
 */
#include "Controls.h"
#include "LogCapture.h"
#include "QuietDialogs.h"
#include "RecordingEngine.h"
#include "TestServices.h"
#include "WaitFor.h"
#include "WindowCommands.h"

#include "base/MenuCommands.h"
#include "receive/ReceiveWindow.h"
#include "reception/ReceiveBuffers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QMenu>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWindow>

#include <cmath>
#include <memory>

using rv::ReceiveBuffers;

namespace {

// Formats a pointer with %p so that expected engine calls can name the very buffers the window
// passed in.
QString address(const void *p)
{
    return QString::asprintf("%p", p);
}

// A receive window opened against the recording engine, with the settings
// that a fresh preferences file gives.
class ReceptionWindowTest : public ::testing::Test {
protected:
    // Every test starts with /tmp as the save folder; a test that needs another folder, or none,
    // changes it before opening the window.
    ReceptionWindowTest() { services.settings.saving.saveDirectory = QStringLiteral("/tmp"); }

    // The window opened, its sound devices listed (off its thread) and its input chosen.
    std::unique_ptr<rv::ReceiveWindow> open()
    {
        // The wait is an EXPECT, not an ASSERT, so the caller still gets the window if the list
        // never comes, and the failure is reported here.
        auto window = openBeforeTheList();
        EXPECT_TRUE(waitFor([&] { return !window->soundDevices().devices.empty(); }));
        return window;
    }
    // Returns as soon as openStep does, while the device list is still being built elsewhere; used
    // where the calls made before the list arrives are checked.
    std::unique_ptr<rv::ReceiveWindow> openBeforeTheList()
    {
        auto window = std::make_unique<rv::ReceiveWindow>(rv::WindowCreation{}, services.receiveWindow());
        window->openStep();
        return window;
    }

    // Records each call as a string, and answers queries such as lineCount, startTime or
    // spectrumLevel with whatever setValue or setText stored.
    RecordingEngine engine;
    // Answers dialogs without showing them, and records their messages and colour prompts for the
    // tests to read.
    QuietDialogs dialogs;
    // Holds the settings the window reads and writes; tests change them directly between steps.
    TestServices services;
};

} // namespace

// Opening with a custom filter sends the background thread, the settings, the bitmap and the
// filter values before any device call; a second window sends only the settings and the input
// calls.
TEST_F(ReceptionWindowTest, OpenStepSetsUpTheEngineAndASecondWindowReusesTheBuffers)
{
    services.settings.saving.saveDirectory.clear();
    services.settings.audio.customFilter = true;
    services.settings.audio.filterLength = 24;
    services.settings.audio.filterDecay = 0.03;
    const unsigned char oneInput[1024] = {0, 0, 0, 0, 1};
    engine.setDevice(0, oneInput, "Built-in Microphone");
    engine.setValue("deviceCount", 1);
    // The devices are listed off the window's thread; the stored input is
    // taken up once their list has come.
    const QStringList listingDevices = {"BuildSoundDeviceList()", "GetSoundDeviceInfo(0)", "GetSoundDeviceInfo(0)"};
    const QStringList takingTheStoredInput = {"StopSoundInput()", "SetAudioStreamingStatus(0, 48000)",
                                              "StartSoundInput(0)"};
    auto listingCalls = [&] {
        return engine.calls().filter(QRegularExpression("^(BuildSoundDeviceList|GetSoundDeviceInfo)\\("));
    };
    // (less the status ticks' polls, which run while the list is awaited)
    auto otherCalls = [&] {
        QStringList calls = engine.calls();
        // Drops every Get… and Build… call, which removes the listing calls and the status polls
        // alike, so the remaining log reads the same before and after the list arrives.
        calls.removeIf([](const QString &call) { return call.startsWith("Get") || call.startsWith("Build"); });
        return calls;
    };
    auto first = openBeforeTheList();

    // The buffers belong to the process, and the expected calls name their addresses, so a second
    // window that sent new buffers would show up as extra calls.
    ReceiveBuffers &buffers = ReceiveBuffers::process();
    // The controls show the stored settings, which then take effect: the
    // settings go once more, the speed on its own.
    const QStringList settingsAndStoredControls = {
        "SetFaxSettings(0, 0, 0, 1, 0, 1.01519)",
        "SetFaxSettings(0, 0, 0, 1, 0, 1.01519)",
        "SetLPM(120)",
    };
    // Expected order at open: the raw line buffer goes to the background thread, then the settings
    // twice and the speed, then the bitmap's first row with its size, then the filter values
    // because customFilter is on.
    const QStringList openCalls =
        QStringList({"CreateFaxBackgroundThread(" + address(buffers.rawLines().data()) + ")"}) +
        settingsAndStoredControls +
        QStringList(
            {"SetFaxBitmap(" + address(buffers.bitmapFirstRow()) + ", 7240, 4)", "SetFaxFilterValues(24, 0.03)"});
    // Checked before any waiting, so it shows that openStep returned without making a call that
    // depends on the device list.
    EXPECT_EQ(otherCalls(), openCalls) << "the open step waits for no sound device";
    ASSERT_TRUE(waitFor([&] { return !first->soundDevices().devices.empty(); }));
    EXPECT_EQ(listingCalls(), listingDevices);
    // Only after the list has come is the stored input taken: input stopped, streaming status set,
    // then input started on device 0.
    EXPECT_EQ(otherCalls(), openCalls + takingTheStoredInput);
    // Where the pictures go without a save folder is told by a first start,
    // not each time the window opens.
    EXPECT_EQ(dialogs.messages, QStringList());
    EXPECT_EQ(first->drawRatio(), 1.0);
    EXPECT_EQ(control<QLabel>(*first, "slantLabel")->text(), "1");
    EXPECT_EQ(control<QLabel>(*first, "offsetLabel")->text(), "0");
    // Closing and destroying the first window before the second opens shows that the buffers and
    // bitmap outlive it.
    first->close();
    first.reset();

    // Cleared so that the second window's log is read on its own.
    engine.clearCalls();
    // With customFilter off, SetFaxFilterValues is no longer expected either.
    services.settings.audio.customFilter = false;
    services.settings.saving.saveDirectory = QStringLiteral("/tmp");
    // open() waits for the list, so the whole log, input calls included, is there to compare.
    auto second = open();
    EXPECT_EQ(listingCalls(), listingDevices);
    EXPECT_EQ(otherCalls(), settingsAndStoredControls + takingTheStoredInput)
        << "the engine keeps the buffers and the bitmap it has";
    EXPECT_EQ(dialogs.messages, QStringList());
}

TEST_F(ReceptionWindowTest, StoredFrameAndControlsAreRestoredAtOpen)
{
    services.settings.windows.receiveWindowLeft = 30;
    services.settings.windows.receiveWindowTop = 95;
    services.settings.windows.receiveWindowWidth = 1000;
    services.settings.windows.receiveWindowHeight = 709;
    services.settings.receive.invertFax = true;
    services.settings.receive.freeRun = true;
    services.settings.receive.linesPerMinute = 60;
    auto window = open();
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(window->centralWidget()->size(), QSize(1000, 710)) << "a width of 1000 applies, a height of 709 not";
    EXPECT_TRUE(control<QCheckBox>(*window, "invertBox")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(*window, "freeRunBox")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(*window, "autoModeBox")->isChecked());
    // 60 lines per minute is the popup's first entry.
    EXPECT_EQ(control<QComboBox>(*window, "lpmPopup")->currentIndex(), 0);

    // After a refresh the settings hold the size the window really has, 710 rather than the stored
    // 709, so what is saved follows what was applied.
    runOut(*window, "refreshTimer");
    EXPECT_EQ(services.settings.windows.receiveWindowWidth, 1000);
    EXPECT_EQ(services.settings.windows.receiveWindowHeight, 710);
}

TEST_F(ReceptionWindowTest, FaxSettingsTupleAndLabels)
{
    auto window = open();
    for (const char *shift : {"shiftLeftButton", "shiftLeftButton", "shiftLeftLittleButton", "shiftLeftLittleButton",
                              "shiftLeftLittleButton", "shiftLeftLittleButton", "shiftLeftLittleButton"})
        control<QPushButton>(*window, shift)->click(); // an offset of 25
    // The shifts only build up the offset; the log is cleared after them so that only the two
    // applied tuples are compared.
    engine.clearCalls();
    services.settings.receive.faxType = 2;
    services.settings.receive.invertFax = true;
    services.settings.receive.freeRun = true;
    services.settings.receive.slantFactor = 0.8;
    window->applyFaxSettings();
    // The label shows the reciprocal of the stored slant: 1 / 0.8 = 1.25.
    EXPECT_EQ(control<QLabel>(*window, "slantLabel")->text(), "1.25");
    EXPECT_EQ(control<QLabel>(*window, "offsetLabel")->text(), "-25");

    // A NaN slant and fax type 9 are repaired before sending: slant to 1.0 and type to 0, and in
    // the second tuple auto reads 1 again.
    services.settings.receive.slantFactor = std::nan("");
    services.settings.receive.faxType = 9;
    window->applyFaxSettings();
    // The last field is the slant times the factor sent at open: 0.8 × 1.01519 = 0.812152, and
    // after the repair 1.0 × 1.01519.
    EXPECT_EQ(engine.calls(),
              QStringList({"SetFaxSettings(25, 2, 1, 0, 1, 0.812152)", "SetFaxSettings(25, 0, 1, 1, 1, 1.01519)"}))
        << "auto is 0 in satellite mode; a damaged slant and fax type are repaired first";
    // The repair is written back into the settings, not just into the call.
    EXPECT_EQ(services.settings.receive.slantFactor, 1.0);
}

TEST_F(ReceptionWindowTest, StatusTitles)
{
    auto window = open();
    engine.clearCalls(); // the ticks while the sound devices were listed
    runOut(*window, "statusTimer");
    // With no line count and no message, the title is the fixed name followed by Line: 0.
    EXPECT_EQ(window->windowTitle(), "Korvane ZO Rivadur Evu   Receiving Line: 0");
    // Each status tick asks the engine for one spectrum frame, with the argument 246.
    EXPECT_EQ(engine.callsNamed("GetFaxSpectrum"), QStringList{"GetFaxSpectrum(246)"});

    engine.setValue("lineCount", 120);
    engine.setText("message", "Receiving 120 LPM");
    engine.setValue("lostPackets", 17);
    // Lost packets are shown only when the streaming input is chosen and the control type is the
    // sdrUNO plug-in.
    services.settings.links.controlType = rv::kSdrUnoPlugin;
    QComboBox *inputs = control<QComboBox>(*window, "soundInputPopup");
    inputs->setCurrentIndex(inputs->findText("Streaming"));
    runOut(*window, "statusTimer");
    EXPECT_EQ(window->windowTitle(), "Korvane ZO Rivadur Evu   Receiving 120 LPM Line: 120 Lost: 17");
    services.settings.links.controlType = rv::kSdrDxControl;
    runOut(*window, "statusTimer");
    EXPECT_EQ(window->windowTitle(), "Korvane ZO Rivadur Evu   Receiving 120 LPM Line: 120 No stream")
        << "no control but the sdrUNO plug-in's opens the stream";
}

// Start pressed in Auto mode and Auto Save begins a picture that holds no
// fax: when the start signal ends it, it is not saved; the fax is.
TEST_F(ReceptionWindowTest, APictureBegunByStartIsNotSavedWhenTheStartSignalEndsIt)
{
    QTemporaryDir images;
    services.settings.saving.saveDirectory = images.path();
    auto window = open();
    // Auto and Auto Save are on, then Start begins a picture by hand.
    control<QCheckBox>(*window, "autoModeBox")->setChecked(true);
    control<QCheckBox>(*window, "autoSaveBox")->setChecked(true);
    control<QPushButton>(*window, "startButton")->click();
    engine.setValue("lineCount", 21);
    // A new ready time with only 21 lines received ends the begun picture, and the folder stays
    // empty.
    engine.setValue("savedReadyTime", 1700000000);
    runOut(*window, "statusTimer");
    EXPECT_TRUE(QDir(images.path()).entryList(QDir::Files).isEmpty());

    // A start time and 300 lines make a real fax; twenty ticks let its phasing finish before a
    // later ready time ends it.
    engine.setValue("startTime", 1700000010);
    engine.setValue("lineCount", 300);
    for (int tick = 0; tick < 20; ++tick) // the fax is phased
        runOut(*window, "statusTimer");
    engine.setValue("savedReadyTime", 1700000600);
    runOut(*window, "statusTimer");
    EXPECT_EQ(QDir(images.path()).entryList(QDir::Files).size(), 1) << "the fax is saved";
}

TEST_F(ReceptionWindowTest, StartIsOnlyPolledInAutoMode)
{
    auto window = open();
    control<QCheckBox>(*window, "autoModeBox")->setChecked(false);
    engine.setValue("startTime", 1700000600);
    engine.setText("message", "Start 120");
    // The bar is moved away from the top so that a scroll back to 0 can be seen.
    control<QScrollBar>(*window, "verticalScrollBar")->setValue(700);
    runOut(*window, "statusTimer");
    EXPECT_FALSE(window->windowTitle().contains("Phasing"));
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->value(), 700)
        << "without Auto a start text scrolls nothing";

    // The same engine values, now with Auto on: the start time is picked up, the title shows
    // Phasing and the view goes back to the top.
    control<QCheckBox>(*window, "autoModeBox")->setChecked(true);
    runOut(*window, "statusTimer");
    EXPECT_TRUE(window->windowTitle().contains("Phasing")) << window->windowTitle().toStdString();
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->value(), 0);
}

TEST_F(ReceptionWindowTest, PhasingAlignsTheOffsetFromTheRawLines)
{
    auto window = open();
    // Lines 9 to 45 carry their pulse at 300, read two lines back at slant 1.
    auto raw = ReceiveBuffers::process().rawLines();
    // Background level 20 over the first 50 × 1810 × 2 bytes, so that only the pulse stands out.
    std::fill(raw.begin(), raw.begin() + 50 * 1810 * 2, uint8_t(20));
    for (int64_t line = 9; line <= 45; ++line)
        for (int i = 300; i < 390; ++i)
            raw[size_t(std::trunc(double((line - 2) * 1810 + i) * 1.01519))] = 230;
    engine.setValue("startTime", 1700000600);
    runOut(*window, "statusTimer");
    // Asserted, so that the later ticks really run the phasing that measures the pulse.
    ASSERT_TRUE(window->windowTitle().contains("Phasing"));
    engine.clearCalls();

    // 46 lines received covers every pulse line up to 45; nine ticks carry the phasing through.
    engine.setValue("lineCount", 46);
    for (int tick = 0; tick < 9; ++tick)
        runOut(*window, "statusTimer");
    // (300 + 92) × 1.0149 = 397.84, truncated to 397 and shown negated as -397; the last tuple
    // sent carries the same 397.
    EXPECT_EQ(control<QLabel>(*window, "offsetLabel")->text(), QString::number(-int64_t((300 + 92) * 1.0149)));
    EXPECT_EQ(window->owedRepaints(), 1);
    const QStringList sent = engine.callsNamed("SetFaxSettings");
    ASSERT_EQ(sent.size(), 38) << "37 running averages and the median";
    EXPECT_EQ(sent.back(), "SetFaxSettings(397, 0, 0, 1, 0, 1.01519)");
    // The buffers are shared by the process, so the pattern is wiped back to zero for later tests
    // that read them.
    std::fill(raw.begin(), raw.begin() + 50 * 1810 * 2, uint8_t(0));
}

TEST_F(ReceptionWindowTest, ReceptionCommandsFromButtonsAndMenu)
{
    auto window = open();
    engine.clearCalls();
    // Scroll set away from the top, to see Start and then Clear bring it back to 0.
    control<QScrollBar>(*window, "verticalScrollBar")->setValue(500);
    chooseCommand(*window, "ControlStart", 0);
    EXPECT_TRUE(window->receptionStarted());
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->value(), 0);

    control<QScrollBar>(*window, "verticalScrollBar")->setValue(500);
    chooseCommand(*window, "ControlClear");
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->value(), 0);
    EXPECT_TRUE(window->receptionStarted()) << "Clear leaves the reception state";

    chooseCommand(*window, "ControlStop", 0);
    EXPECT_FALSE(window->receptionStarted());
    // Each of the three commands makes exactly one engine call, in the order chosen.
    EXPECT_EQ(engine.calls(), QStringList({"DoFaxStart()", "ClearTheFaxScreen()", "DoFaxStop()"}));
}

namespace {
// The object names of the content area's controls that are shown, in creation order.
QStringList visibleControls(const rv::ReceiveWindow &window)
{
    QStringList names;
    // Only direct children of the content area, so widgets nested inside other controls are not
    // counted.
    for (const QWidget *control : window.centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (control->isVisible())
            names << control->objectName();
    return names;
}
} // namespace

TEST_F(ReceptionWindowTest, HidingAndShowingTheControls)
{
    auto window = open();
    window->show();
    QApplication::processEvents();
    // The default content size, 876 × 710; the expected geometries below are laid out for it.
    ASSERT_EQ(window->centralWidget()->size(), QSize(876, 710));
    QAction *item = rv::MenuCommands::instance().command(window.get(), "EditHideControls");
    ASSERT_NE(item, nullptr);

    const QStringList visibleBefore = visibleControls(*window);
    // At least 50 visible controls, so hiding them has a real effect to check.
    EXPECT_GE(visibleBefore.size(), 50);
    EXPECT_TRUE(chooseCommand(*window, "EditHideControls"));
    EXPECT_TRUE(window->controlsHidden());
    // Hidden: the canvas starts at the top-left corner, and the scroll bars run along the right
    // and bottom edges.
    EXPECT_EQ(control<rv::Canvas>(*window, "faxImageCanvas")->geometry(), QRect(0, 0, 859, 694));
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->geometry(), QRect(854, 0, 20, 694));
    EXPECT_EQ(control<QScrollBar>(*window, "horizontalScrollBar")->geometry(), QRect(0, 694, 858, 15));
    EXPECT_EQ(visibleControls(*window), QStringList({"faxImageCanvas", "verticalScrollBar", "horizontalScrollBar"}))
        << "every control of the panel is hidden";
    EXPECT_EQ(item->text(), "Show Controls");

    EXPECT_TRUE(chooseCommand(*window, "EditHideControls"));
    // Shown again: the canvas starts below the panel at y 219 and is 694 − 219 = 475 high.
    EXPECT_EQ(control<rv::Canvas>(*window, "faxImageCanvas")->geometry(), QRect(20, 219, 839, 475));
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->geometry(), QRect(854, 219, 20, 475));
    EXPECT_EQ(control<QScrollBar>(*window, "horizontalScrollBar")->geometry(), QRect(20, 694, 838, 15));
    EXPECT_EQ(visibleControls(*window), visibleBefore);
    EXPECT_EQ(item->text(), "Hide Controls");

    // Resized while hidden: showing gives the design layout of the new size.
    chooseCommand(*window, "EditHideControls");
    // The frame's own size is added so that the content area comes out at exactly 1000 × 800.
    const QSize frameExtra = window->size() - window->centralWidget()->size();
    window->resize(QSize(1000, 800) + frameExtra);
    QApplication::processEvents();
    chooseCommand(*window, "EditHideControls");
    // From the 876 × 710 layout the canvas grows by 124 in width and 90 in height: 839 + 124 = 963
    // and 475 + 90 = 565.
    EXPECT_EQ(control<rv::Canvas>(*window, "faxImageCanvas")->geometry(), QRect(20, 219, 963, 565));
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->geometry(), QRect(978, 219, 20, 565));
    EXPECT_EQ(control<QScrollBar>(*window, "horizontalScrollBar")->geometry(), QRect(20, 784, 962, 15));
}

TEST_F(ReceptionWindowTest, WheelMovesTheScrollBarAndTheGain)
{
    auto window = open();
    services.settings.receive.invertScrollWheel = false;
    turnWheel(*window, "faxImageCanvas", {7, 3});
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->value(), 3) << "only the vertical steps count";
    services.settings.receive.invertScrollWheel = true;
    // Inverted, the same three steps move the bar back from 3 to 0.
    turnWheel(*window, "verticalScrollBar", {0, 3});
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->value(), 0);
    control<QScrollBar>(*window, "verticalScrollBar")->setValue(4000);
    turnWheel(*window, "faxImageCanvas", {0, -3});
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->value(), 4000) << "the bar holds its range";
    // Over the gain slider the wheel moves the gain instead of the picture.
    turnWheel(*window, "inputGainSlider", {0, 20});
    EXPECT_EQ(control<QSlider>(*window, "inputGainSlider")->value(), 80);
    services.settings.receive.invertScrollWheel = false;
}

TEST_F(ReceptionWindowTest, CanvasShowsTheDecodeBitmapAndRecordsItsScale)
{
    auto window = open();
    // The bitmap is read as 32-bit pixels with rows 1810 pixels apart, so index 1810 × 10 + 20 is
    // column 20 of row 10.
    auto *pixels = reinterpret_cast<uint32_t *>(ReceiveBuffers::process().bitmapFirstRow());
    pixels[1810 * 10 + 20] = 0xFF112233u;
    QImage shown = control<rv::Canvas>(*window, "faxImageCanvas")->grab().toImage();
    EXPECT_EQ(shown.pixel(20, 10), 0xFF112233u);
    // Its neighbour shows white, as does the rest of the bitmap.
    EXPECT_EQ(shown.pixel(21, 10), 0xFFFFFFFFu);
    EXPECT_EQ(window->drawRatio(), 1.0);

    // Zoom 2 doubles the drawing: the pixel appears at (40, 20), and drawRatio follows the setting
    // at the next paint with no call to the window.
    services.settings.receive.zoomFactor = 2.0;
    shown = control<rv::Canvas>(*window, "faxImageCanvas")->grab().toImage();
    EXPECT_EQ(shown.pixel(40, 20), 0xFF112233u);
    EXPECT_EQ(window->drawRatio(), 2.0);
    // Set back to white, since the bitmap is shared with later tests.
    pixels[1810 * 10 + 20] = 0xFFFFFFFFu;

    control<QPushButton>(*window, "zoomInButton")->click();
    // One Zoom In step goes from 2.0 to 2.5.
    EXPECT_DOUBLE_EQ(services.settings.receive.zoomFactor, 2.5);
    chooseCommand(*window, "EditZoomReset");
    EXPECT_EQ(services.settings.receive.zoomFactor, 1.0);
}

// Counts the paints a widget gets and the area they renew.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;
    QRegion renewed;
    void clear()
    {
        paints = 0;
        renewed = QRegion();
    }

protected:
    // Returns false so that each paint still reaches the widget; the counter only watches.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            // Regions add up, so the bounding rectangle covers every area painted since the last
            // clear().
            renewed += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }
};

// Lets every repaint that was asked for happen.
void paintWhatIsOwed()
{
    // Three rounds of posting and processing, so that updates queued while the first round is
    // handled are painted too.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// The status tick and the refresh repaint only what has news: the spectrum
// when the engine has a new frame (never what lies under it), the picture
// in the rows that changed, at every rotation.
TEST_F(ReceptionWindowTest, NothingRepaintsWithoutNews)
{
    auto window = open();
    control<QTimer>(*window, "statusTimer")->stop(); // the test runs the ticks itself
    control<QTimer>(*window, "refreshTimer")->stop();
    window->show();
    // An unexposed window gets no paint events, and every count would be zero without this wait.
    ASSERT_TRUE(waitFor([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    // A first spectrum frame and refresh are painted before the counters start, so only later news
    // counts.
    engine.setValue("spectrumLevel", -50);
    runOut(*window, "statusTimer");
    runOut(*window, "refreshTimer");
    paintWhatIsOwed();

    PaintCounter picture(control<rv::Canvas>(*window, "faxImageCanvas")),
        spectrum(control<rv::Canvas>(*window, "spectrumCanvas")),
        underSpectrum(control<rv::Canvas>(*window, "spectrumCanvas")->parentWidget());
    // One simulated second: four status ticks and one refresh, then the owed paints.
    auto ticks = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            for (int quarter = 0; quarter < 4; ++quarter)
                runOut(*window, "statusTimer");
            runOut(*window, "refreshTimer");
        }
        paintWhatIsOwed();
    };
    // Each rotation is set and painted first; three quiet seconds must then paint neither the
    // picture, nor the spectrum, nor its parent.
    for (int rotation = 0; rotation < 4; ++rotation) {
        control<QComboBox>(*window, "rotationPopup")->setCurrentIndex(rotation);
        paintWhatIsOwed();
        picture.clear();
        spectrum.clear();
        underSpectrum.clear();
        ticks(3);
        EXPECT_EQ(picture.paints, 0) << rotation * 90 << "°";
        EXPECT_EQ(spectrum.paints, 0) << rotation * 90 << "°";
        EXPECT_EQ(underSpectrum.paints, 0) << rotation * 90 << "°";
    }

    // A changed level is a new spectrum frame.
    engine.setValue("spectrumLevel", -40);
    ticks(1);
    EXPECT_EQ(spectrum.paints, 1) << "a new frame";
    EXPECT_EQ(underSpectrum.paints, 0) << "the spectrum covers its own area";

    control<QComboBox>(*window, "rotationPopup")->setCurrentIndex(0);
    paintWhatIsOwed();
    picture.clear();
    engine.setValue("lineCount", 200);
    ticks(1);
    // 200 lines from row 0: the renewed area is 205 rows high, including 5 rows below the new
    // ones.
    EXPECT_EQ(picture.renewed.boundingRect(), QRect(0, 0, 839, 205)) << "the new rows";
    picture.clear();
    engine.setValue("lineCount", 300);
    ticks(1);
    EXPECT_EQ(picture.renewed.boundingRect(), QRect(0, 100, 839, 205)) << "100 rows above the new ones and 5 below";
}

TEST_F(ReceptionWindowTest, SpectrumColourMenu)
{
    auto window = open();
    QWidget *spectrum = control<QWidget>(*window, "spectrumCanvas");
    // A mouse context-menu event at (3, 3) opens the colour menu as the active popup.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(3, 3), spectrum->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(spectrum, &rightClick);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // As the prompts below show, the first entry sets the bar colour and the third the tick
    // colour.
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[0]->text(), "Set specrum color");

    dialogs.colorAnswer = QColor(10, 20, 30);
    menu->actions()[2]->trigger();
    EXPECT_EQ(services.settings.spectrum.tickColor, QColor(10, 20, 30));
    // An invalid colour is the dialog's cancel answer, so the bar colour must stay as it was.
    dialogs.colorAnswer = QColor();
    const QColor before = services.settings.spectrum.barColor;
    menu->actions()[0]->trigger();
    menu->close();
    EXPECT_EQ(services.settings.spectrum.barColor, before) << "cancelled";
    EXPECT_EQ(dialogs.colorPrompts, QStringList({"Select Spectrum Tick Color", "Select Spectrum Color"}));
}

TEST_F(ReceptionWindowTest, CloseReleasesTheAudioListener)
{
    auto window = open();
    engine.clearCalls();
    EXPECT_TRUE(window->close());
    // Closing makes exactly one engine call.
    EXPECT_EQ(engine.calls(), QStringList{"CloseUdpAudioListener()"});
}
