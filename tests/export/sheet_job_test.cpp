#include "support/test_images.h"

#include "export/sheet_job.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

namespace sprite {
namespace {

using test::SheetFolder;

// A sheet of 2 rows of 3 cells of 2 x 2, each in its own colour.
const QColor kCells[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::white};

QImage six_cells()
{
    QImage sheet(6, 4, QImage::Format_ARGB32);
    QPainter painter(&sheet);
    for (int k = 0; k < 6; ++k)
        painter.fillRect((k % 3) * 2, (k / 3) * 2, 2, 2, kCells[k]);
    return sheet;
}

// The same job from the sheet's file and from frames already cut writes the
// same strips, a strip a row with their frame data beside them.
TEST(SheetJob, WritesAStripARowFromTheFileOrFromCutFrames)
{
    const SheetFolder folder;
    const QString sheet = folder.write("walk.png", six_cells());
    StripOrigin origin;
    const FrameList frames = SpriteLogic::prepare_frames(sheet, 2, 3, {}, &origin);
    for (const bool cut : {false, true}) {
        SheetJob job{.sheet = sheet,
            .grid = {.rows = 2, .cols = 3},
            .outputs = {{OutputId::strip, folder.path(cut ? "cut.png" : "read.png")}, {OutputId::frame_data, {}}},
            .split_rows = true};
        if (cut)
            job.cut = CutSheet{frames, origin};
        const SheetJobReport report = run_sheet_job(job);
        EXPECT_EQ(report.frames, 6);
        EXPECT_EQ(report.strips, 2);
        EXPECT_EQ(report.strip_size, QSize(6, 2));
        for (int row = 1; row <= 2; ++row) {
            const QString name = folder.path(QStringLiteral("%1_row%2").arg(cut ? "cut" : "read").arg(row));
            const QImage strip = QImageReader(name + ".png").read();
            ASSERT_EQ(strip.size(), QSize(6, 2)) << name.toStdString();
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(strip.pixel(k * 2, 0), kCells[(row - 1) * 3 + k].rgba()) << name.toStdString();
            EXPECT_TRUE(QFileInfo::exists(name + ".json")) << name.toStdString();
        }
    }
}

// What the job refuses, before any file is written.
TEST(SheetJob, RefusesBeforeWriting)
{
    const SheetFolder folder;
    const QString sheet = folder.write("walk.png", six_cells());
    QFile file(sheet);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    SheetJob over_the_sheet{.sheet = sheet, .grid = {.rows = 2, .cols = 3}, .outputs = {{OutputId::strip, sheet}}};
    EXPECT_THROW(run_sheet_job(over_the_sheet), ConversionError);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);

    SheetJob narrow{.sheet = sheet,
        .grid = {.rows = 2, .cols = 3},
        .outputs = {{OutputId::strip, folder.path("narrow.png")}},
        .layout = {.max_width = 3, .extrude = 1}};
    try {
        run_sheet_job(narrow);
        ADD_FAILURE() << "a strip narrower than a frame was laid out";
    } catch (const NarrowerThanAFrame& refused) {
        EXPECT_EQ(refused.frame(), QSize(2, 2));
        EXPECT_EQ(refused.layout().max_width, 3);
    }
    EXPECT_FALSE(QFileInfo::exists(folder.path("narrow.png")));

    // A sheet without a grid detection is sure of says what it found.
    SheetJob detect{.sheet = folder.write("noise.png", test::filled({40, 40}, Qt::gray)),
        .grid = {.rows_auto = true, .cols_auto = true},
        .outputs = {{OutputId::strip, folder.path("none.png")}}};
    EXPECT_THROW(run_sheet_job(detect), NoSureGrid);
    EXPECT_FALSE(QFileInfo::exists(folder.path("none.png")));
}

} // namespace
} // namespace sprite
