// How the receive window's controls and menu items reach its handlers: each
// control event runs the handler connected to it here, each menu command the
// method its item is tied to below, guarded by
// runHandler under the handler's name.
#include "receive/ReceiveWindow.h"

#include "base/ControlEvents.h"
#include "base/Guarded.h"
#include "base/MenuCommands.h"

#include <QAction>
#include <QTimer>

#include <variant>

namespace rv {

namespace {

template <class... Visitors> struct Overloaded : Visitors... {
    using Visitors::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class... Visitors> Overloaded(Visitors...) -> Overloaded<Visitors...>;

// ---- Menu commands ---------------------------------------------------------

using MenuCommand = bool (ReceiveWindow::*)();
using IndexedMenuCommand = bool (ReceiveWindow::*)(int64_t index);

struct MenuCommandBinding {
    const char *item;
    std::variant<MenuCommand, IndexedMenuCommand> command;
};

} // namespace

// Runs `handler` whenever `sender` emits `signal`.
template <class Sender, class Signal>
void ReceiveWindow::connectHandler(Sender *sender, Signal signal, const char *handlerName,
                                   void (ReceiveWindow::*handler)())
{
    connect(sender, signal, this,
            [this, handlerName, handler] { runHandler(handlerName, [this, handler] { (this->*handler)(); }); });
}

// Qt's own signals for what Qt signals (a click, a box or popup that changes,
// also when set in code, a slider that moves, a timer); ControlEvents for the
// events Qt has no signal for (wheel, mouse down, paint, the right-click menu).
void ReceiveWindow::bindHandlers()
{
    connectHandler(soundInputPopup, &QComboBox::currentIndexChanged, "soundInputChosen",
                   &ReceiveWindow::soundInputChosen);
    connectHandler(inputGainSlider, &QSlider::valueChanged, "inputGainMoved", &ReceiveWindow::inputGainMoved);
    connectHandler(statusTimer, &QTimer::timeout, "statusTick", &ReceiveWindow::statusTick);
    connectHandler(slantRightLittleButton, &QPushButton::clicked, "slantRightALittle",
                   &ReceiveWindow::slantRightALittle);
    connectHandler(slantRightButton, &QPushButton::clicked, "slantRight", &ReceiveWindow::slantRight);
    connectHandler(slantRightLotButton, &QPushButton::clicked, "slantRightALot", &ReceiveWindow::slantRightALot);
    connectHandler(slantLeftLittleButton, &QPushButton::clicked, "slantLeftALittle", &ReceiveWindow::slantLeftALittle);
    connectHandler(slantLeftButton, &QPushButton::clicked, "slantLeft", &ReceiveWindow::slantLeft);
    connectHandler(slantLeftLotButton, &QPushButton::clicked, "slantLeftALot", &ReceiveWindow::slantLeftALot);
    connectHandler(shiftRightLittleButton, &QPushButton::clicked, "shiftRightALittle",
                   &ReceiveWindow::shiftRightALittle);
    connectHandler(shiftRightButton, &QPushButton::clicked, "shiftRight", &ReceiveWindow::shiftRight);
    connectHandler(shiftRightLotButton, &QPushButton::clicked, "shiftRightALot", &ReceiveWindow::shiftRightALot);
    connectHandler(shiftLeftLittleButton, &QPushButton::clicked, "shiftLeftALittle", &ReceiveWindow::shiftLeftALittle);
    connectHandler(shiftLeftButton, &QPushButton::clicked, "shiftLeft", &ReceiveWindow::shiftLeft);
    connectHandler(shiftLeftLotButton, &QPushButton::clicked, "shiftLeftALot", &ReceiveWindow::shiftLeftALot);
    connectHandler(refreshTimer, &QTimer::timeout, "refreshTick", &ReceiveWindow::refreshTick);
    connectHandler(verticalScrollBar, &QScrollBar::valueChanged, "scrolledVertically",
                   &ReceiveWindow::scrolledVertically);
    connectHandler(zoomOutButton, &QPushButton::clicked, "zoomOutClicked", &ReceiveWindow::zoomOutClicked);
    connectHandler(zoomInButton, &QPushButton::clicked, "zoomInClicked", &ReceiveWindow::zoomInClicked);
    connectHandler(clearButton, &QPushButton::clicked, "clearClicked", &ReceiveWindow::clearClicked);
    connectHandler(modePopup, &QComboBox::currentIndexChanged, "modeChosen", &ReceiveWindow::modeChosen);
    connectHandler(iocPopup, &QComboBox::currentIndexChanged, "iocChosen", &ReceiveWindow::iocChosen);
    connectHandler(autoSaveBox, &QCheckBox::toggled, "autoSaveToggled", &ReceiveWindow::autoSaveToggled);
    connectHandler(autoModeBox, &QCheckBox::toggled, "autoModeToggled", &ReceiveWindow::autoModeToggled);
    connectHandler(invertBox, &QCheckBox::toggled, "invertToggled", &ReceiveWindow::invertToggled);
    connectHandler(saveFormatPopup, &QComboBox::currentIndexChanged, "saveFormatChosen",
                   &ReceiveWindow::saveFormatChosen);
    connectHandler(saveButton, &QPushButton::clicked, "saveClicked", &ReceiveWindow::saveClicked);
    connectHandler(freeRunBox, &QCheckBox::toggled, "freeRunToggled", &ReceiveWindow::freeRunToggled);
    connectHandler(startButton, &QPushButton::clicked, "startClicked", &ReceiveWindow::startClicked);
    connectHandler(stopButton, &QPushButton::clicked, "stopClicked", &ReceiveWindow::stopClicked);
    connectHandler(horizontalScrollBar, &QScrollBar::valueChanged, "scrolledHorizontally",
                   &ReceiveWindow::scrolledHorizontally);
    connectHandler(slantResetButton, &QPushButton::clicked, "resetSlant", &ReceiveWindow::resetSlant);
    connectHandler(offsetResetButton, &QPushButton::clicked, "resetOffset", &ReceiveWindow::resetOffset);
    connectHandler(lpmPopup, &QComboBox::currentIndexChanged, "lpmChosen", &ReceiveWindow::lpmChosen);
    connectHandler(rotationPopup, &QComboBox::currentIndexChanged, "rotationChosen", &ReceiveWindow::rotationChosen);
    connectHandler(scheduleButton, &QPushButton::clicked, "openSchedule", &ReceiveWindow::openSchedule);
    connectHandler(rangeCorrectionBox, &QCheckBox::toggled, "rangeCorrectionToggled",
                   &ReceiveWindow::rangeCorrectionToggled);
    connectHandler(zoomResetButton, &QPushButton::clicked, "zoomResetClicked", &ReceiveWindow::zoomResetClicked);
    connectHandler(clearFrequencyButton, &QPushButton::clicked, "clearFrequency", &ReceiveWindow::clearFrequency);
    connectHandler(frequencyField, &QLineEdit::textChanged, "frequencyEdited", &ReceiveWindow::frequencyEdited);

    ControlEvents &events = *m_events;
    events.bindMouseWheel(inputGainSlider, "inputGainWheeled", std::bind_front(&ReceiveWindow::inputGainWheeled, this));
    events.bindMouseWheel(faxImageCanvas, "faxImageWheeled", std::bind_front(&ReceiveWindow::faxImageWheeled, this));
    events.bindMouseWheel(verticalScrollBar, "verticalScrollWheeled",
                          std::bind_front(&ReceiveWindow::verticalScrollWheeled, this));
    events.bindMouseDown(slantLabel, "copySlantText", std::bind_front(&ReceiveWindow::copySlantText, this));
    events.bindPaint(faxImageCanvas, "paintFaxImage", std::bind_front(&ReceiveWindow::paintFaxImage, this));
    events.bindPaint(spectrumCanvas, "paintSpectrum", std::bind_front(&ReceiveWindow::paintSpectrum, this));
    // Both paint every pixel they cover, so nothing under them is repainted with them.
    faxImageCanvas->setAttribute(Qt::WA_OpaquePaintEvent);
    spectrumCanvas->setAttribute(Qt::WA_OpaquePaintEvent);
    events.bindMenuBuild(spectrumCanvas, "buildSpectrumMenu", std::bind_front(&ReceiveWindow::buildSpectrumMenu, this));
    events.bindMenuChoice(spectrumCanvas, "spectrumMenuChosen",
                          std::bind_front(&ReceiveWindow::spectrumMenuChosen, this));
}

// Each command runs under its own name; the menu bar offers a command that
// answers false to the application object next.
void ReceiveWindow::addMenuCommands()
{
    static const std::vector<MenuCommandBinding> bindings = {
        {"EditCopyImage", &ReceiveWindow::copyImageCommand},
        {"FileSetImageSaveDirectory", &ReceiveWindow::chooseSaveFolderCommand},
        {"FileDecodeAudioFile", &ReceiveWindow::decodeAudioFileCommand},
        {"ControlShiftLeft", &ReceiveWindow::shiftLeftCommand},
        {"ControlShiftLeftMore", &ReceiveWindow::shiftLeftMoreCommand},
        {"ControlShiftLeftMost", &ReceiveWindow::shiftLeftMostCommand},
        {"ControlShiftRight", &ReceiveWindow::shiftRightCommand},
        {"ControlShiftRightMore", &ReceiveWindow::shiftRightMoreCommand},
        {"ControlShiftRightMost", &ReceiveWindow::shiftRightMostCommand},
        {"ControlSlantLeft", &ReceiveWindow::slantLeftCommand},
        {"ControlSlantLeftMost", &ReceiveWindow::slantLeftMostCommand},
        {"ControlSlantLeftMore", &ReceiveWindow::slantLeftMoreCommand},
        {"ControlSlantRight", &ReceiveWindow::slantRightCommand},
        {"ControlSlantRightMore", &ReceiveWindow::slantRightMoreCommand},
        {"ControlSlantRightMost", &ReceiveWindow::slantRightMostCommand},
        {"ControlZoomIn", &ReceiveWindow::zoomInCommand},
        {"ControlZoomOut", &ReceiveWindow::zoomOutCommand},
        {"FileSaveTimestampedImage", &ReceiveWindow::saveTimestampedImageCommand},
        {"ControlStart", &ReceiveWindow::startCommand},
        {"ControlStop", &ReceiveWindow::stopCommand},
        {"ControlClear", &ReceiveWindow::clearCommand},
        {"ControlAuto", &ReceiveWindow::autoModeCommand},
        {"ControlAutoSave", &ReceiveWindow::autoSaveCommand},
        {"ControlFreeRun", &ReceiveWindow::freeRunCommand},
        {"ControlInvert", &ReceiveWindow::invertCommand},
        {"EditHideControls", &ReceiveWindow::hideControlsCommand},
        {"FileStopDecodingAudioFile", &ReceiveWindow::stopDecodingAudioFileCommand},
        {"EditZoomReset", &ReceiveWindow::zoomResetCommand},
        {"EditViewSavedImages", &ReceiveWindow::viewSavedImagesCommand},
        {"EditViewNextSavedImage", &ReceiveWindow::viewNextSavedImageCommand},
        {"EditViewPreviousSavedImage", &ReceiveWindow::viewPreviousSavedImageCommand},
    };
    MenuCommands &commands = MenuCommands::instance();
    for (const MenuCommandBinding &binding : bindings) {
        const QByteArray name = QByteArray(binding.item);
        commands.add(this, QLatin1String(binding.item), [this, name, command = binding.command](int64_t index) {
            bool done = false;
            runHandler(name, [&] {
                done = std::visit(Overloaded{
                                      [&](MenuCommand method) { return (this->*method)(); },
                                      [&](IndexedMenuCommand method) { return (this->*method)(index); },
                                  },
                                  command);
            });
            return done;
        });
    }
    commands.setEnablingStep(this, [this] { runHandler("enableMenuItems", [this] { enableMenuItems(); }); });
}

QAction *ReceiveWindow::menuCommandAction(const char *itemName) const
{
    return MenuCommands::instance().command(this, QLatin1String(itemName));
}

} // namespace rv
