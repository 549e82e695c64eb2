// The facts a preview measures of a strip, and the jitter line that says them.

#include "strip_facts.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace sprite {

QString StripFacts::jitter_line(const FrameBoxes& boxes, const StripOrigin& origin)
{
    const bool trimmed = origin.trimmed();
    // In the sheet's pixels: what the user sees on the sheet and would type.
    QSize box = trimmed ? origin.trim_box().size() : origin.cell();
    if (box.isEmpty())
        box = boxes.frame;
    QString text = QStringLiteral("%1 %2 × %3 px")
                       .arg(trimmed ? QCoreApplication::translate("StripFacts", "trim box") : QStringLiteral("cells"))
                       .arg(box.width())
                       .arg(box.height());
    // The movement below is in the frames' pixels: say their size where it differs.
    if (box != boxes.frame)
        text += QCoreApplication::translate("StripFacts", " (shown at %1 × %2)")
                    .arg(boxes.frame.width())
                    .arg(boxes.frame.height());
    text += QCoreApplication::translate("StripFacts", "; frames' own boxes move up to %1 px across, %2 px up and down")
                .arg(boxes.across)
                .arg(boxes.up_down);
    const std::vector<int> empty = boxes.empty_frames();
    if (empty.empty())
        return text;
    if (empty.size() == boxes.boxes.size())
        return text + QCoreApplication::translate("StripFacts", "; no frame has content");
    QStringList numbers;
    for (size_t i = 0; i < std::min<size_t>(empty.size(), 5); ++i)
        numbers << QString::number(empty[i] + 1);
    if (empty.size() > 5)
        numbers << QStringLiteral("…");
    return text
        + (empty.size() == 1 ? QCoreApplication::translate("StripFacts", "; frame %1 is empty")
                             : QCoreApplication::translate("StripFacts", "; frames %1 are empty"))
              .arg(numbers.join(QStringLiteral(", ")));
}

} // namespace sprite
