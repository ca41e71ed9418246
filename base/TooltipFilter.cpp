/*
 * Intercepts the tooltip events of widgets that have a tooltip and shows or hides the text itself,
 * reading the setting anew at each event.
 */
#include "base/TooltipFilter.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace rv {

TooltipFilter::TooltipFilter(const GeneralSettings &settings, QObject *parent) : QObject(parent), m_settings(settings)
{
}

bool TooltipFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->toolTip().isEmpty())
        return false;
    if (m_settings.hideTooltips)
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos() + QPoint(0, kDrop), widget->toolTip(), widget);
    // The event is consumed, so Qt does not also show its own tooltip at the usual place.
    return true;
}

} // namespace rv
