// The receive window's display: the picture and spectrum canvases, the
// one-second refresh, scrolling, zoom, rotation and hiding the controls.
#include "receive/Window1.h"

#include "base/Dialogs.h"
#include "receive/ControlsLayout.h"
#include "receive/FrequencyPlot.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

#include <array>

namespace rv {

namespace {

struct SpectrumColorChoice {
    const char *itemText;
    const char *prompt;
    QColor SpectrumSettings::*setting;
};

const std::array<SpectrumColorChoice, 4> &spectrumColorChoices()
{
    static const std::array<SpectrumColorChoice, 4> choices = {{
        {"Set specrum color", "Select Spectrum Color", &SpectrumSettings::spectrumColor},
        {"Set background color", "Select Spectrum Background Color", &SpectrumSettings::spectrumBackgroundColor},
        {"Set tick color", "Select Spectrum Tick Color", &SpectrumSettings::spectrumTickColor},
        {"Set marker color", "Select Spectrum MarkerColor", &SpectrumSettings::spectrumMarkerColor},
    }};
    return choices;
}

} // namespace

// ---- Picture -----------------------------------------------------------------

DisplayOptions Window1::CurrentDisplayOptions() const
{
    return DisplayOptions{m_settings.receive.zoomFactor, m_settings.receive.indexOfCooperation, m_rotation,
                          m_scroll.x(), m_scroll.y()};
}

void Window1::FaxImageCanvas_Paint(QPainter &g)
{
    // While a saved image is being viewed it takes the canvas in place of the live picture, so
    // nothing of the reception is drawn.
    if (m_savedImages.viewing()) {
        PaintSavedImage(g);
        return;
    }
    const QColor background = palette().color(QPalette::Window);
    const ReceivedFax &fax = receivedFax();
    // With no picture received yet, the canvas is filled with the window colour.
    if (fax.picture.isNull()) {
        g.fillRect(FaxImageCanvas()->rect(), background);
        return;
    }
    // paintLive returns the ratio it drew at, and m_currentDrawRatio keeps it; OpenReception sets
    // it back to 1.0 at the start of a reception.
    m_currentDrawRatio = FaxImageView::paintLive(g, FaxImageCanvas()->size(), background, fax.picture, fax.lineCount,
                                                 CurrentDisplayOptions());
}

// Each tick, FaxImageView::refresh works out which part of the canvas needs repainting from the
// lines received so far, the display options, m_forceInvalidate and m_refreshedLines. This is
// where the forced repaint that the slant and offset setters ask for is taken up.
void Window1::Timer2_Action()
{
    const RefreshRequest request =
        FaxImageView::refresh(FaxImageCanvas()->size(), receivedFax().picture.size(), receivedFax().lineCount,
                              CurrentDisplayOptions(), m_forceInvalidate, m_refreshedLines);
    // A saved image shown meanwhile does not change (leaving it repaints all).
    if (request.wholeCanvas && !m_savedImages.viewing())
        FaxImageCanvas()->update();
    else if (!request.band.isEmpty() && !m_savedImages.viewing())
        FaxImageCanvas()->update(request.band);
    // The window's frame is copied into the settings on each tick, so the stored position and size
    // follow moves and resizes within one tick.
    const QRect frame = DisplayFrame();
    m_settings.windows.receiveWindowLeft = frame.x();
    m_settings.windows.receiveWindowTop = frame.y();
    m_settings.windows.receiveWindowWidth = frame.width();
    m_settings.windows.receiveWindowHeight = frame.height();
}

// The scroll position is kept in m_scroll rather than read from the bars when painting; each bar's
// change updates its own axis and repaints the whole canvas.
void Window1::ScrollBarVertical_ValueChanged()
{
    m_scroll.setY(ScrollBarVertical()->value());
    FaxImageCanvas()->update();
}

void Window1::ScrollBarHorizontal_ValueChanged()
{
    m_scroll.setX(ScrollBarHorizontal()->value());
    FaxImageCanvas()->update();
}

void Window1::PopupMenuRotation_Change()
{
    // The rotation is the popup's row index; PaintSavedImage treats 0 as unturned.
    m_rotation = PopupMenuRotation()->currentIndex();
    FaxImageCanvas()->update();
}

// The wheel moves a control on from `value`; the control keeps it in its
// range and its change handler runs.
bool Window1::MoveByWheel(QAbstractSlider *control, int value, int deltaY)
{
    // With invertScrollWheel set, the delta's sign flips: from 200, a deltaY of 120 sets 80
    // instead of 320.
    control->setValue(value + (m_settings.receive.invertScrollWheel ? -deltaY : deltaY));
    return false;
}

bool Window1::FaxImageCanvas_MouseWheel(int, int, int, int deltaY)
{
    // Over the picture the wheel drives the vertical bar, starting from m_scroll's y.
    return MoveByWheel(ScrollBarVertical(), m_scroll.y(), deltaY);
}

bool Window1::ScrollBarVertical_MouseWheel(int, int, int, int deltaY)
{
    return MoveByWheel(ScrollBarVertical(), m_scroll.y(), deltaY);
}

// The slider's own wheel moves it on from where it stands.
bool Window1::InputGainSlider_MouseWheel(int, int, int, int deltaY)
{
    return MoveByWheel(InputGainSlider(), InputGainSlider()->value(), deltaY);
}

// ---- Zoom --------------------------------------------------------------------

void Window1::SetZoom(double zoom)
{
    // The zoom lives only in the settings and CurrentDisplayOptions reads it at the next paint, so
    // repainting the whole canvas is enough.
    m_settings.receive.zoomFactor = zoom;
    FaxImageCanvas()->update();
}

void Window1::PushButtonZoomIn_Action()
{
    // ZoomRule picks the next factor up from the current one.
    SetZoom(ZoomRule::zoomedIn(m_settings.receive.zoomFactor));
}

void Window1::PushButtonZoomOut_Action()
{
    SetZoom(ZoomRule::zoomedOut(m_settings.receive.zoomFactor));
}

void Window1::PushButtonZoomReset_Action()
{
    SetZoom(1.0);
}

bool Window1::_ControlZoomIn_Action()
{
    // The menu command clicks the button so that the button's own handler and zoom step are used.
    PushButtonZoomIn()->click();
    return true;
}

bool Window1::_ControlZoomOut_Action()
{
    PushButtonZoomOut()->click();
    return true;
}

bool Window1::_EditZoomReset_Action()
{
    // Resets to the same factor of 1.0 that the reset button uses.
    SetZoom(1.0);
    return true;
}

// ---- Spectrum ------------------------------------------------------------------

void Window1::SpectrumCanvas_Paint(QPainter &g)
{
    // The colours are read from the settings on each paint, so a colour picked from the context
    // menu shows at the next repaint.
    const SpectrumColors colors{m_settings.spectrum.spectrumColor, m_settings.spectrum.spectrumBackgroundColor,
                                m_settings.spectrum.spectrumTickColor, m_settings.spectrum.spectrumMarkerColor};
    const std::span<const double> spectrum = m_session.spectrum();
    // Until the session holds at least FrequencyPlot::kMaxColumns values, only the background is
    // painted and the peak label keeps its old text.
    if (spectrum.size() < size_t(FrequencyPlot::kMaxColumns)) {
        g.fillRect(SpectrumCanvas()->rect(), colors.background);
        return;
    }
    // The previous peak frequency goes in and the new one is kept in m_maxFreq, so it carries from
    // paint to paint; the label shows the value just returned.
    m_maxFreq = FrequencyPlot::paint(g, SpectrumCanvas()->size(), spectrum.data(), m_session.spectrumAverage().data(),
                                     colors, m_maxFreq);
    LabelMaxFreq()->setText(FrequencyPlot::peakLabel(m_maxFreq));
}

bool Window1::SpectrumCanvas_ConstructContextualMenu(QMenu &base, int, int)
{
    int number = 0;
    // Each item's data is its 1-based place in spectrumColorChoices; for example, the tick colour
    // item carries 3.
    for (const SpectrumColorChoice &choice : spectrumColorChoices())
        base.addAction(QString::fromUtf8(choice.itemText))->setData(++number);
    return true;
}

bool Window1::SpectrumCanvas_ContextualMenuAction(QAction &hitItem)
{
    // An item whose data holds no number reads as 0 and, like any number outside 1 to the choice
    // count, is ignored.
    const int number = hitItem.data().toInt();
    if (number < 1 || number > int(spectrumColorChoices().size()))
        return true;
    const SpectrumColorChoice &choice = spectrumColorChoices()[size_t(number - 1)];
    // A reference into the settings through the member pointer, so the picked colour is written
    // straight into the right field.
    QColor &setting = m_settings.spectrum.*choice.setting;
    const QColor picked = Dialogs().pickColor(this, QString::fromUtf8(choice.prompt), setting);
    // An invalid result leaves the setting as it was.
    if (picked.isValid())
        setting = picked;
    return true;
}

// ---- Hiding the controls ----------------------------------------------------------

bool Window1::_EditHideControls_Action()
{
    // The state is flipped first, then each named panel control is shown or hidden to match; a
    // name with no matching child widget is skipped.
    m_controlsHidden = !m_controlsHidden;
    for (const QString &name : ControlsLayout::panelControlNames())
        if (auto *control = findChild<QWidget *>(name))
            control->setVisible(!m_controlsHidden);
    // The canvas and scroll bar frames are taken as they stand, and ControlsLayout gives their
    // frames for the new state.
    const ImageFrames now{FaxImageCanvas()->geometry(), ScrollBarVertical()->geometry(),
                          ScrollBarHorizontal()->geometry()};
    const ImageFrames next = m_controlsHidden ? ControlsLayout::hidden(now) : ControlsLayout::shown(now);
    FaxImageCanvas()->setGeometry(next.canvas);
    ScrollBarVertical()->setGeometry(next.verticalScrollBar);
    ScrollBarHorizontal()->setGeometry(next.horizontalScrollBar);
    // The menu item's text follows the new state.
    MenuCommandAction("EditHideControls")->setText(ControlsLayout::menuText(m_controlsHidden));
    return true;
}

} // namespace rv
