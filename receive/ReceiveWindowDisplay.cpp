// The receive window's display: the picture and spectrum canvases, the
// one-second refresh, scrolling, zoom, rotation and hiding the controls.
#include "receive/ReceiveWindow.h"

#include "base/Dialogs.h"
#include "receive/ControlsLayout.h"
#include "receive/FrequencyPlot.h"
#include "receive/ReceiveControl.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

#include <array>

namespace rv {

namespace {

// One row of the spectrum canvas's right-click menu: the item's text, the color dialog's title,
// and a pointer to the SpectrumSettings color that a pick writes.
struct SpectrumColorChoice {
    const char *itemText;
    const char *prompt;
    QColor SpectrumSettings::*setting;
};

// The table is built once, on the first call. Its order fixes the menu numbers: row 0 is item 1,
// and both buildSpectrumMenu and spectrumMenuChosen count from it.
const std::array<SpectrumColorChoice, 4> &spectrumColorChoices()
{
    static const std::array<SpectrumColorChoice, 4> choices = {{
        {"Set specrum color", "Select Spectrum Color", &SpectrumSettings::barColor},
        {"Set background color", "Select Spectrum Background Color", &SpectrumSettings::backgroundColor},
        {"Set tick color", "Select Spectrum Tick Color", &SpectrumSettings::tickColor},
        {"Set marker color", "Select Spectrum MarkerColor", &SpectrumSettings::markerColor},
    }};
    return choices;
}

} // namespace

// ---- Picture -----------------------------------------------------------------

DisplayOptions ReceiveWindow::currentDisplayOptions() const
{
    // Gathered fresh on each call, so painting and the refresh both see the zoom, IOC, rotation
    // row and scroll as they stand at that moment.
    return DisplayOptions{m_settings.receive.zoomFactor, m_settings.receive.indexOfCooperation, m_rotationRow,
                          m_scroll.x(), m_scroll.y()};
}

void ReceiveWindow::paintFaxImage(QPainter &g)
{
    // While a saved image is being viewed, it takes the whole canvas and the live fax is not
    // drawn.
    if (m_savedImages.viewing()) {
        paintSavedImage(g);
        return;
    }
    const QColor background = palette().color(QPalette::Window);
    const ReceivedFax &fax = m_session.fax();
    // With no picture yet, the canvas is filled with the window's own color, so nothing stale
    // stays on it.
    if (fax.picture.isNull()) {
        g.fillRect(faxImageCanvas->rect(), background);
        return;
    }
    // FaxImageView draws the received lines and returns the draw ratio, which is kept for later
    // use.
    m_currentDrawRatio = FaxImageView::paintLive(g, faxImageCanvas->size(), background, fax.picture, fax.lineCount,
                                                 currentDisplayOptions());
}

void ReceiveWindow::refreshTick()
{
    // FaxImageView decides whether the whole canvas or only a band of newly received lines needs
    // repainting, given the owed repaints and the lines already refreshed.
    const RefreshRequest request =
        FaxImageView::refresh(faxImageCanvas->size(), m_session.fax().picture.size(), m_session.fax().lineCount,
                              currentDisplayOptions(), m_owedRepaints, m_refreshedLines);
    // A saved image shown meanwhile does not change (leaving it repaints all).
    if (request.wholeCanvas && !m_savedImages.viewing())
        faxImageCanvas->update();
    else if (!request.band.isEmpty() && !m_savedImages.viewing())
        faxImageCanvas->update(request.band);
    // The frame is copied into the settings on every tick, so they always hold the window's latest
    // position and size.
    const QRect frame = displayFrame();
    m_settings.windows.receiveWindowLeft = frame.x();
    m_settings.windows.receiveWindowTop = frame.y();
    m_settings.windows.receiveWindowWidth = frame.width();
    m_settings.windows.receiveWindowHeight = frame.height();
}

void ReceiveWindow::scrolledVertically()
{
    // The scroll bar's value becomes the picture's scroll offset, and the whole canvas repaints.
    m_scroll.setY(verticalScrollBar->value());
    faxImageCanvas->update();
}

void ReceiveWindow::scrolledHorizontally()
{
    m_scroll.setX(horizontalScrollBar->value());
    faxImageCanvas->update();
}

void ReceiveWindow::rotationChosen()
{
    // Only the row index is kept; currentDisplayOptions hands it to the painting.
    m_rotationRow = rotationPopup->currentIndex();
    faxImageCanvas->update();
}

// The wheel moves a control on from `value`; the control keeps it in its
// range and its change handler runs.
bool ReceiveWindow::moveByWheel(QAbstractSlider *control, int value, int deltaY)
{
    // Inverting the wheel flips the sign. For example, from value 40 with deltaY 3, the control is
    // set to 43, or to 37 when inverted.
    control->setValue(value + (m_settings.receive.invertScrollWheel ? -deltaY : deltaY));
    return false;
}

bool ReceiveWindow::faxImageWheeled(int, int, int, int deltaY)
{
    // A wheel over the picture moves the vertical scroll bar from the current vertical scroll,
    // just as a wheel over the bar itself does.
    return moveByWheel(verticalScrollBar, m_scroll.y(), deltaY);
}

bool ReceiveWindow::verticalScrollWheeled(int, int, int, int deltaY)
{
    return moveByWheel(verticalScrollBar, m_scroll.y(), deltaY);
}

// The slider's own wheel moves it on from where it stands.
bool ReceiveWindow::inputGainWheeled(int, int, int, int deltaY)
{
    return moveByWheel(inputGainSlider, inputGainSlider->value(), deltaY);
}

// ---- Zoom --------------------------------------------------------------------

void ReceiveWindow::setZoom(double zoom)
{
    // The zoom is stored in the settings and the canvas repaints; no range is enforced here.
    m_settings.receive.zoomFactor = zoom;
    faxImageCanvas->update();
}

void ReceiveWindow::zoomInClicked()
{
    setZoom(ZoomRule::zoomedIn(m_settings.receive.zoomFactor));
}

void ReceiveWindow::zoomOutClicked()
{
    setZoom(ZoomRule::zoomedOut(m_settings.receive.zoomFactor));
}

void ReceiveWindow::zoomResetClicked()
{
    setZoom(1.0);
}

bool ReceiveWindow::zoomInCommand()
{
    // Clicking the button runs whatever its clicked signal is bound to, instead of computing the
    // zoom here.
    zoomInButton->click();
    return true;
}

bool ReceiveWindow::zoomOutCommand()
{
    zoomOutButton->click();
    return true;
}

bool ReceiveWindow::zoomResetCommand()
{
    setZoom(1.0);
    return true;
}

// ---- Spectrum ------------------------------------------------------------------

void ReceiveWindow::paintSpectrum(QPainter &g)
{
    const SpectrumColors colors{m_settings.spectrum.barColor, m_settings.spectrum.backgroundColor,
                                m_settings.spectrum.tickColor, m_settings.spectrum.markerColor};
    const std::span<const double> spectrum = m_session.spectrum();
    // Until the session has at least kMaxColumns values, the canvas shows only the background.
    if (spectrum.size() < size_t(FrequencyPlot::kMaxColumns)) {
        g.fillRect(spectrumCanvas->rect(), colors.background);
        return;
    }
    // The previous peak frequency goes in and the new one comes back, so the marker carries over
    // between paints.
    m_maxFreq = FrequencyPlot::paint(g, spectrumCanvas->size(), spectrum.data(), m_session.spectrumAverage().data(),
                                     colors, m_maxFreq);
    maxFrequencyLabel->setText(FrequencyPlot::peakLabel(m_maxFreq));
}

bool ReceiveWindow::buildSpectrumMenu(QMenu &base, int, int)
{
    // Numbers start at 1, so an action whose data reads as 0 falls outside the range in
    // spectrumMenuChosen.
    int number = 0;
    for (const SpectrumColorChoice &choice : spectrumColorChoices())
        base.addAction(QString::fromUtf8(choice.itemText))->setData(++number);
    return true;
}

bool ReceiveWindow::spectrumMenuChosen(QAction &hitItem)
{
    const int number = hitItem.data().toInt();
    // Any number outside the table, such as one from another item, is ignored and the choice still
    // counts as handled.
    if (number < 1 || number > int(spectrumColorChoices().size()))
        return true;
    const SpectrumColorChoice &choice = spectrumColorChoices()[size_t(number - 1)];
    // The reference binds to the chosen field of the spectrum settings, so assigning to it writes
    // that setting.
    QColor &setting = m_settings.spectrum.*choice.setting;
    const QColor picked = dialogLayer().pickColor(this, QString::fromUtf8(choice.prompt), setting);
    // Only a valid color replaces the setting; any other result leaves it as it was.
    if (picked.isValid())
        setting = picked;
    return true;
}

// ---- Hiding the controls ----------------------------------------------------------

namespace {
// An empty label stays hidden when the controls are shown (clearDebugInfo).
bool isEmptyLabel(const QWidget *control)
{
    // True only for a label whose text is empty; any other widget, or a null one, gives false.
    const auto *label = qobject_cast<const QLabel *>(control);
    return label && label->text().isEmpty();
}
} // namespace

bool ReceiveWindow::hideControlsCommand()
{
    // Only controls marked as in the panel are changed. On showing, empty labels stay hidden. A
    // name with no matching widget is skipped.
    m_controlsHidden = !m_controlsHidden;
    for (const ReceiveControl &row : receiveControls())
        if (auto *control = findChild<QWidget *>(QLatin1String(row.name)); control && row.inPanel)
            control->setVisible(!m_controlsHidden && !isEmptyLabel(control));
    const ImageFrames now{faxImageCanvas->geometry(), verticalScrollBar->geometry(), horizontalScrollBar->geometry()};
    // ControlsLayout works out the new frames of the canvas and both scroll bars from their
    // current ones.
    const ImageFrames next = m_controlsHidden ? ControlsLayout::hidden(now) : ControlsLayout::shown(now);
    faxImageCanvas->setGeometry(next.canvas);
    verticalScrollBar->setGeometry(next.verticalScrollBar);
    horizontalScrollBar->setGeometry(next.horizontalScrollBar);
    // The menu item's text follows the new hidden state.
    menuCommandAction("EditHideControls")->setText(ControlsLayout::menuText(m_controlsHidden));
    return true;
}

} // namespace rv
