// The frames' rectangles as JSON for game engines.

#include "frame_data.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace sprite {
namespace {

using Json = nlohmann::ordered_json;

Json size(int w, int h)
{
    return Json{{"w", w}, {"h", h}};
}

// The tag spanning all frames, then one a row of `row_length` frames.
Json frame_tags(const std::string& base, int count, int row_length)
{
    const auto tag = [](const std::string& name, int from, int to) {
        return Json{{"name", name}, {"from", from}, {"to", to}, {"direction", "forward"}};
    };
    Json tags = Json::array({tag(base, 0, std::max(0, count - 1))});
    if (row_length > 0)
        for (int from = 0, row = 1; from < count; from += row_length, ++row)
            tags.push_back(tag(base + "_row" + std::to_string(row), from, std::min(count, from + row_length) - 1));
    return tags;
}

} // namespace

FrameData FrameData::of(
    const StripOrigin& origin, const QString& stem, const QString& image, const FrameTiming& timing, bool row_tags)
{
    FrameData data;
    data.stem = stem;
    data.image = image;
    data.frame = origin.frame_size();
    data.count = origin.frame_count();
    data.duration_ms = timing.duration_ms();
    data.row_length = row_tags ? origin.columns() : 0;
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
    const std::string base = stem.toStdString();
    const Json meta = {
        {"app", "sprite-strip"},
        {"version", SPRITE_TOOL_VERSION},
        {"image", image.toStdString()},
        {"format", "RGBA8888"},
        {"size", size(frame.width() * count, frame.height())},
        {"scale", "1"},
        {"frameTags", frame_tags(base, count, row_length)},
    };
    // The frames are written as text, in the library's own layout: built as
    // JSON objects they take most of the time of a strip of many frames.
    std::string text = Json{{"frames", Json::object()}, {"meta", meta}}.dump(2) + "\n";
    if (count < 1)
        return text;
    const std::string key = Json(base).dump(); // quoted, with its escapes
    const std::string name = key.substr(0, key.size() - 1) + "_";
    const auto number = [](int v) { return std::to_string(v); };
    const auto rect_text = [&](int x, int y, int w, int h) {
        return "{\n        \"x\": " + number(x) + ",\n        \"y\": " + number(y) + ",\n        \"w\": " + number(w)
            + ",\n        \"h\": " + number(h) + "\n      }";
    };
    const std::string flags
        = std::string(",\n      \"rotated\": false,\n      \"trimmed\": ") + (trimmed ? "true" : "false");
    const std::string after_frame = flags + ",\n      \"spriteSourceSize\": "
        + rect_text(sprite_source.x(), sprite_source.y(), sprite_source.width(), sprite_source.height())
        + ",\n      \"sourceSize\": {\n        \"w\": " + number(source.width()) + ",\n        \"h\": "
        + number(source.height()) + "\n      },\n      \"duration\": " + number(duration_ms) + "\n    }";
    std::string frames = "{";
    frames.reserve(static_cast<std::size_t>(count) * (after_frame.size() + name.size() + 120));
    for (int i = 0; i < count; ++i) {
        frames += i == 0 ? "\n    " : ",\n    ";
        frames += name + number(i)
            + "\": {\n      \"frame\": " + rect_text(i * frame.width(), 0, frame.width(), frame.height()) + after_frame;
    }
    frames += "\n  }";
    const std::string empty = "\"frames\": {}";
    text.replace(text.find(empty) + empty.size() - 2, 2, frames);
    return text;
}

} // namespace sprite
