// The facts a preview measures of a strip, and the jitter line that says them.

#include "strip_facts.h"

#include <QStringList>

#include <algorithm>

namespace sprite {

StripFacts StripFacts::of(const FrameList& frames, const StripOrigin& origin, QSize strip, JobMonitor* monitor)
{
    return {FrameBoxes::of(frames, monitor), KeyCoverage::of(origin, strip, monitor)};
}

QString StripFacts::jitter_line(const FrameBoxes& boxes, bool trimmed)
{
    QString text = QStringLiteral("%1 %2 × %3 px; frames' own boxes move up to %4 px across, %5 px up and down")
                       .arg(trimmed ? QStringLiteral("trim box") : QStringLiteral("cells"))
                       .arg(boxes.frame.width())
                       .arg(boxes.frame.height())
                       .arg(boxes.across)
                       .arg(boxes.up_down);
    const std::vector<int> empty = boxes.empty_frames();
    if (empty.empty())
        return text;
    if (empty.size() == boxes.boxes.size())
        return text + QStringLiteral("; no frame has content");
    QStringList numbers;
    for (size_t i = 0; i < std::min<size_t>(empty.size(), 5); ++i)
        numbers << QString::number(empty[i] + 1);
    if (empty.size() > 5)
        numbers << QStringLiteral("…");
    return text
        + (empty.size() == 1 ? QStringLiteral("; frame %1 is empty") : QStringLiteral("; frames %1 are empty"))
              .arg(numbers.join(QStringLiteral(", ")));
}

} // namespace sprite
