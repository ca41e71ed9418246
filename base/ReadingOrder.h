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

// The Tab key moves through `controls` in the reading order of their frames.
void setTabOrderByReading(const std::vector<QWidget *> &controls);

} // namespace rv
