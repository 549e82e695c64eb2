#include "export/export_plan.h"
#include "export/output_kind.h"
#include "image/core_errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sprite {
namespace {

// Each kind as both front ends see it: its default file and Save as…'s entry.
TEST(OutputKinds, DefaultNamesAndFilters)
{
    const struct {
        OutputId id;
        const char* default_path; // for the sheet art/walk.png, the strip at out/w.png
        const char* filter; // null: not offered on its own
    } cases[] = {
        {OutputId::strip, "art/walk_strip.png", "PNG strip + JSON (*.png)"},
        {OutputId::frame_data, "out/w.json", nullptr},
        {OutputId::godot_frames, "out/w.tres", "Godot SpriteFrames (*.tres)"},
        {OutputId::animated_png, "art/walk_anim.png", "Animated PNG (*.png)"},
        {OutputId::gif, "art/walk_anim.gif", "GIF (*.gif)"},
    };
    ASSERT_EQ(output_kinds().size(), std::size(cases));
    for (const auto& c : cases) {
        const OutputKind& kind = output_kind(c.id);
        EXPECT_EQ(default_output_path(kind, "art/walk.png", "out/w.png"), QString::fromLatin1(c.default_path))
            << kind.noun;
        if (c.filter)
            EXPECT_EQ(save_as_filter(kind), QString::fromLatin1(c.filter)) << kind.noun;
        else
            EXPECT_EQ(kind.save_as_label, nullptr) << kind.noun;
    }
    // The strip comes first: a conversion writes it before anything else.
    EXPECT_EQ(output_kinds().front().id, OutputId::strip);
}

// What Save as… writes for a kind: a companion's own file comes after the
// file it accompanies, named after the name chosen; the strip brings the
// frame data, which Save as… does not offer alone.
TEST(OutputKinds, SaveAsWritesWhatAKindComesWith)
{
    using Outputs = std::vector<std::pair<OutputId, QString>>;
    EXPECT_EQ(save_as_outputs(output_kind(OutputId::strip), "o/a.png"),
        (Outputs{{OutputId::strip, "o/a.png"}, {OutputId::frame_data, "o/a.json"}}));
    EXPECT_EQ(save_as_outputs(output_kind(OutputId::godot_frames), "o/hero.tres"),
        (Outputs{{OutputId::strip, "o/hero.png"}, {OutputId::godot_frames, "o/hero.tres"}}));
    EXPECT_EQ(save_as_outputs(output_kind(OutputId::gif), "o/a.gif"), (Outputs{{OutputId::gif, "o/a.gif"}}));
}

// The clash check both front ends run before any work.
TEST(ExportPlan, FindsOutputsThatWouldLandOnOneFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath("a.png");
    const QString b = dir.filePath("b.png");
    for (const QString& sheet : {a, b}) {
        QFile file(sheet);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString x = dir.filePath("x.png");
    const struct {
        std::vector<ExportPlan> plans;
        QString clash; // empty: none
    } cases[] = {
        {{ExportPlan(a, {{OutputId::strip, x}, {OutputId::frame_data, dir.filePath("x.json")}})}, {}},
        {{ExportPlan(a, {{OutputId::strip, x}, {OutputId::animated_png, x}})},
            QStringLiteral("the strip and the animated PNG of %1 would both be %2").arg(a, x)},
        {{ExportPlan(a, {{OutputId::strip, x}}), ExportPlan(b, {{OutputId::strip, x}})},
            QStringLiteral("%1 and %2 would both write %3").arg(a, b, x)},
        {{ExportPlan(a, {{OutputId::gif, b}}), ExportPlan(b, {{OutputId::strip, x}})},
            QStringLiteral("the GIF of %1 would replace %2, a sheet of this run").arg(a, b)},
        // Through a folder's other name, too.
        {{ExportPlan(a, {{OutputId::strip, x}, {OutputId::gif, dir.path() + "/./x.png"}})},
            QStringLiteral("the strip and the GIF of %1 would both be %2").arg(a, dir.path() + "/./x.png")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_output_clash(c.plans), c.clash);

    EXPECT_THROW(ExportPlan(a, {{OutputId::animated_png, a}}).refuse_replacing_the_sheet(), ConversionError);
    EXPECT_NO_THROW(ExportPlan(a, {{OutputId::animated_png, x}}).refuse_replacing_the_sheet());
}

} // namespace
} // namespace sprite
