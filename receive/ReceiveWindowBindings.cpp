// How the receive window's controls and menu items reach its handlers: each
// control event runs the handler its row of the control table names, under
// the handler's name, and each menu command the window's method for its
// item, under the item's name (base/Handler.h, base/MenuCommands.h).
#include "receive/ReceiveWindow.h"

#include "base/ControlEvents.h"
#include "base/MenuCommands.h"
#include "receive/ReceiveControl.h"

#include <QAction>
#include <QTimer>

#include <variant>

namespace rv {

namespace {

using MenuCommand = bool (ReceiveWindow::*)();
using IndexedMenuCommand = bool (ReceiveWindow::*)(int64_t index);

struct MenuCommandBinding {
    const char *item;
    std::variant<MenuCommand, IndexedMenuCommand> command;
};

} // namespace

// Qt's own signals for what Qt signals (a click, a box or popup that changes,
// also when set in code, a slider that moves, an edited text, a timer);
// ControlEvents for the events Qt has no signal for (wheel, mouse down,
// paint, the right-click menu).
void ReceiveWindow::bindHandlers()
{
    for (const ReceiveControl &row : receiveControls()) {
        QObject *control = findChild<QObject *>(QLatin1String(row.name));
        if (row.changed.method)
            bindChange(row, control);
        if (auto *widget = qobject_cast<QWidget *>(control))
            bindControlEvents(row, widget);
    }
}

void ReceiveWindow::bindChange(const ReceiveControl &row, QObject *control)
{
    switch (row.kind) {
    case ReceiveControlKind::PushButton:
        bindHandler(qobject_cast<QPushButton *>(control), &QPushButton::clicked, this, row.changed);
        break;
    case ReceiveControlKind::CheckBox:
        bindHandler(qobject_cast<QCheckBox *>(control), &QCheckBox::toggled, this, row.changed);
        break;
    case ReceiveControlKind::PopupMenu:
        bindHandler(qobject_cast<QComboBox *>(control), &QComboBox::currentIndexChanged, this, row.changed);
        break;
    case ReceiveControlKind::Slider:
    case ReceiveControlKind::VerticalScrollBar:
    case ReceiveControlKind::HorizontalScrollBar:
        bindHandler(qobject_cast<QAbstractSlider *>(control), &QAbstractSlider::valueChanged, this, row.changed);
        break;
    case ReceiveControlKind::TextField:
        bindHandler(qobject_cast<QLineEdit *>(control), &QLineEdit::textChanged, this, row.changed);
        break;
    case ReceiveControlKind::Timer:
        bindHandler(qobject_cast<QTimer *>(control), &QTimer::timeout, this, row.changed);
        break;
    case ReceiveControlKind::ProgressBar:
    case ReceiveControlKind::Canvas:
    case ReceiveControlKind::Label:
        Q_UNREACHABLE(); // none of these signals a change of its own
    }
}

void ReceiveWindow::bindControlEvents(const ReceiveControl &row, QWidget *control)
{
    ControlEvents &events = *m_events;
    if (row.wheeled.method)
        events.bindMouseWheel(control, {this, row.wheeled});
    if (row.pressed.method)
        events.bindMouseDown(control, {this, row.pressed});
    auto *canvas = qobject_cast<Canvas *>(control);
    if (!canvas)
        return;
    if (row.painted.method) {
        events.bindPaint(canvas, {this, row.painted});
        // A painted canvas paints every pixel it covers, so nothing under it is repainted with it.
        canvas->setAttribute(Qt::WA_OpaquePaintEvent);
    }
    if (row.menuBuilt.method)
        events.bindMenuBuild(canvas, {this, row.menuBuilt});
    if (row.menuChosen.method)
        events.bindMenuChoice(canvas, {this, row.menuChosen});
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
        {"ControlListSoundDevices", &ReceiveWindow::listSoundDevicesCommand},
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
    for (const MenuCommandBinding &binding : bindings)
        std::visit([&](auto command) { commands.add(this, binding.item, command); }, binding.command);
    commands.setEnablingStep(this, handler<&ReceiveWindow::enableMenuItems>);
}

QAction *ReceiveWindow::menuCommandAction(const char *itemName) const
{
    return MenuCommands::instance().command(this, QLatin1String(itemName));
}

} // namespace rv
