#include "sprite_strip_runs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sprite {
namespace {

QJsonObject json_at(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

QString text_at(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QRect rect_of(const QJsonObject& frame)
{
    const QJsonObject r = frame["frame"].toObject();
    return QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt());
}

class EngineStrips : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // 2 rows x 3 columns of 16 x 12 cells, each figure a gradient with a margin around it.
        QImage sheet(48, 24, QImage::Format_ARGB32);
        sheet.fill(Qt::transparent);
        for (int cell = 0; cell < 6; ++cell)
            for (int y = 2; y < 10; ++y)
                for (int x = 3; x < 12; ++x)
                    sheet.setPixel((cell % 3) * 16 + x, (cell / 3) * 12 + y, qRgba(x * 20, y * 25, cell * 40, 250));
        ASSERT_TRUE(sheet.save(dir.filePath("hero.png")));
    }
    QTemporaryDir dir;
};

// Wrapped, padded and extruded strips: the frame data and the Godot resource
// point at the frames themselves, which equal the plain strip's, and the
// line reports the strip's real size.
TEST_F(EngineStrips, LaidOutStripsKeepTheirFramesWhereTheDataSays)
{
    const QStringList grid{"-r", "2", "-c", "3", "-t", "--json", "--godot", "--tags", "rows"};
    const ProcessOutput plain = sprite_strip(grid + QStringList{"-o", "plain.png", "hero.png"}, dir.path());
    ASSERT_EQ(plain.code, 0) << plain.err.toStdString();
    const QImage plain_strip(dir.filePath("plain.png"));
    ASSERT_EQ(plain_strip.size(), QSize(6 * 9, 8));
    const QJsonObject plain_data = json_at(dir.filePath("plain.json"));

    const ProcessOutput laid = sprite_strip(
        grid + QStringList{"--max-width", "40", "--padding", "3", "--extrude", "2", "hero.png"}, dir.path());
    ASSERT_EQ(laid.code, 0) << laid.err.toStdString();
    // Frames of 9 x 8, 13 x 12 extruded, 3 apart: two a row, three rows.
    EXPECT_TRUE(laid.out.contains("hero.png: 6 frames, 29x42 px -> hero_strip.png, hero_strip.json, hero_strip.tres"))
        << laid.out.toStdString();
    const QImage strip(dir.filePath("hero_strip.png"));
    ASSERT_EQ(strip.size(), QSize(29, 42));
    const QJsonObject data = json_at(dir.filePath("hero_strip.json"));
    EXPECT_EQ(data["meta"].toObject()["size"].toObject(), (QJsonObject{{"w", 29}, {"h", 42}}));
    const QString tres = text_at(dir.filePath("hero_strip.tres"));
    EXPECT_TRUE(tres.contains("[ext_resource type=\"Texture2D\" path=\"hero_strip.png\"")) << tres.toStdString();
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("hero_%1").arg(i);
        const QRect at = rect_of(data["frames"][name].toObject());
        EXPECT_EQ(at, QRect((i % 2) * 16 + 2, (i / 2) * 15 + 2, 9, 8)) << i;
        EXPECT_EQ(strip.copy(at), plain_strip.copy(rect_of(plain_data["frames"][name].toObject()))) << i;
        // Above the frame, its top row again.
        EXPECT_EQ(strip.copy(at.x(), at.y() - 2, 9, 1), strip.copy(at.x(), at.y(), 9, 1)) << i;
        EXPECT_TRUE(tres.contains(
            QStringLiteral("region = Rect2(%1, %2, 9, 8)\nmargin = Rect2(3, 2, 7, 4)").arg(at.x()).arg(at.y())))
            << i;
        EXPECT_EQ(data["frames"][name]["spriteSourceSize"], plain_data["frames"][name]["spriteSourceSize"]) << i;
    }
    // One animation a row, beside the one of all frames, in both files.
    EXPECT_EQ(data["animations"].toObject().keys(), QStringList({"hero", "hero_row1", "hero_row2"}));
    EXPECT_EQ(data["animations"]["hero_row2"].toArray(), QJsonArray({"hero_3", "hero_4", "hero_5"}));
    EXPECT_TRUE(tres.contains("\"name\": &\"hero_row2\"")) << tres.toStdString();
}

// A strip wider than engines load is written all the same, with a warning;
// --max-width wraps it within the limit.
TEST_F(EngineStrips, WideStripsAreWrittenWithAWarning)
{
    QImage wide(2 * 8200, 4, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(dir.filePath("wide.png")));
    const ProcessOutput run = sprite_strip({"-r", "1", "-c", "2", "wide.png"}, dir.path());
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(QImage(dir.filePath("wide_strip.png")).size(), QSize(16400, 4));
    EXPECT_EQ(run.err.trimmed(),
        "sprite-strip: warning: wide.png: the strip is 16400 px wide; most engines load at most 16384: try "
        "--max-width");
    const ProcessOutput wrapped = sprite_strip({"-r", "1", "-c", "2", "--max-width", "16384", "wide.png"}, dir.path());
    EXPECT_EQ(wrapped.code, 0);
    EXPECT_TRUE(wrapped.err.isEmpty()) << wrapped.err.toStdString();
    EXPECT_EQ(QImage(dir.filePath("wide_strip.png")).size(), QSize(8200, 8));
}

// A row narrower than the frames found once they are cut fails that sheet
// with the reason; nothing is written.
TEST_F(EngineStrips, ARowNarrowerThanAFrameIsRefused)
{
    const ProcessOutput run = sprite_strip({"-r", "2", "-c", "3", "--max-width", "12", "hero.png"}, dir.path());
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("hero.png: --max-width 12 is narrower than one frame (16 px)"))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("hero_strip.png")));
}

// Nearest neighbour repeats each pixel of a 2x scale; Lanczos blends them.
TEST_F(EngineStrips, NearestKeepsPixelArtsPixels)
{
    const ProcessOutput run
        = sprite_strip({"-r", "2", "-c", "3", "-s", "32x24", "--resize-filter", "nearest", "hero.png"}, dir.path());
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QImage sheet = QImage(dir.filePath("hero.png")).convertToFormat(QImage::Format_ARGB32);
    const QImage strip = QImage(dir.filePath("hero_strip.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(strip.size(), QSize(6 * 32, 24));
    for (int i = 0; i < 6; ++i)
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(strip.pixel(i * 32 + x, y), sheet.pixel((i % 3) * 16 + x / 2, (i / 3) * 12 + y / 2))
                    << i << " at " << x << "," << y;
}

} // namespace
} // namespace sprite
