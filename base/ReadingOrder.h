#pragma once

#include <QRect>

#include <cstddef>
#include <vector>

class QWidget;

namespace rv {

// The order in which a reader meets frames on a form: line by line from the
// top, each line from left to right. A line begins with the highest frame
// not yet placed; every frame whose vertical middle lies within that frame's
// height belongs to its line. Answers the frames' indexes in that order.
std::vector<std::size_t> readingOrder(const std::vector<QRect> &frames);

// The Tab key moves through the controls of `form` (its children that take
// the focus by Tab) in the reading order of their frames. Every window's
// form keeps this one order.
void setTabOrderByReading(QWidget *form);

} // namespace rv
