// The frames' rectangles as JSON for game engines.

#include "frame_data.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace sprite {
namespace {

using Json = nlohmann::ordered_json;

Json rect(int x, int y, int w, int h)
{
    return Json{{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

Json size(int w, int h)
{
    return Json{{"w", w}, {"h", h}};
}

} // namespace

FrameData FrameData::of(const StripOrigin& origin, const QString& stem, const QString& image, const FrameTiming& timing)
{
    FrameData data;
    data.stem = stem;
    data.image = image;
    data.frame = origin.frame_size();
    data.count = origin.frame_count();
    data.duration_ms = timing.duration_ms();
    const QRect box = origin.trim_box();
    data.trimmed = origin.trimmed();
    if (!data.trimmed || box.isEmpty()) {
        data.source = data.frame;
        data.sprite_source = QRect(QPoint(0, 0), data.frame);
        return data;
    }
    // Trim box and cell, in the scale the resize gave the frames.
    const double sx = double(data.frame.width()) / box.width();
    const double sy = double(data.frame.height()) / box.height();
    const auto scaled = [](double v) { return static_cast<int>(std::lround(v)); };
    data.source = QSize(scaled(origin.cell().width() * sx), scaled(origin.cell().height() * sy));
    data.sprite_source = QRect(scaled(box.x() * sx), scaled(box.y() * sy), data.frame.width(), data.frame.height());
    return data;
}

std::string FrameData::json() const
{
    Json frames = Json::object();
    const std::string base = stem.toStdString();
    for (int i = 0; i < count; ++i)
        frames[base + "_" + std::to_string(i)] = Json{
            {"frame", rect(i * frame.width(), 0, frame.width(), frame.height())},
            {"rotated", false},
            {"trimmed", trimmed},
            {"spriteSourceSize",
                rect(sprite_source.x(), sprite_source.y(), sprite_source.width(), sprite_source.height())},
            {"sourceSize", size(source.width(), source.height())},
            {"duration", duration_ms},
        };
    const Json meta = {
        {"app", "sprite-strip"},
        {"version", SPRITE_TOOL_VERSION},
        {"image", image.toStdString()},
        {"format", "RGBA8888"},
        {"size", size(frame.width() * count, frame.height())},
        {"scale", "1"},
        {"frameTags",
            Json::array({Json{{"name", base}, {"from", 0}, {"to", std::max(0, count - 1)}, {"direction", "forward"}}})},
    };
    return Json{{"frames", frames}, {"meta", meta}}.dump(2) + "\n";
}

} // namespace sprite
