// Godot's text resource format: sections in brackets, then `key = value`
// lines written as Godot's own writer spells each value.

#include "sprite_frames_resource.h"

namespace sprite {
namespace {

// A string as Godot quotes it.
std::string quoted(const QString& text)
{
    // Works on UTF-8 bytes: no byte of a multi-byte character equals a quote, a backslash or a
    // control character, so such characters pass through whole.
    std::string out = "\"";
    for (const char c : text.toStdString()) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out + '"';
}

std::string rect2(int x, int y, int w, int h)
{
    return "Rect2(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) + ", " + std::to_string(h)
        + ")";
}

// Both the frames' sections and the animations' references take the id from here, so the two
// match.
std::string atlas_id(int index)
{
    return "AtlasTexture_" + std::to_string(index);
}

} // namespace

// Each reference names a section above it: the strip comes first, then the frames cut from it,
// then the animations listing those frames.
std::string SpriteFramesResource::text(const FrameData& data, const FrameTiming& timing)
{
    const StripLayout layout = data.layout();
    const std::string strip_id = "\"1_strip\"";
    // Every resource but the file's own: the strip and the frames.
    const int resources = 1 + data.count;
    // load_steps counts the file's own resource too: 8 frames and the strip make 9, written as 10.
    std::string out = "[gd_resource type=\"SpriteFrames\" load_steps=" + std::to_string(resources + 1)
        + " format=3]\n\n[ext_resource type=\"Texture2D\" path=" + quoted(data.image) + " id=" + strip_id + "]\n";
    // The untrimmed cell around each frame, in the frames' own scale.
    const int grow_w = data.source.width() - data.frame.width();
    const int grow_h = data.source.height() - data.frame.height();
    const bool margin = data.trimmed && (grow_w != 0 || grow_h != 0 || !data.sprite_source.topLeft().isNull());
    for (int i = 0; i < data.count; ++i) {
        const QRect at = layout.frame_rect(i);
        out += "\n[sub_resource type=\"AtlasTexture\" id=\"" + atlas_id(i) + "\"]\natlas = ExtResource(" + strip_id
            + ")\nregion = " + rect2(at.x(), at.y(), at.width(), at.height()) + "\n";
        // The size is what the cell adds to the region, not the cell itself: a 40 × 50 frame at
        // (10, 8) of a 64 × 64 cell gets Rect2(10, 8, 24, 14).
        if (margin)
            out += "margin = " + rect2(data.sprite_source.x(), data.sprite_source.y(), grow_w, grow_h) + "\n";
    }
    out += "\n[resource]\nanimations = [";
    bool first_animation = true;
    for (const FrameData::Span& span : data.spans()) {
        out += first_animation ? "{\n" : ", {\n";
        first_animation = false;
        out += "\"frames\": [";
        // The span's end is inclusive and is cut at the last frame: with 10 frames, a span 8 to 11
        // lists 8 and 9, so no undeclared id is named.
        for (int i = span.from; i <= span.to && i < data.count; ++i)
            out += std::string(i == span.from ? "{\n" : ", {\n") + "\"duration\": 1.0,\n\"texture\": SubResource(\""
                + atlas_id(i) + "\")\n}";
        // The speed is in frames a second, and each frame's duration of 1.0 is a multiple of that
        // frame time.
        out += "],\n\"loop\": " + std::string(timing.loop() ? "true" : "false") + ",\n\"name\": &" + quoted(span.name)
            + ",\n\"speed\": " + std::to_string(timing.fps()) + ".0\n}";
    }
    out += "]\n";
    return out;
}

} // namespace sprite
