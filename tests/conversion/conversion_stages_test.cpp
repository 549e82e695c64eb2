/*
 * Exercises conversions under a JobMonitor, which names its stages by C strings instead of
 * enumerators. The callback either asks for a stop when a chosen stage comes up or records the
 * stages in order; the results are then held against a fresh run or one without a monitor. A stop
 * must surface as JobCancelled, whether it comes midway or before the start.
 */
#include "support/test_images.h"

#include "conversion/conversion_stage.h"
#include "conversion/sprite_logic.h"
#include "image/core_errors.h"
#include "jobs/job_monitor.h"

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

// The parameter is the stage constant itself, not a copy of its text, since the test compares
// pointers.
class StopAtStage : public ::testing::TestWithParam<const char*> { };

TEST_P(StopAtStage, EndsAsCancelledNotAsAFailure)
{
    SheetFolder folder;
    const QString path = folder.write("sheet.png", noise_sheet({384, 256}));
    const char* const target = GetParam();
    // Filled in once the monitor is built; the callback holds it by reference, so it must not ask
    // for a stop during construction.
    JobMonitor* self = nullptr;
    JobMonitor monitor([&](const char* stage, int) {
        // Compares addresses, not characters. The conversion has to report the very constants
        // listed in the instantiation below; an equal text stored elsewhere would not match, no
        // stop would be requested and the expected exception would be missing.
        if (stage == target)
            self->request_stop();
    });
    self = &monitor;

    EXPECT_THROW(SpriteLogic::process_image(path, 4, 6, kAllStages, &monitor), JobCancelled);
    EXPECT_EQ(monitor.stage(), target);

    // Nothing of the stopped conversion is left in the way of the next one.
    JobMonitor fresh;
    const ProcessResult again = SpriteLogic::process_image(path, 4, 6, kAllStages, &fresh);
    // 4 times 6 cells give 24 frames: the second run is complete.
    EXPECT_EQ(again.count, 24);
    EXPECT_EQ(fresh.stage(), conversion_stage::strip);
}

// The stage's text serves as the test's name, so each must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Stages, StopAtStage,
    ::testing::Values(kReadingStage, conversion_stage::cutting, conversion_stage::transparency,
        conversion_stage::trimming, conversion_stage::resizing, conversion_stage::strip),
    [](const auto& info) { return std::string(info.param); });

TEST(JobMonitor, WatchedConversionGivesTheSameStripAndPassesTheStagesInOrder)
{
    SheetFolder folder;
    const QString path = folder.write("sheet.png", noise_sheet({384, 256}));
    std::vector<const char*> seen;
    JobMonitor monitor([&](const char* stage, int permille) {
        EXPECT_GE(permille, 0);
        EXPECT_LE(permille, 1000);
        // Only a change of stage is recorded, however often progress is told within it. The
        // pointers are compared here too, as they are in the check against the full list.
        if (seen.empty() || seen.back() != stage)
            seen.push_back(stage);
    });

    const ProcessResult watched = SpriteLogic::process_image(path, 4, 6, kAllStages, &monitor);
    const ProcessResult plain = SpriteLogic::process_image(path, 4, 6, kAllStages);

    // Watching must not alter the result: both runs read the same file with the same options.
    EXPECT_EQ(watched.strip_img, plain.strip_img);
    const std::vector<const char*> all{kReadingStage, conversion_stage::cutting, conversion_stage::transparency,
        conversion_stage::trimming, conversion_stage::resizing, conversion_stage::strip};
    EXPECT_EQ(seen, all);
}

TEST(JobMonitor, AStopBeforeTheStartReadsNothing)
{
    SheetFolder folder;
    const QString path = folder.write("sheet.png", noise_sheet({64, 64}));
    JobMonitor monitor;
    monitor.request_stop();
    EXPECT_THROW(SpriteLogic::process_image(path, 2, 2, {}, &monitor), JobCancelled);
    // A sheet already in memory takes another entry point, which must honour the earlier stop as
    // well.
    EXPECT_THROW(SpriteLogic::process_sheet(noise_sheet({64, 64}), 2, 2, {}, &monitor), JobCancelled);
}

} // namespace
} // namespace sprite
