#include "Controls.h"
#include "LogCapture.h"
#include "QuietDialogs.h"
#include "RecordingEngine.h"
#include "TestServices.h"
#include "WaitFor.h"

#include "base/MenuCommands.h"
#include "receive/ReceiveWindow.h"
#include "reception/OpenStep.h"
#include "reception/ReceiveBuffers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QMenu>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QWindow>

#include <cmath>
#include <memory>

using rv::ReceiveBuffers;

namespace {

QString address(const void *p)
{
    return QString::asprintf("%p", p);
}

// A receive window opened against the recording engine, with the settings
// that a fresh preferences file gives.
class ReceptionWindowTest : public ::testing::Test {
protected:
    ReceptionWindowTest() { services.settings.saving.saveDirectory = QStringLiteral("/tmp"); }

    std::unique_ptr<rv::ReceiveWindow> open()
    {
        auto window = std::make_unique<rv::ReceiveWindow>(rv::WindowCreation{}, services.receiveWindow());
        window->Event_Open();
        return window;
    }

    RecordingEngine engine;
    QuietDialogs dialogs;
    TestServices services;
};

} // namespace

TEST_F(ReceptionWindowTest, OpenStepSetsUpTheEngineAndASecondWindowReusesTheBuffers)
{
    services.settings.saving.saveDirectory.clear();
    services.settings.audio.customFilter = true;
    services.settings.audio.filterLength = 24;
    services.settings.audio.filterDecay = 0.03;
    const unsigned char oneInput[1024] = {0, 0, 0, 0, 1};
    engine.setDevice(0, oneInput, "Built-in Microphone");
    engine.setValue("deviceCount", 1);
    const QStringList listingDevices = {"BuildSoundDeviceList()",
                                        "GetSoundDeviceInfo(0)",
                                        "GetSoundDeviceInfo(0)",
                                        "StopSoundInput()",
                                        "SetAudioStreamingStatus(0, 48000)",
                                        "StartSoundInput(0)"};
    auto first = open();

    ReceiveBuffers &buffers = ReceiveBuffers::process();
    // The controls show the stored settings, which then take effect: the
    // settings go once more, the speed on its own.
    const QStringList settingsAndStoredControls = {
        "SetFaxSettings(0, 0, 0, 1, 0, 1.01519)",
        "SetFaxSettings(0, 0, 0, 1, 0, 1.01519)",
        "SetLPM(120)",
    };
    EXPECT_EQ(engine.calls(),
              QStringList({
                  "StartSoundInput(0)",
                  "CreateFaxBackgroundThread(" + address(buffers.rawLines().data()) + ")",
              }) + settingsAndStoredControls.mid(0, 1) +
                  listingDevices + settingsAndStoredControls.mid(1) +
                  QStringList({
                      "SetFaxBitmap(" + address(buffers.bitmapFirstRow()) + ", 7240, 4)",
                      "SetFaxFilterValues(24, 0.03)",
                  }));
    EXPECT_EQ(dialogs.messages, QStringList{rv::OpenStep::missingSaveFolderText()});
    EXPECT_EQ(first->satellite().latest().elevation, -999.0);
    EXPECT_EQ(first->drawRatio(), 1.0);
    EXPECT_EQ(first->audioInput().audioStreamRate, 48000);
    EXPECT_EQ(control<QLabel>(*first, "slantLabel")->text(), "1");
    EXPECT_EQ(control<QLabel>(*first, "offsetLabel")->text(), "0");
    EXPECT_EQ(first->receivedFax().rawLines.size(), 10'000'000u);
    EXPECT_EQ(first->receivedFax().picture.size(), QSize(1810, 4000));
    EXPECT_EQ(first->receivedFax().picture.constBits(), buffers.bitmapFirstRow());
    first->close();
    first.reset();

    engine.clearCalls();
    services.settings.audio.customFilter = false;
    services.settings.saving.saveDirectory = QStringLiteral("/tmp");
    auto second = open();
    EXPECT_EQ(engine.calls(),
              QStringList{"StartSoundInput(0)"} + settingsAndStoredControls.mid(0, 1) + listingDevices +
                  settingsAndStoredControls.mid(1))
        << "the engine keeps the buffers and the bitmap it has";
    EXPECT_EQ(second->receivedFax().rawLines.data(), buffers.rawLines().data());
    EXPECT_EQ(dialogs.messages.size(), 1) << "a save folder is set now";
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
    EXPECT_EQ(control<QComboBox>(*window, "lpmPopup")->currentIndex(), 0);

    window->refreshTick();
    EXPECT_EQ(services.settings.windows.receiveWindowWidth, 1000);
    EXPECT_EQ(services.settings.windows.receiveWindowHeight, 710);
}

TEST_F(ReceptionWindowTest, FaxSettingsTupleAndLabels)
{
    auto window = open();
    window->SetOffset(25);
    engine.clearCalls();
    services.settings.receive.faxType = 2;
    services.settings.receive.invertFax = true;
    services.settings.receive.freeRun = true;
    services.settings.receive.slantFactor = 0.8;
    window->UpdateFaxSettings();
    EXPECT_EQ(control<QLabel>(*window, "slantLabel")->text(), "1.25");
    EXPECT_EQ(control<QLabel>(*window, "offsetLabel")->text(), "-25");

    services.settings.receive.slantFactor = std::nan("");
    services.settings.receive.faxType = 9;
    window->UpdateFaxSettings();
    EXPECT_EQ(engine.calls(),
              QStringList({"SetFaxSettings(25, 2, 1, 0, 1, 0.812152)", "SetFaxSettings(25, 0, 1, 1, 1, 1.01519)"}))
        << "auto is 0 in satellite mode; a damaged slant and fax type are repaired first";
    EXPECT_EQ(services.settings.receive.slantFactor, 1.0);
}

TEST_F(ReceptionWindowTest, StatusTitles)
{
    auto window = open();
    window->statusTick();
    EXPECT_EQ(window->windowTitle(), "Korvane ZO Rivadur Evu   Receiving Line: 0");
    EXPECT_EQ(window->receivedFax().message, "Receiving");
    EXPECT_EQ(engine.callsNamed("GetFaxSpectrum"), QStringList{"GetFaxSpectrum(246)"});

    engine.setValue("lineCount", 120);
    engine.setText("message", "Receiving 120 LPM");
    engine.setValue("lostPackets", 17);
    window->audioInput().isStreamingAudio = true;
    services.settings.links.controlType = rv::kSdrUnoPlugin;
    window->statusTick();
    EXPECT_EQ(window->windowTitle(), "Korvane ZO Rivadur Evu   Receiving 120 LPM Line: 120 Lost: 17");
    services.settings.links.controlType = rv::kSdrDxControl;
    window->statusTick();
    EXPECT_EQ(window->windowTitle(), "Korvane ZO Rivadur Evu   Receiving 120 LPM Line: 120 No stream")
        << "no control but the sdrUNO plug-in's opens the stream";

    window->audioInput().isStreamingAudio = false;
    services.settings.receive.faxType = 2;
    window->SetTheSatelliteDistance(980, 12.5, 5.5, -12.25, 850, 77);
    window->receivedFax().phasing.faxHasStarted = true;
    engine.setValue("lineCount", 30);
    window->statusTick();
    EXPECT_EQ(window->windowTitle(), "Korvane ZO Rivadur Evu   Phasing Line: 30 980 km 12.5 deg +05.50 -012.25 850 77");
    EXPECT_EQ(window->receivedFax().phasing.lastPhasedLine, 0) << "satellite pictures are not phased";
    engine.setValue("lineCount", 120);

    window->audioFile().active = true;
    window->statusTick();
    EXPECT_FALSE(window->audioFile().active) << "a progress of 0 means the file is done";

    EXPECT_EQ(window->windowTitle(),
              "Korvane ZO Rivadur Evu   Receiving 120 LPM Line: 120 980 km 12.5 deg +05.50 -012.25 850 77")
        << "past the phasing lines the picture is received";

    window->savedImages().show({QFileInfo("/a.png"), QFileInfo("/b.png"), QFileInfo("/c.png")}, 1);
    window->statusTick();
    EXPECT_EQ(window->windowTitle(), "Viewing image 2 of 3 980 km 12.5 deg +05.50 -012.25 850 77");
}

// The engine reports a start only once its fax is in the buffers, and keeps
// a finished fax there until its finish is read: a start and a finish read in
// one tick belong to one fax, which the window has not polled while the
// engine decoded it. The fax is phased first, then saved.
TEST_F(ReceptionWindowTest, AFaxStartedAndFinishedBetweenTwoTicksIsPhasedBeforeItIsSaved)
{
    auto window = open();
    rv::PhasingCounters &phasing = window->receivedFax().phasing;
    phasing.faxHasStarted = false;
    phasing.lastPhasedLine = 46;
    phasing.syncCorrArray = {5, 6};
    LogCapture log;
    engine.setValue("lineCount", 200);
    engine.setValue("savedReadyTime", 1700000000);
    engine.setValue("startTime", 1700000600);
    window->statusTick();

    EXPECT_EQ(log.lines, QStringList({"Fax started 3782845400"}));
    EXPECT_EQ(window->receivedFax().startTime, 1700000600.0 + 2082844800.0);
    EXPECT_TRUE(phasing.faxHasStarted);
    EXPECT_TRUE(phasing.syncCorrArray.empty());

    for (int tick = 0; tick < 9 && phasing.faxHasStarted; ++tick)
        window->statusTick();
    EXPECT_FALSE(phasing.faxHasStarted) << "phased";
    EXPECT_EQ(log.lines, QStringList({"Fax started 3782845400"})) << "the finish waits for the next tick";
    window->statusTick();
    EXPECT_EQ(log.lines, QStringList({"Fax started 3782845400", "Fax finished 3782844800"}));
}

// Start pressed in Auto mode and Auto Save begins a picture that holds no
// fax: when the start signal ends it, it is not saved; the fax is.
TEST_F(ReceptionWindowTest, APictureBegunByStartIsNotSavedWhenTheStartSignalEndsIt)
{
    QTemporaryDir images;
    services.settings.saving.saveDirectory = images.path();
    auto window = open();
    control<QCheckBox>(*window, "autoModeBox")->setChecked(true);
    control<QCheckBox>(*window, "autoSaveBox")->setChecked(true);
    control<QPushButton>(*window, "startButton")->click();
    engine.setValue("lineCount", 21);
    engine.setValue("savedReadyTime", 1700000000);
    window->statusTick();
    EXPECT_TRUE(QDir(images.path()).entryList(QDir::Files).isEmpty());

    engine.setValue("startTime", 1700000010);
    engine.setValue("lineCount", 300);
    for (int tick = 0; tick < 20 && (tick == 0 || window->receivedFax().phasing.faxHasStarted); ++tick)
        window->statusTick();
    engine.setValue("savedReadyTime", 1700000600);
    window->statusTick();
    EXPECT_EQ(QDir(images.path()).entryList(QDir::Files).size(), 1) << "the fax is saved";
}

TEST_F(ReceptionWindowTest, StartIsOnlyPolledInAutoMode)
{
    auto window = open();
    control<QCheckBox>(*window, "autoModeBox")->setChecked(false);
    engine.setValue("startTime", 1700000600);
    engine.setText("message", "Start 120");
    control<QScrollBar>(*window, "verticalScrollBar")->setValue(700);
    window->statusTick();
    EXPECT_FALSE(window->receivedFax().phasing.faxHasStarted);
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->value(), 700)
        << "without Auto a start text scrolls nothing";

    control<QCheckBox>(*window, "autoModeBox")->setChecked(true);
    window->statusTick();
    EXPECT_TRUE(window->receivedFax().phasing.faxHasStarted);
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->value(), 0);
}

TEST_F(ReceptionWindowTest, PhasingAlignsTheOffsetFromTheRawLines)
{
    auto window = open();
    // Lines 9 to 45 carry their pulse at 300, read two lines back at slant 1.
    auto raw = window->receivedFax().rawLines;
    std::fill(raw.begin(), raw.begin() + 50 * 1810 * 2, uint8_t(20));
    for (int64_t line = 9; line <= 45; ++line)
        for (int i = 300; i < 390; ++i)
            raw[size_t(std::trunc(double((line - 2) * 1810 + i) * 1.01519))] = 230;
    engine.setValue("startTime", 1700000600);
    window->statusTick();
    ASSERT_TRUE(window->receivedFax().phasing.faxHasStarted);
    engine.clearCalls();

    engine.setValue("lineCount", 46);
    for (int tick = 0; tick < 9; ++tick)
        window->statusTick();
    EXPECT_FALSE(window->receivedFax().phasing.faxHasStarted);
    EXPECT_EQ(window->receivedFax().offset, int64_t((300 + 92) * 1.0149));
    EXPECT_EQ(control<QLabel>(*window, "offsetLabel")->text(), "-397");
    EXPECT_EQ(window->owedRepaints(), 1);
    const QStringList sent = engine.callsNamed("SetFaxSettings");
    ASSERT_EQ(sent.size(), 38) << "37 running averages and the median";
    EXPECT_EQ(sent.back(), "SetFaxSettings(397, 0, 0, 1, 0, 1.01519)");
    std::fill(raw.begin(), raw.begin() + 50 * 1810 * 2, uint8_t(0));
}

TEST_F(ReceptionWindowTest, ReceptionCommandsFromButtonsAndMenu)
{
    auto window = open();
    engine.clearCalls();
    control<QScrollBar>(*window, "verticalScrollBar")->setValue(500);
    const double before = double(QDateTime::currentSecsSinceEpoch()) + 2082844800.0;
    window->_ControlStart_Action(0);
    EXPECT_TRUE(window->receptionStarted());
    EXPECT_EQ(window->satellite().autoStartState(), 1);
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->value(), 0);
    EXPECT_GE(window->receivedFax().startTime, before);
    EXPECT_LE(window->receivedFax().startTime, before + 2);

    control<QScrollBar>(*window, "verticalScrollBar")->setValue(500);
    window->_ControlClear_Action();
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->value(), 0);
    EXPECT_TRUE(window->receptionStarted()) << "Clear leaves the reception state";

    window->_ControlStop_Action(0);
    EXPECT_FALSE(window->receptionStarted());
    EXPECT_EQ(window->satellite().autoStartState(), 0);
    EXPECT_EQ(engine.calls(), QStringList({"DoFaxStart()", "ClearTheFaxScreen()", "DoFaxStop()"}));
}

TEST_F(ReceptionWindowTest, HidingAndShowingTheControls)
{
    auto window = open();
    window->show();
    QApplication::processEvents();
    ASSERT_EQ(window->centralWidget()->size(), QSize(876, 710));
    QAction *item = rv::MenuCommands::instance().command(window.get(), "EditHideControls");
    ASSERT_NE(item, nullptr);

    EXPECT_TRUE(window->_EditHideControls_Action());
    EXPECT_TRUE(window->controlsHidden());
    EXPECT_EQ(control<rv::Canvas>(*window, "faxImageCanvas")->geometry(), QRect(0, 0, 859, 694));
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->geometry(), QRect(854, 0, 20, 694));
    EXPECT_EQ(control<QScrollBar>(*window, "horizontalScrollBar")->geometry(), QRect(0, 694, 858, 15));
    EXPECT_FALSE(control<QPushButton>(*window, "startButton")->isVisible());
    EXPECT_FALSE(control<rv::Canvas>(*window, "spectrumCanvas")->isVisible());
    EXPECT_TRUE(control<rv::Canvas>(*window, "faxImageCanvas")->isVisible());
    EXPECT_EQ(item->text(), "Show Controls");

    EXPECT_TRUE(window->_EditHideControls_Action());
    EXPECT_EQ(control<rv::Canvas>(*window, "faxImageCanvas")->geometry(), QRect(20, 219, 839, 475));
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->geometry(), QRect(854, 219, 20, 475));
    EXPECT_EQ(control<QScrollBar>(*window, "horizontalScrollBar")->geometry(), QRect(20, 694, 838, 15));
    EXPECT_TRUE(control<QPushButton>(*window, "startButton")->isVisible());
    EXPECT_EQ(item->text(), "Hide Controls");

    // Resized while hidden: showing gives the design layout of the new size.
    window->_EditHideControls_Action();
    const QSize frameExtra = window->size() - window->centralWidget()->size();
    window->resize(QSize(1000, 800) + frameExtra);
    QApplication::processEvents();
    window->_EditHideControls_Action();
    EXPECT_EQ(control<rv::Canvas>(*window, "faxImageCanvas")->geometry(), QRect(20, 219, 963, 565));
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->geometry(), QRect(978, 219, 20, 565));
    EXPECT_EQ(control<QScrollBar>(*window, "horizontalScrollBar")->geometry(), QRect(20, 784, 962, 15));
}

TEST_F(ReceptionWindowTest, WheelMovesTheScrollBarAndTheGain)
{
    auto window = open();
    services.settings.receive.invertScrollWheel = false;
    EXPECT_FALSE(window->faxImageWheeled(5, 5, 7, 3));
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->value(), 3);
    services.settings.receive.invertScrollWheel = true;
    window->verticalScrollWheeled(5, 5, 0, 3);
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->value(), 0);
    control<QScrollBar>(*window, "verticalScrollBar")->setValue(4000);
    window->faxImageWheeled(5, 5, 0, -3);
    EXPECT_EQ(control<QScrollBar>(*window, "verticalScrollBar")->value(), 4000) << "the bar holds its range";
    window->inputGainWheeled(5, 5, 0, 20);
    EXPECT_EQ(control<QSlider>(*window, "inputGainSlider")->value(), 80);
    services.settings.receive.invertScrollWheel = false;
}

TEST_F(ReceptionWindowTest, CanvasShowsTheDecodeBitmapAndRecordsItsScale)
{
    auto window = open();
    auto *pixels = reinterpret_cast<uint32_t *>(ReceiveBuffers::process().bitmapFirstRow());
    pixels[1810 * 10 + 20] = 0xFF112233u;
    QImage shown = control<rv::Canvas>(*window, "faxImageCanvas")->grab().toImage();
    EXPECT_EQ(shown.pixel(20, 10), 0xFF112233u);
    EXPECT_EQ(shown.pixel(21, 10), 0xFFFFFFFFu);
    EXPECT_EQ(window->drawRatio(), 1.0);

    services.settings.receive.zoomFactor = 2.0;
    shown = control<rv::Canvas>(*window, "faxImageCanvas")->grab().toImage();
    EXPECT_EQ(shown.pixel(40, 20), 0xFF112233u);
    EXPECT_EQ(window->drawRatio(), 2.0);
    pixels[1810 * 10 + 20] = 0xFFFFFFFFu;

    control<QPushButton>(*window, "zoomInButton")->click();
    EXPECT_DOUBLE_EQ(services.settings.receive.zoomFactor, 2.5);
    window->_EditZoomReset_Action();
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
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            renewed += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }
};

// Lets every repaint that was asked for happen.
void paintWhatIsOwed()
{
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
    ASSERT_TRUE(waitFor([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    engine.setValue("spectrumLevel", -50);
    window->statusTick();
    window->refreshTick();
    paintWhatIsOwed();

    PaintCounter picture(control<rv::Canvas>(*window, "faxImageCanvas")),
        spectrum(control<rv::Canvas>(*window, "spectrumCanvas")),
        underSpectrum(control<rv::Canvas>(*window, "spectrumCanvas")->parentWidget());
    auto ticks = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            for (int quarter = 0; quarter < 4; ++quarter)
                window->statusTick();
            window->refreshTick();
        }
        paintWhatIsOwed();
    };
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

    engine.setValue("spectrumLevel", -40);
    ticks(1);
    EXPECT_EQ(spectrum.paints, 1) << "a new frame";
    EXPECT_EQ(underSpectrum.paints, 0) << "the spectrum covers its own area";

    control<QComboBox>(*window, "rotationPopup")->setCurrentIndex(0);
    paintWhatIsOwed();
    picture.clear();
    engine.setValue("lineCount", 200);
    ticks(1);
    EXPECT_EQ(picture.renewed.boundingRect(), QRect(0, 0, 839, 205)) << "the new rows";
    picture.clear();
    engine.setValue("lineCount", 300);
    ticks(1);
    EXPECT_EQ(picture.renewed.boundingRect(), QRect(0, 100, 839, 205)) << "100 rows above the new ones and 5 below";
}

TEST_F(ReceptionWindowTest, SpectrumColourMenu)
{
    auto window = open();
    QMenu menu;
    EXPECT_TRUE(window->buildSpectrumMenu(menu, 3, 3));
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_EQ(menu.actions()[0]->text(), "Set specrum color");

    dialogs.colorAnswer = QColor(10, 20, 30);
    EXPECT_TRUE(window->spectrumMenuChosen(*menu.actions()[2]));
    EXPECT_EQ(services.settings.spectrum.spectrumTickColor, QColor(10, 20, 30));
    dialogs.colorAnswer = QColor();
    const QColor before = services.settings.spectrum.spectrumColor;
    EXPECT_TRUE(window->spectrumMenuChosen(*menu.actions()[0]));
    EXPECT_EQ(services.settings.spectrum.spectrumColor, before) << "cancelled";
    EXPECT_EQ(dialogs.colorPrompts, QStringList({"Select Spectrum Tick Color", "Select Spectrum Color"}));
}

TEST_F(ReceptionWindowTest, CloseReleasesTheAudioListener)
{
    auto window = open();
    engine.clearCalls();
    EXPECT_FALSE(window->Event_CancelClose(false));
    EXPECT_EQ(engine.calls(), QStringList{"CloseUdpAudioListener()"});
}
