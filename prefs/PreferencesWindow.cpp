#include "prefs/PreferencesWindow.h"

#include "prefs/PreferencesControls.h"

#include "base/Handler.h"
#include "base/Log.h"
#include "base/ReadingOrder.h"
#include "base/WindowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <array>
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

// The window's control named `name`, or none (and a warning) when no control
// of that kind has the name: the window then goes without that rule.
template <class Control = QWidget> Control *controlNamed(const QMainWindow &window, const char *name)
{
    auto *control = window.centralWidget()->findChild<Control *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (!control)
        qCWarning(lcPrefs, "Preferences: no control named %s of its kind", name);
    return control;
}

void runStep(const std::function<void()> &step)
{
    if (step)
        step();
}

// Names a new control and puts it on its design frame.
template <typename Control> Control *placed(Control *control, const QString &name, QRect frame)
{
    control->setObjectName(name);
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

// A field's caption is a label of its own, made before the field; a box
// shows its caption itself.
void PreferencesWindow::createControls(QWidget *form)
{
    for (const PreferencesControl &row : preferencesControls()) {
        if (!row.captionFrame.isEmpty())
            placed(new QLabel(QString::fromUtf8(row.caption), form), captionName(row.name), row.captionFrame);
        QWidget *control = placed(row.edits.make(form, row), QLatin1String(row.name), row.frame);
        if (row.spokenName)
            control->setAccessibleName(QString::fromUtf8(row.spokenName));
        m_controls.push_back(control);
    }
}

void PreferencesWindow::bindHandlers()
{
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        preferencesControls()[i].edits.bindEdit(m_controls[i], this, m_edits);
    if (auto *customFilter = controlNamed<QCheckBox>(*this, "customFilterBox"))
        bindHandler(customFilter, &QCheckBox::toggled, this, handler<&PreferencesWindow::enableFilterFields>);
    if (auto *controlType = controlNamed<QComboBox>(*this, "controlTypePopup"))
        bindHandler(controlType, &QComboBox::currentIndexChanged, this,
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
        for (std::size_t i = 0; i < m_controls.size(); ++i)
            preferencesControls()[i].edits.show(m_controls[i], settings);
    }
    showControlsOfLinkType();
    enableFilterFields(settings.audio.customFilter);
}

void PreferencesWindow::storeSettings(Settings &settings, const PreferencesCloseSteps &steps)
{
    const auto storeRows = [&](bool choosingTheLink) {
        for (const PreferencesControl &row : preferencesControls())
            if (row.choosesTheLink == choosingTheLink)
                row.edits.store(settings, m_edits);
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
        if (QWidget *control = controlNamed(*this, name))
            control->setEnabled(customFilter);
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
        if (QWidget *control = controlNamed(*this, kLinkControlNames[i]))
            control->setVisible(shown->shown[i]);
}

} // namespace rv
