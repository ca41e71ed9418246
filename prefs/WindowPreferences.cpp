#include "prefs/WindowPreferences.h"

#include "app/App.h"
#include "app/Diagnostics.h"
#include "prefs/PreferencesRecord.h"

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
    static const QRegularExpression leadingNumber(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?"));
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

// The close steps of the running program.
PreferencesCloseSteps programCloseSteps()
{
    PreferencesCloseSteps steps;
    steps.WritePrefs = [] { ::App().WritePrefs(); };
    return steps;
}

QLabel *label(QWidget *parent, const char *name, const QString &text, QRect frame)
{
    auto *control = new QLabel(text, parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(frame);
    return control;
}

QLineEdit *textField(QWidget *parent, const char *name, QRect frame)
{
    auto *control = new QLineEdit(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(frame);
    return control;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption, QRect frame)
{
    auto *control = new QCheckBox(caption, parent);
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
    LabelUdpSend = label(this, "LabelUdpSend", QStringLiteral("UDP Send Port:"), {20, 85, 100, 20});
    TextFieldUdpTxPort = textField(this, "TextFieldUdpTxPort", {132, 84, 80, 22});
    LabelUdpRec = label(this, "LabelUdpRec", QStringLiteral("UDP Rcv Port:"), {336, 85, 100, 20});
    TextFieldUdpRxPort = textField(this, "TextFieldUdpRxPort", {457, 84, 80, 22});
    CheckBoxAutoCopySavedToClipboard = checkBox(this, "CheckBoxAutoCopySavedToClipboard",
                                                QStringLiteral("Auto copy saved image to clipboard"), {20, 20, 399, 20});
    CheckBoxLoopback = checkBox(this, "CheckBoxLoopback", QStringLiteral("Loopback"), {203, 52, 100, 20});
    Label1 = label(this, "Label1", QStringLiteral("Satellite Auto Start Min Elevation:"), {20, 117, 211, 20});
    TextFieldStartElevation = textField(this, "TextFieldStartElevation", {232, 116, 50, 22});
    Label4 = label(this, "Label4", QStringLiteral("End Min Elevation:"), {336, 117, 120, 20});
    TextFieldEndElevation = textField(this, "TextFieldEndElevation", {457, 116, 50, 22});
    Label5 = label(this, "Label5", QStringLiteral("Frequency tuning script:"), {20, 255, 211, 20});
    TextAreaTuningScript = new QPlainTextEdit(this);
    TextAreaTuningScript->setObjectName(QStringLiteral("TextAreaTuningScript"));
    TextAreaTuningScript->setGeometry(20, 287, 560, 81);
    TextAreaTuningScript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextAreaTuningScript->setTabChangesFocus(true);
    CheckBoxCustomFiltering = checkBox(this, "CheckBoxCustomFiltering", QStringLiteral("Custom Filtering"), {20, 149, 131, 20});
    LabelLength = label(this, "LabelLength", QStringLiteral("Length:"), {174, 149, 57, 20});
    LabelDecay = label(this, "LabelDecay", QStringLiteral("Decay:"), {336, 149, 100, 20});
    TextFieldLength = textField(this, "TextFieldLength", {232, 148, 50, 22});
    TextFieldDecay = textField(this, "TextFieldDecay", {457, 148, 50, 22});
    LabelAddress = label(this, "LabelAddress", QStringLiteral("Address:"), {336, 52, 62, 20});
    TextFieldAddress = textField(this, "TextFieldAddress", {410, 52, 134, 22});
    PopupMenuRigControl = new QComboBox(this);
    PopupMenuRigControl->setObjectName(QStringLiteral("PopupMenuRigControl"));
    PopupMenuRigControl->setGeometry(20, 51, 157, 20);
    PopupMenuRigControl->addItems({QStringLiteral("No Control"), QStringLiteral("SdrDx Control"),
                                   QStringLiteral("sdrUNO Plugin"), QStringLiteral("Elad SW2"),
                                   QStringLiteral("SDR# NetRemote")});
    CheckBoxAutoLogFromSked = checkBox(this, "CheckBoxAutoLogFromSked", QStringLiteral("Auto Log From Schedule"), {20, 181, 211, 20});
    Label6 = label(this, "Label6", QStringLiteral("Prog schedule early start (secs):"), {20, 213, 200, 20});
    TextFieldProgSkedEarlySecs = textField(this, "TextFieldProgSkedEarlySecs", {232, 212, 50, 22});
    CheckBoxShowTooltips = checkBox(this, "CheckBoxShowTooltips", QStringLiteral("Show help tool tips"), {336, 181, 208, 20});

    connect(CheckBoxCustomFiltering, &QCheckBox::toggled, this,
            [this] { runGuarded("WindowPreferences.CheckBoxCustomFiltering_Action", [this] { CheckBoxCustomFiltering_Action(); }); });
    connect(PopupMenuRigControl, &QComboBox::currentIndexChanged, this,
            [this] { runGuarded("WindowPreferences.PopupMenuRigControl_Change", [this] { PopupMenuRigControl_Change(); }); });
}

void WindowPreferences::loadSettings(const AppState &state)
{
    TextFieldUdpTxPort->setText(integerText(state.prefSdrDxUdpTxPort));
    TextFieldUdpRxPort->setText(integerText(state.prefSdrDxUdpRxPort));
    TextAreaTuningScript->setPlainText(state.prefsTuningScriptPath);
    const bool knownType = state.prefsSdrDxControlType >= 0 && state.prefsSdrDxControlType < PopupMenuRigControl->count();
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
