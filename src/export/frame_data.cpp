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

// The tag spanning all frames, then one a row.
Json frame_tags(const std::vector<FrameData::Span>& spans)
{
    Json tags = Json::array();
    for (const FrameData::Span& span : spans)
        tags.push_back(
            Json{{"name", span.name.toStdString()}, {"from", span.from}, {"to", span.to}, {"direction", "forward"}});
    return tags;
}

// The frames' names by animation, as PixiJS builds its animations from.
Json animations(const FrameData& data, const std::vector<FrameData::Span>& spans)
{
    Json all = Json::object();
    for (const FrameData::Span& span : spans) {
        Json names = Json::array();
        // Span ends are inclusive. With no frames, spans() still gives 0 to 0, and the bound on
        // count then leaves the list empty.
        for (int i = span.from; i <= span.to && i < data.count; ++i)
            names.push_back(data.frame_name(i).toStdString());
        all[span.name.toStdString()] = std::move(names);
    }
    return all;
}

} // namespace

FrameData FrameData::of(const StripOrigin& origin, const QString& stem, const QString& image, const FrameTiming& timing,
    bool row_tags, const StripLayoutOptions& layout)
{
    FrameData data;
    data.stem = stem;
    data.image = image;
    data.frame = origin.frame_size();
    data.count = origin.frame_count();
    data.layout_options = layout;
    data.duration_ms = timing.duration_ms();
    data.row_length = row_tags ? origin.columns() : 0;
    const QRect box = origin.trim_box();
    data.trimmed = origin.trimmed();
    // Without a trim, the source is the frame itself. The test for an empty box also keeps the
    // scale below from dividing by zero.
    if (!data.trimmed || box.isEmpty()) {
        data.source = data.frame;
        data.sprite_source = QRect(QPoint(0, 0), data.frame);
        return data;
    }
    // Trim box and cell, in the scale the resize gave the frames.
    const double sx = double(data.frame.width()) / box.width();
    const double sy = double(data.frame.height()) / box.height();
    const auto scaled = [](double v) { return static_cast<int>(std::lround(v)); };
    // A 64x64 cell with a 32x48 box at (8, 4), resized to 16x24 frames, has a scale of 0.5 both
    // ways: source becomes 32x32 and sprite_source starts at (4, 2).
    data.source = QSize(scaled(origin.cell().width() * sx), scaled(origin.cell().height() * sy));
    data.sprite_source = QRect(scaled(box.x() * sx), scaled(box.y() * sy), data.frame.width(), data.frame.height());
    return data;
}

// json() builds the same names by hand for its "frames" keys. Both must change together, or
// "animations" would list names that "frames" lacks.
QString FrameData::frame_name(int index) const
{
    return stem + u'_' + QString::number(index);
}

std::vector<FrameData::Span> FrameData::spans() const
{
    // An empty strip keeps this one span; max stops its end from becoming -1.
    std::vector<Span> all{{stem, 0, std::max(0, count - 1)}};
    // Ten frames with a row_length of 4 give 0 to 3, 4 to 7 and 8 to 9, as min cuts the last row
    // short. With a row_length of 0 the loop would not advance, hence the test before it.
    if (row_length > 0)
        for (int from = 0, row = 1; from < count; from += row_length, ++row)
            all.push_back(
                {stem + QStringLiteral("_row") + QString::number(row), from, std::min(count, from + row_length) - 1});
    return all;
}

// Dumps the document with an empty "frames" object, then puts the frames' text in its place. The
// indentation written by hand below has to match dump(2).
std::string FrameData::json() const
{
    const std::string base = stem.toStdString();
    const std::vector<Span> all = spans();
    const StripLayout layout = this->layout();
    const Json meta = {
        {"app", "sprite-strip"},
        {"version", SPRITE_TOOL_VERSION},
        {"image", image.toStdString()},
        {"format", "RGBA8888"},
        {"size", size(static_cast<int>(layout.width()), static_cast<int>(layout.height()))},
        {"scale", "1"},
        {"frameTags", frame_tags(all)},
    };
    // The frames are written as text, in the library's own layout: built as
    // JSON objects they take most of the time of a strip of many frames.
    std::string text
        = Json{{"frames", Json::object()}, {"animations", animations(*this, all)}, {"meta", meta}}.dump(2) + "\n";
    if (count < 1)
        return text;
    // Escapes the stem once for all frames. The closing quote is dropped and an underscore added,
    // leaving a prefix that each frame's number and a quote complete.
    const std::string key = Json(base).dump(); // quoted, with its escapes
    const std::string name = key.substr(0, key.size() - 1) + "_";
    const auto number = [](int v) { return std::to_string(v); };
    const auto rect_text = [&](int x, int y, int w, int h) {
        return "{\n        \"x\": " + number(x) + ",\n        \"y\": " + number(y) + ",\n        \"w\": " + number(w)
            + ",\n        \"h\": " + number(h) + "\n      }";
    };
    const std::string flags
        = std::string(",\n      \"rotated\": false,\n      \"trimmed\": ") + (trimmed ? "true" : "false");
    // The text after a frame's rectangle is the same for every frame, so it is built once, ahead
    // of the loop.
    const std::string after_frame = flags + ",\n      \"spriteSourceSize\": "
        + rect_text(sprite_source.x(), sprite_source.y(), sprite_source.width(), sprite_source.height())
        + ",\n      \"sourceSize\": {\n        \"w\": " + number(source.width()) + ",\n        \"h\": "
        + number(source.height()) + "\n      },\n      \"duration\": " + number(duration_ms) + "\n    }";
    std::string frames = "{";
    frames.reserve(static_cast<std::size_t>(count) * (after_frame.size() + name.size() + 120));
    for (int i = 0; i < count; ++i) {
        frames += i == 0 ? "\n    " : ",\n    ";
        const QRect at = layout.frame_rect(i);
        frames += name + number(i) + "\": {\n      \"frame\": " + rect_text(at.x(), at.y(), at.width(), at.height())
            + after_frame;
    }
    frames += "\n  }";
    // The first match is the right one because ordered_json keeps insertion order: "frames" comes
    // before any text taken from the stem or the image path. Only the two braces at the match's
    // end are replaced.
    const std::string empty = "\"frames\": {}";
    text.replace(text.find(empty) + empty.size() - 2, 2, frames);
    return text;
}

} // namespace sprite
