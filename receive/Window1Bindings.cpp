// How the receive window's controls and menu items reach its handlers: each
// control event and each menu command runs the window's method named after
// it (control and event, or "_" item "_Action"), guarded by runHandler.
#include "receive/Window1.h"

#include "base/ControlEvents.h"
#include "base/Guarded.h"
#include "base/MenuCommands.h"

#include <QAction>
#include <QTimer>

#include <variant>

namespace rv {

namespace {

// Merges the lambdas given to it into one visitor whose call operator overloads on each
// alternative, as the std::visit in AddMenuHandlers needs.
template <class... Visitors> struct Overloaded : Visitors... {
    using Visitors::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class... Visitors> Overloaded(Visitors...) -> Overloaded<Visitors...>;

// ---- Menu commands ---------------------------------------------------------

using MenuCommand = bool (Window1::*)();
using IndexedMenuCommand = bool (Window1::*)(int64_t index);

// The menu item's name, and its command either with or without the index argument.
struct MenuCommandBinding {
    const char *item;
    // The alternative is chosen by the method's type: for example, _ControlStart_Action takes an
    // int64_t and so is stored as an IndexedMenuCommand, while _EditCopyImage_Action is stored as
    // a MenuCommand.
    std::variant<MenuCommand, IndexedMenuCommand> command;
};

// A menu command is the window's method named after its item.
#define MENU_COMMAND(item)                                                                                             \
    MenuCommandBinding                                                                                                 \
    {                                                                                                                  \
#item, &Window1::_##item##_Action                                                                              \
    }

// The table is built once, on the first call, and lives to the end of the program.
// MENU_COMMAND(ControlStart) gives the item "ControlStart" and the method
// &Window1::_ControlStart_Action.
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
void Window1::BindHandler(Sender *sender, Signal signal, const char *handlerName, void (Window1::*handler)())
{
    // The window is the connection's context, so Qt drops the connection when the window is
    // destroyed. The lambda takes no arguments, so whatever the signal carries (a checked state,
    // an index, new text) is discarded and the handler reads the control itself.
    connect(sender, signal, this,
            [this, handlerName, handler] { runHandler(handlerName, [this, handler] { (this->*handler)(); }); });
}

// A handler is the window's method named after its control and event.
#define RV_BIND(control, signal, event) BindHandler(control(), signal, #control "_" #event, &Window1::control##_##event)

// Qt's own signals for what Qt signals (a click, a box or popup that changes,
// also when set in code, a slider that moves, a timer); ControlEvents for the
// events Qt has no signal for (wheel, mouse down, paint, the right-click menu).
void Window1::BindHandlers()
{
    // For example, RV_BIND(PushButton1, &QPushButton::clicked, Action) binds PushButton1() to
    // &Window1::PushButton1_Action under the name "PushButton1_Action". Each accessor looks its
    // control up by object name, so the controls must be created before this runs.
    RV_BIND(SoundInputPopupMenu, &QComboBox::currentIndexChanged, Change);
    RV_BIND(InputGainSlider, &QSlider::valueChanged, ValueChanged);
    RV_BIND(Timer1, &QTimer::timeout, Action);
    RV_BIND(PushButton1, &QPushButton::clicked, Action);
    RV_BIND(PushButton2, &QPushButton::clicked, Action);
    RV_BIND(PushButton3, &QPushButton::clicked, Action);
    RV_BIND(PushButton4, &QPushButton::clicked, Action);
    RV_BIND(PushButton5, &QPushButton::clicked, Action);
    RV_BIND(PushButton6, &QPushButton::clicked, Action);
    RV_BIND(PushButton7, &QPushButton::clicked, Action);
    RV_BIND(PushButton8, &QPushButton::clicked, Action);
    RV_BIND(PushButton9, &QPushButton::clicked, Action);
    RV_BIND(PushButton10, &QPushButton::clicked, Action);
    RV_BIND(PushButton11, &QPushButton::clicked, Action);
    RV_BIND(PushButton12, &QPushButton::clicked, Action);
    RV_BIND(Timer2, &QTimer::timeout, Action);
    RV_BIND(ScrollBarVertical, &QScrollBar::valueChanged, ValueChanged);
    RV_BIND(PushButtonZoomOut, &QPushButton::clicked, Action);
    RV_BIND(PushButtonZoomIn, &QPushButton::clicked, Action);
    RV_BIND(PushButtonClear, &QPushButton::clicked, Action);
    RV_BIND(PopupMenuMode, &QComboBox::currentIndexChanged, Change);
    RV_BIND(PopupMenuIOC, &QComboBox::currentIndexChanged, Change);
    RV_BIND(CheckBoxAutoSave, &QCheckBox::toggled, Action);
    RV_BIND(CheckBoxAutoMode, &QCheckBox::toggled, Action);
    RV_BIND(CheckBoxInvert, &QCheckBox::toggled, Action);
    RV_BIND(SaveFormatPopupMenu, &QComboBox::currentIndexChanged, Change);
    RV_BIND(PushButtonSave, &QPushButton::clicked, Action);
    RV_BIND(CheckBoxFreeRun, &QCheckBox::toggled, Action);
    RV_BIND(PushButtonStart, &QPushButton::clicked, Action);
    RV_BIND(PushButtonStop, &QPushButton::clicked, Action);
    RV_BIND(ScrollBarHorizontal, &QScrollBar::valueChanged, ValueChanged);
    RV_BIND(PushButton13, &QPushButton::clicked, Action);
    RV_BIND(PushButton14, &QPushButton::clicked, Action);
    RV_BIND(PopupMenuLPM, &QComboBox::currentIndexChanged, Change);
    RV_BIND(PopupMenuRotation, &QComboBox::currentIndexChanged, Change);
    RV_BIND(PushButtonSked, &QPushButton::clicked, Action);
    RV_BIND(CheckBoxRangeCorrection, &QCheckBox::toggled, Action);
    RV_BIND(PushButtonZoomReset, &QPushButton::clicked, Action);
    RV_BIND(PushButtonVoid, &QPushButton::clicked, Action);
    // textChanged fires for setText in code as well as for typing, so a frequency set by
    // setFrequencyText reaches the handler too.
    RV_BIND(TextFieldFrequency, &QLineEdit::textChanged, TextChange);

    // The control-events object must exist before this point, because it is dereferenced without a
    // check.
    ControlEvents &events = *m_events;
    // bind_front fixes the window as the first argument, so ControlEvents passes only the event's
    // coordinates and deltas, and the handler's answer says whether the wheel event was used.
    events.bindMouseWheel(InputGainSlider(), "InputGainSlider_MouseWheel",
                          std::bind_front(&Window1::InputGainSlider_MouseWheel, this));
    events.bindMouseWheel(FaxImageCanvas(), "FaxImageCanvas_MouseWheel",
                          std::bind_front(&Window1::FaxImageCanvas_MouseWheel, this));
    events.bindMouseWheel(ScrollBarVertical(), "ScrollBarVertical_MouseWheel",
                          std::bind_front(&Window1::ScrollBarVertical_MouseWheel, this));
    events.bindMouseDown(LabelSlant(), "LabelSlant_MouseDown", std::bind_front(&Window1::LabelSlant_MouseDown, this));
    events.bindPaint(FaxImageCanvas(), "FaxImageCanvas_Paint", std::bind_front(&Window1::FaxImageCanvas_Paint, this));
    events.bindPaint(SpectrumCanvas(), "SpectrumCanvas_Paint", std::bind_front(&Window1::SpectrumCanvas_Paint, this));
    // Both paint every pixel they cover, so nothing under them is repainted with them.
    FaxImageCanvas()->setAttribute(Qt::WA_OpaquePaintEvent);
    SpectrumCanvas()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The right-click menu is bound in two steps: one handler builds the menu and the other
    // handles the item the user chooses from it.
    events.bindMenuBuild(SpectrumCanvas(), "SpectrumCanvas_ConstructContextualMenu",
                         std::bind_front(&Window1::SpectrumCanvas_ConstructContextualMenu, this));
    events.bindMenuChoice(SpectrumCanvas(), "SpectrumCanvas_ContextualMenuAction",
                          std::bind_front(&Window1::SpectrumCanvas_ContextualMenuAction, this));
}

#undef RV_BIND

// Each command runs under its own name; the menu bar offers a command that
// answers false to the application object next.
void Window1::AddMenuHandlers()
{
    MenuCommands &commands = MenuCommands::instance();
    for (const MenuCommandBinding &binding : menuCommands()) {
        // For example, the item "ControlStart" gives the name "_ControlStart_Action", the same as
        // the name of the method it calls.
        const QByteArray name = '_' + QByteArray(binding.item) + "_Action";
        // Each command is registered with this window and its item name and always receives an
        // index; the lambda keeps its own copy of the name and the method.
        commands.add(this, QLatin1String(binding.item), [this, name, command = binding.command](int64_t index) {
            // Stays false unless the visit inside the guarded run sets it, and false sends the
            // command on to the application object.
            bool done = false;
            runHandler(name, [&] {
                // A plain command ignores the index; an indexed command receives it unchanged.
                done = std::visit(Overloaded{
                                      [&](MenuCommand method) { return (this->*method)(); },
                                      [&](IndexedMenuCommand method) { return (this->*method)(index); },
                                  },
                                  command);
            });
            return done;
        });
    }
    // The enabling pass runs under the name Event_EnableMenuItems, like the other handlers.
    commands.setEnablingStep(this,
                             [this] { runHandler("Event_EnableMenuItems", [this] { Event_EnableMenuItems(); }); });
}

QAction *Window1::MenuCommandAction(const char *itemName) const
{
    // Returns the action that AddMenuHandlers registered for this window under that item name.
    return MenuCommands::instance().command(this, QLatin1String(itemName));
}

} // namespace rv
