#include "prefs/PreferencesWindow.h"

#include "prefs/PreferencesControls.h"

#include "base/Handler.h"
#include "base/NamedPopup.h"
#include "base/ReadingOrder.h"
#include "base/WindowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace rv {

namespace {

constexpr int kLinkControls = 7;

// The seven link controls, and which of them each receiver-control type shows.
constexpr std::array<const char *, kLinkControls> kLinkControlNames = {
    "addressCaption",    "addressField",    "sendPortCaption", "sendPortField",
    "listenPortCaption", "listenPortField", "loopbackBox"};
struct ShownLinkControls {
    int64_t type;
    std::array<bool, kLinkControls> shown;
};
constexpr std::array<ShownLinkControls, 5> kShownLinkControls = {{
    {kNoControl, {false, false, false, false, false, false, false}},
    {kSdrDxControl, {false, false, true, true, true, true, false}},
    {kSdrUnoPlugin, {false, false, false, false, false, false, true}},
    {kEladSw2, {true, true, false, false, false, false, false}},
    {kSdrSharpNetRemote, {true, true, false, false, false, false, false}},
}};
static_assert(kShownLinkControls.size() == LinkSettings::controlTypeChoices.rows.size());

// The window's control named `name`; a name no control of that kind has
// stops the program, since the window could not work without it. `setting`
// names what a bound control edits.
template <class Control = QWidget>
Control *controlNamed(const QMainWindow &window, const char *name, const std::string &setting = {})
{
    auto *control = window.centralWidget()->findChild<Control *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (!control)
        qFatal("Preferences: no control named %s of its kind%s", name,
               setting.empty() ? "" : (", for " + setting).c_str());
    return control;
}

void runStep(const std::function<void()> &step)
{
    if (step)
        step();
}

// Names a new control and puts it on its design frame.
template <typename Control> Control *placed(Control *control, const char *name, QRect frame)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(frame);
    return control;
}

} // namespace

PreferencesWindow::PreferencesWindow(WindowCreation, Settings &settings, PreferencesCloseSteps closeSteps)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_settings(settings), m_closeSteps(std::move(closeSteps)), m_edits(settings),
      m_life(this, {}, [this](bool) { closeStep(); })
{
    setWindowTitle(QStringLiteral("Preferences"));
    // The program's menu bar and its keys work while the window is in front.
    QWidget *form = makeFixedContentArea(this, {600, 388});
    createControls(form);
    setTabOrderByReading(form);
    nameForScreenReaders(*this,
                         {{"sendPortField", "UDP send port"},
                          {"listenPortField", "UDP receive port"},
                          {"addressField", "Address"},
                          {"startElevationField", "Satellite auto start minimum elevation"},
                          {"stopElevationField", "End minimum elevation"},
                          {"filterLengthField", "Filter length"},
                          {"filterDecayField", "Filter decay"},
                          {"programmableLeadField", "Programmable schedule early start seconds"},
                          {"tuningCommandField", "Frequency tuning script"},
                          {"controlTypePopup", "Receiver control"}});
    bindHandlers();
    show();
}

void PreferencesWindow::openStep()
{
    loadSettings(m_settings);
}

void PreferencesWindow::closeStep()
{
    storeSettings(m_settings, m_closeSteps);
}

void PreferencesWindow::createControls(QWidget *form)
{
    placed(new QLabel(QStringLiteral("UDP Send Port:"), form), "sendPortCaption", {20, 85, 100, 20});
    placed(new QLineEdit(form), "sendPortField", {132, 84, 80, 22});
    placed(new QLabel(QStringLiteral("UDP Rcv Port:"), form), "listenPortCaption", {336, 85, 100, 20});
    placed(new QLineEdit(form), "listenPortField", {457, 84, 80, 22});
    placed(new QCheckBox(QStringLiteral("Auto copy saved image to clipboard"), form), "copyToClipboardBox",
           {20, 20, 399, 20});
    placed(new QCheckBox(QStringLiteral("Loopback"), form), "loopbackBox", {203, 52, 100, 20});
    placed(new QLabel(QStringLiteral("Satellite Auto Start Min Elevation:"), form), "startElevationCaption",
           {20, 117, 211, 20});
    placed(new QLineEdit(form), "startElevationField", {232, 116, 50, 22});
    placed(new QLabel(QStringLiteral("End Min Elevation:"), form), "stopElevationCaption", {336, 117, 120, 20});
    placed(new QLineEdit(form), "stopElevationField", {457, 116, 50, 22});
    placed(new QLabel(QStringLiteral("Frequency tuning script:"), form), "tuningCommandCaption", {20, 255, 211, 20});
    auto *tuningCommand = placed(new QPlainTextEdit(form), "tuningCommandField", {20, 287, 560, 81});
    tuningCommand->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tuningCommand->setTabChangesFocus(true);
    placed(new QCheckBox(QStringLiteral("Custom Filtering"), form), "customFilterBox", {20, 149, 131, 20});
    placed(new QLabel(QStringLiteral("Length:"), form), "filterLengthCaption", {174, 149, 57, 20});
    placed(new QLabel(QStringLiteral("Decay:"), form), "filterDecayCaption", {336, 149, 100, 20});
    placed(new QLineEdit(form), "filterLengthField", {232, 148, 50, 22});
    placed(new QLineEdit(form), "filterDecayField", {457, 148, 50, 22});
    placed(new QLabel(QStringLiteral("Address:"), form), "addressCaption", {336, 52, 62, 20});
    placed(new QLineEdit(form), "addressField", {410, 52, 134, 22});
    placed(new NamedPopup(form), "controlTypePopup", {20, 51, 157, 20})
        ->addItems(LinkSettings::controlTypeChoices.texts());
    placed(new QCheckBox(QStringLiteral("Auto Log From Schedule"), form), "logFromScheduleBox", {20, 181, 211, 20});
    placed(new QLabel(QStringLiteral("Prog schedule early start (secs):"), form), "programmableLeadCaption",
           {20, 213, 200, 20});
    placed(new QLineEdit(form), "programmableLeadField", {232, 212, 50, 22});
    placed(new QCheckBox(QStringLiteral("Show help tool tips"), form), "showTooltipsBox", {336, 181, 208, 20});
    placed(new QCheckBox(QStringLiteral("Check for a newer version at start-up"), form), "checkForUpdatesBox",
           {336, 213, 250, 20});
}

void PreferencesWindow::bindHandlers()
{
    for (const PreferencesControl &row : preferencesControls())
        row.bindEdit(controlNamed(*this, row.control, row.described), this, m_edits);
    bindHandler(controlNamed<QCheckBox>(*this, "customFilterBox"), &QCheckBox::toggled, this,
                handler<&PreferencesWindow::enableFilterFields>);
    bindHandler(controlNamed<QComboBox>(*this, "controlTypePopup"), &QComboBox::currentIndexChanged, this,
                handler<&PreferencesWindow::showControlsOfLinkType>);
}

// The controls show the settings without running their handlers; the edits
// start from the settings.
void PreferencesWindow::loadSettings(const Settings &settings)
{
    m_edits = settings;
    {
        std::vector<QSignalBlocker> quiet;
        // The controls stand in the content area, under the menu bar.
        for (QWidget *control : centralWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            quiet.emplace_back(control);
        for (const PreferencesControl &row : preferencesControls())
            row.show(controlNamed(*this, row.control, row.described), settings);
    }
    showControlsOfLinkType();
    enableFilterFields(settings.audio.customFilter);
}

void PreferencesWindow::storeSettings(Settings &settings, const PreferencesCloseSteps &steps)
{
    const auto storeRows = [&](bool choosingTheLink) {
        for (const PreferencesControl &row : preferencesControls())
            if (row.choosesTheLink == choosingTheLink)
                row.store(settings, m_edits);
    };
    // The link is re-opened with the new ports before the new type and address are stored.
    storeRows(false);
    runStep(steps.openReceiverLink);
    storeRows(true);
    runStep(steps.openAudioStream);
    runStep(steps.openReceiverLink);
    runStep(steps.writePreferences);
    if (settings.audio.customFilter)
        runStep(steps.applyCustomFilter);
}

void PreferencesWindow::enableFilterFields(bool customFilter)
{
    for (const char *name : {"filterDecayCaption", "filterLengthCaption", "filterDecayField", "filterLengthField"})
        controlNamed(*this, name)->setEnabled(customFilter);
}

// The link controls of the receiver-control type chosen (a type no row shows
// is edited as the row shown).
void PreferencesWindow::showControlsOfLinkType()
{
    const int64_t type = LinkSettings::controlTypeChoices.shownValue(m_edits.links.controlType);
    const auto shown = std::find_if(kShownLinkControls.begin(), kShownLinkControls.end(),
                                    [type](const ShownLinkControls &row) { return row.type == type; });
    if (shown == kShownLinkControls.end())
        return;
    for (int i = 0; i < kLinkControls; ++i)
        controlNamed(*this, kLinkControlNames[i])->setVisible(shown->shown[i]);
}

} // namespace rv
