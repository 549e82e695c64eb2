/*
 * Checks the Godot text resource made from frame data by reading it back and comparing it with two
 * other results of the same data. The first test cuts frames from a drawn sheet, builds the frame
 * data from their origin, and lays out the strip with the layout that data carries. A small line
 * parser turns the resource text into sections, whose regions and margins are held against the
 * strip's pixels and the JSON. Sub-resource ids then link each animation entry back to a frame
 * number. The second test searches the raw text, since escaping is its subject.
 */
#include "conversion/sprite_logic.h"
#include "export/frame_data.h"
#include "export/sprite_frames_resource.h"
#include "image/strip_rows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace sprite {
namespace {

// A Godot text resource read back: its header, its sections' attributes and
// properties, as Godot's documented format spells them.
struct TextResource {
    struct Section {
        QString tag; // "gd_resource", "ext_resource", "sub_resource", "resource"
        std::map<QString, QString> attributes; // quotes removed
        std::map<QString, QString> properties; // values as written
    };
    // Kept in the order of the text, which the region test relies on when it takes the header from
    // the front and the animations from the back.
    std::vector<Section> sections;

    // Goes line by line: a header opens a section, and a property line belongs to the section
    // opened last. Problems are recorded without stopping, so the caller still gets whatever could
    // be read.
    static TextResource parse(const QString& text)
    {
        static const QRegularExpression header(QStringLiteral("^\\[(\\w+)((?: \\w+=(?:\"[^\"]*\"|\\S+?))*)\\]$"));
        static const QRegularExpression attribute(QStringLiteral(" (\\w+)=(\"([^\"]*)\"|[^ \\]]+)"));
        static const QRegularExpression property(QStringLiteral("^(\\w+) = (.*)$"));
        TextResource resource;
        // Points into the last section's map. No section is added while it is set, because each
        // line then goes to the value.
        QString* open_value = nullptr; // a value running over several lines
        for (const QString& line : text.split(u'\n')) {
            if (open_value) {
                *open_value += u'\n' + line;
                // The closing line is appended before this check, so the brackets stay balanced.
                // Only a bracket at the start of a line ends the value; one behind a brace or an
                // indent does not.
                if (line.startsWith(u']'))
                    open_value = nullptr;
                continue;
            }
            if (line.isEmpty())
                continue;
            if (const QRegularExpressionMatch m = header.match(line); m.hasMatch()) {
                Section section{m.captured(1), {}, {}};
                auto it = attribute.globalMatch(m.captured(2));
                while (it.hasNext()) {
                    const QRegularExpressionMatch a = it.next();
                    // Group 3 takes part only for a quoted value: type="SpriteFrames" gives
                    // SpriteFrames, while format=3 falls back to group 2 and gives 3. An empty
                    // pair of quotes still counts as captured and gives an empty string.
                    section.attributes[a.captured(1)] = a.hasCaptured(3) ? a.captured(3) : a.captured(2);
                }
                resource.sections.push_back(section);
                continue;
            }
            const QRegularExpressionMatch p = property.match(line);
            if (!p.hasMatch() || resource.sections.empty()) {
                ADD_FAILURE() << "not a line of a text resource: " << line.toStdString();
                continue;
            }
            // The assignment yields the string stored in the map, not a copy, so later lines can
            // be appended to it in place.
            QString& value = resource.sections.back().properties[p.captured(1)] = p.captured(2);
            if (value.endsWith(u'[') || value.endsWith(QStringLiteral("[{")))
                open_value = &value;
        }
        return resource;
    }
};

// Accepts whole numbers only. Other text records a failure and gives a rectangle of zeros, as the
// captures are then empty.
QRect rect2(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^Rect2\\((-?\\d+), (-?\\d+), (-?\\d+), (-?\\d+)\\)$"));
    const QRegularExpressionMatch m = form.match(text);
    EXPECT_TRUE(m.hasMatch()) << text.toStdString();
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

// The animations array as JSON: Godot's StringName (&"…") and SubResource("…") made strings.
QJsonArray animations_of(QString value)
{
    // With these two forms replaced, the rest has to be valid JSON already. If it is not, the
    // returned array is empty and the caller's size check stops the test.
    value.replace(QRegularExpression(QStringLiteral("SubResource\\(\"([^\"]*)\"\\)")), QStringLiteral("\"\\1\""));
    value.replace(QStringLiteral("&\""), QStringLiteral("\""));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << value.toStdString();
    return document.array();
}

// A missing key reads as 0, so an absent object gives a null rectangle instead of an error.
QRect json_rect(const QJsonObject& object)
{
    return QRect(object["x"].toInt(), object["y"].toInt(), object["w"].toInt(), object["h"].toInt());
}

// Plain, trimmed, trimmed and resized, wrapped with padding and extrusion,
// and row-tagged strips: every region cut from the strip is its frame, the
// margins restore the untrimmed cell as the frame data says, and the
// animations name every frame in order at the timing's speed.
TEST(SpriteFramesResource, RegionsMarginsAndAnimations)
{
    // A 2 x 3 sheet of 20 x 16 cells, content in (4, 3) to (13, 10) of each.
    QImage sheet(60, 32, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and trimming needs the border around the content to be
    // really transparent.
    sheet.fill(Qt::transparent);
    // Blue differs by cell, red-green-alpha by position, so both a swapped frame and a region off
    // by one pixel show up. Alpha runs from 103 to 110, so no content pixel counts as empty.
    for (int cell = 0; cell < 6; ++cell)
        for (int y = 3; y <= 10; ++y)
            for (int x = 4; x <= 13; ++x)
                sheet.setPixel((cell % 3) * 20 + x, (cell / 3) * 16 + y, qRgba(200, x * 9, cell * 40, 100 + y));
    // The margins follow from the cells: content of 10 x 8 at (4, 3) in a 20 x 16 cell leaves 10 x
    // 8 over. Resizing that content to 20 x 24 scales by 2 and 3, so the offset becomes (8, 9),
    // the cell 40 x 48, and 20 x 24 is left over.
    const struct {
        const char* name;
        ProcessOptions options;
        StripLayoutOptions layout;
        bool row_tags;
        FrameTiming timing;
        QRect margin; // of every frame; null for none
    } cases[] = {
        {"plain", {}, {}, false, FrameTiming(10), {}},
        {"trimmed", {.trim_padding = true}, {}, false, FrameTiming(12, false), {4, 3, 10, 8}},
        {"trimmed and resized", {.trim_padding = true, .resize_target = QSize(20, 24)}, {}, false, FrameTiming(24),
            {8, 9, 20, 24}},
        {"wrapped", {}, {45, 3, 1}, false, FrameTiming(10), {}},
        {"row tags", {.trim_padding = true}, {0, 2, 0}, true, FrameTiming(60), {4, 3, 10, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StripOrigin origin;
        // Fills the origin as well as the frames, so it has to run before the frame data is built
        // from it.
        const FrameList frames = SpriteLogic::prepare_frames(sheet, 2, 3, c.options, &origin);
        const FrameData data = FrameData::of(origin, "walk", "walk_strip.png", c.timing, c.row_tags, c.layout);
        const TextResource tres
            = TextResource::parse(QString::fromStdString(SpriteFramesResource::text(data, c.timing)));
        // Uses the layout held by the frame data, so the image and the regions describe the same
        // arrangement.
        const QImage strip = StripRows(frames, data.layout()).image().convertToFormat(QImage::Format_ARGB32);
        const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(data.json())).object();

        // Header, strip texture, six atlas regions and the closing resource. The indexing below
        // depends on this count, hence the assertion that stops the test.
        ASSERT_EQ(tres.sections.size(), size_t(1 + 1 + 6 + 1));
        const auto& head = tres.sections.front();
        EXPECT_EQ(head.tag, "gd_resource");
        EXPECT_EQ(head.attributes.at("type"), "SpriteFrames");
        EXPECT_EQ(head.attributes.at("format"), "3");
        EXPECT_EQ(head.attributes.at("load_steps"), "8"); // the strip and six frames, plus one
        const auto& texture = tres.sections[1];
        EXPECT_EQ(texture.tag, "ext_resource");
        EXPECT_EQ(texture.attributes.at("type"), "Texture2D");
        EXPECT_EQ(texture.attributes.at("path"), "walk_strip.png");
        const QString strip_ref = QStringLiteral("ExtResource(\"%1\")").arg(texture.attributes.at("id"));

        // Resolves the ids used by the animations. An id no atlas declared makes the lookup with
        // at() throw, which fails the test.
        std::map<QString, int> frame_of_id;
        for (int i = 0; i < 6; ++i) {
            const auto& atlas = tres.sections[size_t(2 + i)];
            EXPECT_EQ(atlas.tag, "sub_resource");
            EXPECT_EQ(atlas.attributes.at("type"), "AtlasTexture");
            EXPECT_EQ(atlas.properties.at("atlas"), strip_ref);
            frame_of_id[atlas.attributes.at("id")] = i;
            const QRect region = rect2(atlas.properties.at("region"));
            const QJsonObject frame = json["frames"][QStringLiteral("walk_%1").arg(i)].toObject();
            EXPECT_EQ(region, json_rect(frame["frame"].toObject())) << i;
            // QImage compares unequal when formats differ, so both sides are brought to ARGB32
            // first.
            EXPECT_EQ(strip.copy(region), frames[size_t(i)].convertToFormat(QImage::Format_ARGB32)) << i;
            if (c.margin.isNull()) {
                // An untrimmed frame must leave the property out altogether, not write a margin of
                // zeros.
                EXPECT_EQ(atlas.properties.count("margin"), 0u);
                continue;
            }
            const QRect margin = rect2(atlas.properties.at("margin"));
            EXPECT_EQ(margin, c.margin); // where the trim box sat, and what the cell adds
            const QJsonObject source = frame["sourceSize"].toObject();
            EXPECT_EQ(margin.topLeft(), json_rect(frame["spriteSourceSize"].toObject()).topLeft());
            // A margin's size is what it adds to the region: 10 + 10 by 8 + 8 gives back the 20 x
            // 16 cell.
            EXPECT_EQ(QSize(region.width() + margin.width(), region.height() + margin.height()),
                QSize(source["w"].toInt(), source["h"].toInt()));
        }

        const auto& resource = tres.sections.back();
        EXPECT_EQ(resource.tag, "resource");
        const QJsonArray animations = animations_of(resource.properties.at("animations"));
        const QStringList names = c.row_tags ? QStringList{"walk", "walk_row1", "walk_row2"} : QStringList{"walk"};
        ASSERT_EQ(animations.size(), names.size());
        for (qsizetype a = 0; a < names.size(); ++a) {
            const QJsonObject animation = animations[a].toObject();
            EXPECT_EQ(animation["name"].toString(), names[a]);
            EXPECT_EQ(animation["speed"].toDouble(), c.timing.fps());
            EXPECT_EQ(animation["loop"].toBool(), c.timing.loop());
            const QJsonArray played = animation["frames"].toArray();
            // The first animation plays the whole sheet from frame 0; with row tags, animation 1
            // starts at frame 0 and animation 2 at frame 3.
            const int first = a == 0 ? 0 : int(a - 1) * 3;
            ASSERT_EQ(played.size(), a == 0 ? 6 : 3);
            for (qsizetype k = 0; k < played.size(); ++k) {
                // Godot's duration is relative to the animation's speed, so 1.0 throughout means
                // even timing.
                EXPECT_EQ(played[k]["duration"].toDouble(), 1.0);
                EXPECT_EQ(frame_of_id.at(played[k]["texture"].toString()), first + int(k));
            }
        }
    }
}

// Names are quoted as Godot quotes strings, so any stem reads back whole.
TEST(SpriteFramesResource, QuotesNamesAndPaths)
{
    // Filled in by hand, since only the text is examined and no image is needed.
    FrameData data;
    data.stem = QStringLiteral("a \"b\" \\ c 歩く");
    data.image = QStringLiteral("sub dir/x\"y.png");
    data.frame = QSize(4, 4);
    data.count = 1;
    const std::string text = SpriteFramesResource::text(data, FrameTiming(5));
    EXPECT_NE(text.find(R"(path="sub dir/x\"y.png")"), std::string::npos) << text;
    // Quotes and backslashes gain a backslash, while the Japanese letters pass through as they
    // are.
    EXPECT_NE(text.find("\"name\": &\"a \\\"b\\\" \\\\ c 歩く\""), std::string::npos) << text;
    // The decimal point is checked here because the JSON reading above would accept a plain 5 too.
    EXPECT_NE(text.find("\"speed\": 5.0"), std::string::npos) << text;
}

} // namespace
} // namespace sprite
