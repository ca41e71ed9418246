#pragma once

#include "base/settings/GeneralSettings.h"

#include <QObject>

namespace rv {

// Shows every control's help text (its Qt tooltip) 20 pixels below the
// pointer, and none while the "hide tooltips" setting is on, which takes
// effect at the next tooltip. One filter on the application serves every
// window; Qt hides the text when the pointer leaves its control.
class TooltipFilter : public QObject {
    Q_OBJECT
public:
    static constexpr int kDrop = 20; // pixels below the pointer

    explicit TooltipFilter(const GeneralSettings &settings, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const GeneralSettings &m_settings;
};

} // namespace rv
