/*
 * Runs whole conversions of a noise sheet under a monitor whose callback gets the current stage
 * and its progress. One test asks for a stop from inside that callback, at each stage in turn, and
 * then converts again. Another compares a watched run with an unwatched one and records the stages
 * passed; the last asks for the stop before the conversion starts.
 */
#include "test_images.h"

#include "conversion/conversion_errors.h"
#include "conversion/conversion_monitor.h"
#include "conversion/sprite_logic.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <vector>

namespace sprite {
namespace {

using test::SheetFolder;

// Noise does not compress: the decoder reads the file in many blocks.
QImage noise_sheet(QSize size)
{
    QImage sheet(size, QImage::Format_ARGB32);
    // The fixed seed gives the same pixels on each call for a size. Alpha is forced to 255, so
    // transparency in a result can only come from the conversion.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(sheet.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return sheet;
}

// Every stage runs: transparency by darkness, the trim and a resize.
const ProcessOptions kAllStages{
    .transparency_settings = {TransparencyMode::darkness}, .trim_padding = true, .resize_target = QSize(10, 12)};

std::string stage_name(ConversionStage stage)
{
    // Indexed by the enumerator's value: the order must follow the enum, and a new stage needs a
    // name here. The names become part of test names, so they must be unique and hold only
    // letters, digits and underscores.
    static const char* const names[] = {"reading", "cutting", "transparency", "trimming", "resizing", "strip"};
    return names[static_cast<int>(stage)];
}

class StopAtStage : public ::testing::TestWithParam<ConversionStage> { };

TEST_P(StopAtStage, EndsAsCancelledNotAsAFailure)
{
    SheetFolder folder;
    const QString path = folder.write("sheet.png", noise_sheet({384, 256}));
    const ConversionStage target = GetParam();
    // The callback needs the monitor it is handed to, which does not exist yet. It captures this
    // pointer by reference and so sees the address set below; a stop requested before that would
    // go through null.
    ConversionMonitor* self = nullptr;
    ConversionMonitor monitor([&](ConversionStage stage, int) {
        if (stage == target)
            self->request_stop();
    });
    self = &monitor;

    EXPECT_THROW(SpriteLogic::process_image(path, 4, 6, kAllStages, &monitor), ConversionCancelled);
    // The job must end in the stage where the stop was asked for, not enter the next one first.
    EXPECT_EQ(monitor.stage(), target);

    // Nothing of the stopped conversion is left in the way of the next one.
    ConversionMonitor fresh;
    const ProcessResult again = SpriteLogic::process_image(path, 4, 6, kAllStages, &fresh);
    EXPECT_EQ(again.count, 24);
    EXPECT_EQ(fresh.stage(), ConversionStage::strip);
}

INSTANTIATE_TEST_SUITE_P(Stages, StopAtStage,
    ::testing::Values(ConversionStage::reading, ConversionStage::cutting, ConversionStage::transparency,
        ConversionStage::trimming, ConversionStage::resizing, ConversionStage::strip),
    [](const auto& info) { return stage_name(info.param); });

TEST(ConversionMonitor, WatchedConversionGivesTheSameStripAndPassesTheStagesInOrder)
{
    SheetFolder folder;
    const QString path = folder.write("sheet.png", noise_sheet({384, 256}));
    std::vector<ConversionStage> seen;
    ConversionMonitor monitor([&](ConversionStage stage, int permille) {
        EXPECT_GE(permille, 0);
        EXPECT_LE(permille, 1000);
        // Repeated calls within a stage collapse into one entry: reading, reading, cutting is kept
        // as reading, cutting. A stage entered again later would add a second entry and fail the
        // comparison below.
        if (seen.empty() || seen.back() != stage)
            seen.push_back(stage);
    });

    const ProcessResult watched = SpriteLogic::process_image(path, 4, 6, kAllStages, &monitor);
    const ProcessResult plain = SpriteLogic::process_image(path, 4, 6, kAllStages);

    EXPECT_EQ(watched.strip_img, plain.strip_img);
    const std::vector<ConversionStage> all{ConversionStage::reading, ConversionStage::cutting,
        ConversionStage::transparency, ConversionStage::trimming, ConversionStage::resizing, ConversionStage::strip};
    EXPECT_EQ(seen, all);
}

TEST(ConversionMonitor, AStopBeforeTheStartReadsNothing)
{
    SheetFolder folder;
    const QString path = folder.write("sheet.png", noise_sheet({64, 64}));
    ConversionMonitor monitor;
    monitor.request_stop();
    EXPECT_THROW(SpriteLogic::process_image(path, 2, 2, {}, &monitor), ConversionCancelled);
    EXPECT_THROW(SpriteLogic::process_sheet(noise_sheet({64, 64}), 2, 2, {}, &monitor), ConversionCancelled);
}

} // namespace
} // namespace sprite
