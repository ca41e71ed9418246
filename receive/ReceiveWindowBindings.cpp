// How the receive window's controls and menu items reach its handlers: each
// control event and each menu command runs the window's method named after
// it (control and event, or "_" item "_Action"), guarded by runHandler.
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

// A menu command is the window's method named after its item.
#define MENU_COMMAND(item)                                                                                             \
    MenuCommandBinding                                                                                                 \
    {                                                                                                                  \
#item, &ReceiveWindow::_##item##_Action                                                                        \
    }

const std::vector<MenuCommandBinding> &menuCommands()
{
    static const std::vector<MenuCommandBinding> commands = {
        MENU_COMMAND(EditCopyImage),
        MENU_COMMAND(FileSetImageSaveDirectory),
        MENU_COMMAND(FileDecodeAudioFile),
        MENU_COMMAND(ControlShiftLeft),
        MENU_COMMAND(ControlShiftLeftMore),
        MENU_COMMAND(ControlShiftLeftMost),
        MENU_COMMAND(ControlShiftRight),
        MENU_COMMAND(ControlShiftRightMore),
        MENU_COMMAND(ControlShiftRightMost),
        MENU_COMMAND(ControlSlantLeft),
        MENU_COMMAND(ControlSlantLeftMost),
        MENU_COMMAND(ControlSlantLeftMore),
        MENU_COMMAND(ControlSlantRight),
        MENU_COMMAND(ControlSlantRightMore),
        MENU_COMMAND(ControlSlantRightMost),
        MENU_COMMAND(ControlZoomIn),
        MENU_COMMAND(ControlZoomOut),
        MENU_COMMAND(FileSaveTimestampedImage),
        MENU_COMMAND(ControlStart),
        MENU_COMMAND(ControlStop),
        MENU_COMMAND(ControlClear),
        MENU_COMMAND(ControlAuto),
        MENU_COMMAND(ControlAutoSave),
        MENU_COMMAND(ControlFreeRun),
        MENU_COMMAND(ControlInvert),
        MENU_COMMAND(EditHideControls),
        MENU_COMMAND(FileStopDecodingAudioFile),
        MENU_COMMAND(EditZoomReset),
        MENU_COMMAND(EditViewSavedImages),
        MENU_COMMAND(EditViewNextSavedImage),
        MENU_COMMAND(EditViewPreviousSavedImage),
    };
    return commands;
}

#undef MENU_COMMAND

} // namespace

// Runs `handler` whenever `sender` emits `signal`.
template <class Sender, class Signal>
void ReceiveWindow::BindHandler(Sender *sender, Signal signal, const char *handlerName,
                                void (ReceiveWindow::*handler)())
{
    connect(sender, signal, this,
            [this, handlerName, handler] { runHandler(handlerName, [this, handler] { (this->*handler)(); }); });
}

// A handler is the window's method named after its control and event.
#define RV_BIND(control, signal, event)                                                                                \
    BindHandler(control(), signal, #control "_" #event, &ReceiveWindow::control##_##event)

// Qt's own signals for what Qt signals (a click, a box or popup that changes,
// also when set in code, a slider that moves, a timer); ControlEvents for the
// events Qt has no signal for (wheel, mouse down, paint, the right-click menu).
void ReceiveWindow::BindHandlers()
{
    RV_BIND(soundInputPopup, &QComboBox::currentIndexChanged, Change);
    RV_BIND(inputGainSlider, &QSlider::valueChanged, ValueChanged);
    RV_BIND(statusTimer, &QTimer::timeout, Action);
    RV_BIND(slantRightLittleButton, &QPushButton::clicked, Action);
    RV_BIND(slantRightButton, &QPushButton::clicked, Action);
    RV_BIND(slantRightLotButton, &QPushButton::clicked, Action);
    RV_BIND(slantLeftLittleButton, &QPushButton::clicked, Action);
    RV_BIND(slantLeftButton, &QPushButton::clicked, Action);
    RV_BIND(slantLeftLotButton, &QPushButton::clicked, Action);
    RV_BIND(shiftRightLittleButton, &QPushButton::clicked, Action);
    RV_BIND(shiftRightButton, &QPushButton::clicked, Action);
    RV_BIND(shiftRightLotButton, &QPushButton::clicked, Action);
    RV_BIND(shiftLeftLittleButton, &QPushButton::clicked, Action);
    RV_BIND(shiftLeftButton, &QPushButton::clicked, Action);
    RV_BIND(shiftLeftLotButton, &QPushButton::clicked, Action);
    RV_BIND(refreshTimer, &QTimer::timeout, Action);
    RV_BIND(verticalScrollBar, &QScrollBar::valueChanged, ValueChanged);
    RV_BIND(zoomOutButton, &QPushButton::clicked, Action);
    RV_BIND(zoomInButton, &QPushButton::clicked, Action);
    RV_BIND(clearButton, &QPushButton::clicked, Action);
    RV_BIND(modePopup, &QComboBox::currentIndexChanged, Change);
    RV_BIND(iocPopup, &QComboBox::currentIndexChanged, Change);
    RV_BIND(autoSaveBox, &QCheckBox::toggled, Action);
    RV_BIND(autoModeBox, &QCheckBox::toggled, Action);
    RV_BIND(invertBox, &QCheckBox::toggled, Action);
    RV_BIND(saveFormatPopup, &QComboBox::currentIndexChanged, Change);
    RV_BIND(saveButton, &QPushButton::clicked, Action);
    RV_BIND(freeRunBox, &QCheckBox::toggled, Action);
    RV_BIND(startButton, &QPushButton::clicked, Action);
    RV_BIND(stopButton, &QPushButton::clicked, Action);
    RV_BIND(horizontalScrollBar, &QScrollBar::valueChanged, ValueChanged);
    RV_BIND(slantResetButton, &QPushButton::clicked, Action);
    RV_BIND(offsetResetButton, &QPushButton::clicked, Action);
    RV_BIND(lpmPopup, &QComboBox::currentIndexChanged, Change);
    RV_BIND(rotationPopup, &QComboBox::currentIndexChanged, Change);
    RV_BIND(scheduleButton, &QPushButton::clicked, Action);
    RV_BIND(rangeCorrectionBox, &QCheckBox::toggled, Action);
    RV_BIND(zoomResetButton, &QPushButton::clicked, Action);
    RV_BIND(clearFrequencyButton, &QPushButton::clicked, Action);
    RV_BIND(frequencyField, &QLineEdit::textChanged, TextChange);

    ControlEvents &events = *m_events;
    events.bindMouseWheel(inputGainSlider(), "inputGainWheeled",
                          std::bind_front(&ReceiveWindow::inputGainWheeled, this));
    events.bindMouseWheel(faxImageCanvas(), "faxImageWheeled", std::bind_front(&ReceiveWindow::faxImageWheeled, this));
    events.bindMouseWheel(verticalScrollBar(), "verticalScrollWheeled",
                          std::bind_front(&ReceiveWindow::verticalScrollWheeled, this));
    events.bindMouseDown(slantLabel(), "copySlantText", std::bind_front(&ReceiveWindow::copySlantText, this));
    events.bindPaint(faxImageCanvas(), "paintFaxImage", std::bind_front(&ReceiveWindow::paintFaxImage, this));
    events.bindPaint(spectrumCanvas(), "paintSpectrum", std::bind_front(&ReceiveWindow::paintSpectrum, this));
    // Both paint every pixel they cover, so nothing under them is repainted with them.
    faxImageCanvas()->setAttribute(Qt::WA_OpaquePaintEvent);
    spectrumCanvas()->setAttribute(Qt::WA_OpaquePaintEvent);
    events.bindMenuBuild(spectrumCanvas(), "buildSpectrumMenu",
                         std::bind_front(&ReceiveWindow::buildSpectrumMenu, this));
    events.bindMenuChoice(spectrumCanvas(), "spectrumMenuChosen",
                          std::bind_front(&ReceiveWindow::spectrumMenuChosen, this));
}

#undef RV_BIND

// Each command runs under its own name; the menu bar offers a command that
// answers false to the application object next.
void ReceiveWindow::AddMenuHandlers()
{
    MenuCommands &commands = MenuCommands::instance();
    for (const MenuCommandBinding &binding : menuCommands()) {
        const QByteArray name = '_' + QByteArray(binding.item) + "_Action";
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
    commands.setEnablingStep(this,
                             [this] { runHandler("Event_EnableMenuItems", [this] { Event_EnableMenuItems(); }); });
}

QAction *ReceiveWindow::MenuCommandAction(const char *itemName) const
{
    return MenuCommands::instance().command(this, QLatin1String(itemName));
}

} // namespace rv
