#include "prefs/WindowPreferences.h"

#include "app/App.h"
#include "base/Guarded.h"
#include "prefs/PreferencesRecord.h"
#include "receive/Window1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <limits>

namespace rv {

namespace {

constexpr int kLinkControls = 7;

// Which of the seven link controls each receiver-control type shows, in the
// order address label, address, send label, send port, receive label,
// receive port, loopback.
constexpr std::array<std::array<bool, kLinkControls>, 5> kShownLinkControls = {{
    {false, false, false, false, false, false, false}, // No Control
    {false, false, true, true, true, true, false},     // SdrDx Control
    {false, false, false, false, false, false, true},  // sdrUNO Plugin
    {true, true, false, false, false, false, false},   // Elad SW2
    {true, true, false, false, false, false, false},   // SDR# NetRemote
}};

QString integerText(int64_t value)
{
    return QString::number(value);
}

QString decimalText(double value)
{
    return QString::number(value, 'g', 15);
}

// The decimal number at the start of the text; 0 when it starts with none.
double numberFrom(const QString &text)
{
    static const QRegularExpression leadingNumber(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?"));
    const QRegularExpressionMatch match = leadingNumber.match(text.trimmed());
    if (!match.hasMatch())
        return 0.0;
    const double value = match.captured(0).toDouble();
    return std::isfinite(value) ? value : 0.0;
}

// The text's number truncated toward zero, held within the 64-bit range.
int64_t integerFrom(const QString &text)
{
    const double value = std::trunc(numberFrom(text));
    constexpr double limit = 9223372036854774784.0; // the largest double below 2^63
    if (value >= limit)
        return std::numeric_limits<int64_t>::max();
    if (value <= -limit)
        return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}

void runStep(const std::function<void()> &step)
{
    if (step)
        step();
}

// A step on the receive window. A receive window that is closed already (as
// when the application quits) is not opened again for it.
std::function<void()> onReceiveWindow(void (Window1::*step)())
{
    return [step] {
        if (Window1 *window = existingWindow<Window1>())
            (window->*step)();
    };
}

// The close steps of the running program.
PreferencesCloseSteps programCloseSteps()
{
    PreferencesCloseSteps steps;
    steps.InitSdrDxInterface = onReceiveWindow(&Window1::InitSdrDxInterface);
    steps.InitAudioUDPInterface = onReceiveWindow(&Window1::InitAudioUDPInterface);
    steps.WritePrefs = [] { ::App().WritePrefs(); };
    steps.SetCustomFilter = onReceiveWindow(&Window1::SetCustomFilter);
    return steps;
}

// Names a new control and puts it on its design frame.
template <typename Control> Control *placed(Control *control, const char *name, QRect frame)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(frame);
    return control;
}

} // namespace

WindowPreferences::WindowPreferences(WindowCreation)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Preferences"));
    setFixedSize(600, 388);
    CreateControls();
    show();
}

void WindowPreferences::Event_Open()
{
    loadSettings(::App());
}

bool WindowPreferences::Event_CancelClose(bool)
{
    storeSettings(::App(), programCloseSteps());
    return false;
}

void WindowPreferences::closeEvent(QCloseEvent *event)
{
    runGuarded("WindowPreferences.Event_CancelClose", [this] { Event_CancelClose(::App().isQuitting()); });
    event->accept();
}

void WindowPreferences::CreateControls()
{
    LabelUdpSend = placed(new QLabel(QStringLiteral("UDP Send Port:"), this), "LabelUdpSend", {20, 85, 100, 20});
    TextFieldUdpTxPort = placed(new QLineEdit(this), "TextFieldUdpTxPort", {132, 84, 80, 22});
    LabelUdpRec = placed(new QLabel(QStringLiteral("UDP Rcv Port:"), this), "LabelUdpRec", {336, 85, 100, 20});
    TextFieldUdpRxPort = placed(new QLineEdit(this), "TextFieldUdpRxPort", {457, 84, 80, 22});
    CheckBoxAutoCopySavedToClipboard = placed(new QCheckBox(QStringLiteral("Auto copy saved image to clipboard"), this),
                                              "CheckBoxAutoCopySavedToClipboard", {20, 20, 399, 20});
    CheckBoxLoopback = placed(new QCheckBox(QStringLiteral("Loopback"), this), "CheckBoxLoopback", {203, 52, 100, 20});
    Label1 =
        placed(new QLabel(QStringLiteral("Satellite Auto Start Min Elevation:"), this), "Label1", {20, 117, 211, 20});
    TextFieldStartElevation = placed(new QLineEdit(this), "TextFieldStartElevation", {232, 116, 50, 22});
    Label4 = placed(new QLabel(QStringLiteral("End Min Elevation:"), this), "Label4", {336, 117, 120, 20});
    TextFieldEndElevation = placed(new QLineEdit(this), "TextFieldEndElevation", {457, 116, 50, 22});
    Label5 = placed(new QLabel(QStringLiteral("Frequency tuning script:"), this), "Label5", {20, 255, 211, 20});
    TextAreaTuningScript = placed(new QPlainTextEdit(this), "TextAreaTuningScript", {20, 287, 560, 81});
    TextAreaTuningScript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextAreaTuningScript->setTabChangesFocus(true);
    CheckBoxCustomFiltering =
        placed(new QCheckBox(QStringLiteral("Custom Filtering"), this), "CheckBoxCustomFiltering", {20, 149, 131, 20});
    LabelLength = placed(new QLabel(QStringLiteral("Length:"), this), "LabelLength", {174, 149, 57, 20});
    LabelDecay = placed(new QLabel(QStringLiteral("Decay:"), this), "LabelDecay", {336, 149, 100, 20});
    TextFieldLength = placed(new QLineEdit(this), "TextFieldLength", {232, 148, 50, 22});
    TextFieldDecay = placed(new QLineEdit(this), "TextFieldDecay", {457, 148, 50, 22});
    LabelAddress = placed(new QLabel(QStringLiteral("Address:"), this), "LabelAddress", {336, 52, 62, 20});
    TextFieldAddress = placed(new QLineEdit(this), "TextFieldAddress", {410, 52, 134, 22});
    PopupMenuRigControl = placed(new QComboBox(this), "PopupMenuRigControl", {20, 51, 157, 20});
    PopupMenuRigControl->addItems({QStringLiteral("No Control"), QStringLiteral("SdrDx Control"),
                                   QStringLiteral("sdrUNO Plugin"), QStringLiteral("Elad SW2"),
                                   QStringLiteral("SDR# NetRemote")});
    CheckBoxAutoLogFromSked = placed(new QCheckBox(QStringLiteral("Auto Log From Schedule"), this),
                                     "CheckBoxAutoLogFromSked", {20, 181, 211, 20});
    Label6 =
        placed(new QLabel(QStringLiteral("Prog schedule early start (secs):"), this), "Label6", {20, 213, 200, 20});
    TextFieldProgSkedEarlySecs = placed(new QLineEdit(this), "TextFieldProgSkedEarlySecs", {232, 212, 50, 22});
    CheckBoxShowTooltips =
        placed(new QCheckBox(QStringLiteral("Show help tool tips"), this), "CheckBoxShowTooltips", {336, 181, 208, 20});

    connect(CheckBoxCustomFiltering, &QCheckBox::toggled, this, [this] {
        runGuarded("WindowPreferences.CheckBoxCustomFiltering_Action", [this] { CheckBoxCustomFiltering_Action(); });
    });
    connect(PopupMenuRigControl, &QComboBox::currentIndexChanged, this, [this] {
        runGuarded("WindowPreferences.PopupMenuRigControl_Change", [this] { PopupMenuRigControl_Change(); });
    });
}

void WindowPreferences::loadSettings(const AppState &state)
{
    TextFieldUdpTxPort->setText(integerText(state.prefSdrDxUdpTxPort));
    TextFieldUdpRxPort->setText(integerText(state.prefSdrDxUdpRxPort));
    TextAreaTuningScript->setPlainText(state.prefsTuningScriptPath);
    const bool knownType =
        state.prefsSdrDxControlType >= 0 && state.prefsSdrDxControlType < PopupMenuRigControl->count();
    PopupMenuRigControl->setCurrentIndex(knownType ? int(state.prefsSdrDxControlType) : int(kNoControl));
    TextFieldAddress->setText(state.prefsControlAddress);
    CheckBoxAutoCopySavedToClipboard->setChecked(state.prefsAutoCopyToClipboard);
    CheckBoxAutoLogFromSked->setChecked(state.prefsAutoLogFromSked);
    CheckBoxLoopback->setChecked(state.prefsUseLoopback > 0);
    TextFieldStartElevation->setText(decimalText(state.prefsStartSatElevation));
    TextFieldEndElevation->setText(decimalText(state.prefsStopSatElevation));
    TextFieldDecay->setText(decimalText(state.prefsFilterDecay));
    TextFieldLength->setText(integerText(state.prefsFilterLength));
    CheckBoxCustomFiltering->setChecked(state.prefsCustomFiltering);
    TextFieldProgSkedEarlySecs->setText(integerText(state.prefsProSkedLeadSeconds));
    CheckBoxShowTooltips->setChecked(!state.prefsHideTooltips);
    SetControlVisibility();
    CheckBoxCustomFiltering_Action();
}

void WindowPreferences::storeSettings(AppState &state, const PreferencesCloseSteps &steps)
{
    state.prefSdrDxUdpTxPort = integerFrom(TextFieldUdpTxPort->text());
    state.prefSdrDxUdpRxPort = integerFrom(TextFieldUdpRxPort->text());
    state.prefsTuningScriptPath = TextAreaTuningScript->toPlainText();
    state.prefsUseLoopback = CheckBoxLoopback->isChecked() ? 1 : 0;
    state.prefsAutoCopyToClipboard = CheckBoxAutoCopySavedToClipboard->isChecked();
    state.prefsAutoLogFromSked = CheckBoxAutoLogFromSked->isChecked();
    // The link is re-opened with the new ports before the new type and address are stored.
    runStep(steps.InitSdrDxInterface);
    state.prefsControlAddress = TextFieldAddress->text();
    state.prefsSdrDxControlType = PopupMenuRigControl->currentIndex();
    runStep(steps.InitAudioUDPInterface);
    runStep(steps.InitSdrDxInterface);
    state.prefsStartSatElevation = numberFrom(TextFieldStartElevation->text());
    state.prefsStopSatElevation = numberFrom(TextFieldEndElevation->text());
    state.prefsFilterDecay = PreferencesRecord::repairedFilterDecay(numberFrom(TextFieldDecay->text()));
    state.prefsFilterLength = PreferencesRecord::repairedFilterLength(integerFrom(TextFieldLength->text()));
    state.prefsCustomFiltering = CheckBoxCustomFiltering->isChecked();
    state.prefsProSkedLeadSeconds = integerFrom(TextFieldProgSkedEarlySecs->text());
    state.prefsHideTooltips = !CheckBoxShowTooltips->isChecked();
    runStep(steps.WritePrefs);
    if (state.prefsCustomFiltering)
        runStep(steps.SetCustomFilter);
}

void WindowPreferences::CheckBoxCustomFiltering_Action()
{
    const bool enabled = CheckBoxCustomFiltering->isChecked();
    for (QWidget *control : std::initializer_list<QWidget *>{LabelDecay, LabelLength, TextFieldDecay, TextFieldLength})
        control->setEnabled(enabled);
}

void WindowPreferences::PopupMenuRigControl_Change()
{
    SetControlVisibility();
}

void WindowPreferences::SetControlVisibility()
{
    const int type = PopupMenuRigControl->currentIndex();
    if (type < 0 || type >= int(kShownLinkControls.size()))
        return;
    const std::array<QWidget *, kLinkControls> linkControls = {LabelAddress,       TextFieldAddress, LabelUdpSend,
                                                               TextFieldUdpTxPort, LabelUdpRec,      TextFieldUdpRxPort,
                                                               CheckBoxLoopback};
    for (int i = 0; i < kLinkControls; ++i)
        linkControls[i]->setVisible(kShownLinkControls[type][i]);
}

} // namespace rv

rv::WindowPreferences &WindowPreferences()
{
    return rv::singleWindow<rv::WindowPreferences>();
}
