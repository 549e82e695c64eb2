// The conversion pipeline on generated sheets, decoding included:
// S 512 x 512 (4 x 4), M 2048 x 2048 (8 x 8), L 8192 x 8192 (16 x 16).

#include "sheet_generator.h"

#include "codecs/image_file_writer.h"
#include "codecs/sheet_reader.h"
#include "conversion/grid_detection.h"
#include "conversion/sprite_logic.h"
#include "image/image_allocation.h"
#include "image/spare_block.h"
#include "jobs/job_monitor.h"

#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <optional>

namespace {

struct SheetSpec {
    const char* name;
    int size;
    int grid;
};
constexpr SheetSpec kSheets[] = {{"S", 512, 4}, {"M", 2048, 8}, {"L", 8192, 16}};

// Flat sprites on transparency; the same on an opaque key colour; painted
// sprites (gradients, noise) whose PNG is about a sixth of the raw pixels.
enum class Kind { plain, rgb, painted };

// Sheets are written once per process, on first use.
QString sheet_path(const SheetSpec& spec, Kind kind)
{
    static QTemporaryDir dir;
    static std::map<QString, QString> written;
    const char* suffix = kind == Kind::rgb ? "_rgb" : kind == Kind::painted ? "_painted" : "";
    const QString name = QStringLiteral("%1%2.png").arg(QLatin1String(spec.name), QLatin1String(suffix));
    auto [it, fresh] = written.try_emplace(name, dir.filePath(name));
    if (fresh) {
        const QImage sheet = kind == Kind::painted ? sprite::bench::make_painted_sheet(spec.size, spec.grid)
                                                   : sprite::bench::make_sheet(spec.size, spec.grid, kind == Kind::rgb);
        sprite::write_image_atomically(sheet, it->second, "png");
    }
    return it->second;
}

struct Case {
    const char* name;
    Kind kind;
    sprite::ProcessOptions options;
    bool twice_the_size = false; // frames resized to 2x their cell, with options.resize_filter
};

void run_case(benchmark::State& state, const SheetSpec& spec, const Case& c)
{
    const QString path = sheet_path(spec, c.kind);
    sprite::ProcessOptions options = c.options;
    if (c.twice_the_size)
        options.resize_target = QSize(2 * spec.size / spec.grid, 2 * spec.size / spec.grid);
    for (auto _ : state) {
        sprite::ProcessResult result = sprite::SpriteLogic::process_image(path, spec.grid, spec.grid, options);
        benchmark::DoNotOptimize(result.strip_img.constBits());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(spec.size) * spec.size * 4);
}

// A new key on a sheet already decoded, as the preview converts again when
// its transparency changes: the sheet from memory, cut, keyed and laid out;
// with `small_pages`, in ordinary pages, as the desktop program asks.
void run_rekey(benchmark::State& state, const SheetSpec& spec, bool small_pages)
{
    const QImage sheet = sprite::read_sheet(sheet_path(spec, Kind::plain));
    // The desktop program asks for small pages, and its preview keeps a
    // spare block.
    sprite::set_huge_pages(!small_pages);
    std::optional<sprite::SpareBlock::Keeper> spare;
    if (small_pages)
        spare.emplace();
    const sprite::ProcessOptions options{.transparency_settings = {sprite::TransparencyMode::darkness}};
    // The result shown stays while the next is made, as in the preview.
    sprite::ProcessResult shown = sprite::SpriteLogic::process_sheet(sheet, spec.grid, spec.grid, {});
    // The preview makes its spare ready while the first result is looked
    // at: here a first re-key, untimed, leaves it.
    shown = sprite::SpriteLogic::process_sheet(sheet, spec.grid, spec.grid, options);
    for (auto _ : state) {
        sprite::JobMonitor monitor;
        sprite::ProcessResult result
            = sprite::SpriteLogic::process_sheet(sheet, spec.grid, spec.grid, options, &monitor);
        benchmark::DoNotOptimize(result.strip_img.constBits());
        shown = std::move(result);
    }
    sprite::set_huge_pages(true);
}

// The grid detection alone, on a sheet decoded beforehand; it must find the
// generator's grid.
void run_detection(benchmark::State& state, const SheetSpec& spec, bool opaque_key)
{
    const QImage sheet = sprite::read_sheet(sheet_path(spec, opaque_key ? Kind::rgb : Kind::plain));
    for (auto _ : state) {
        const std::optional<sprite::GridCount> grid = sprite::detect_grid(sheet);
        if (!grid || grid->rows != spec.grid || grid->cols != spec.grid)
            state.SkipWithError("the generator's grid was not found");
        benchmark::DoNotOptimize(grid);
    }
}

// An opaque texture (water) scrolling two pixels across each frame, with no
// background anywhere: only its period tells the frames.
QImage scrolled_texture(const SheetSpec& spec)
{
    const int side = spec.size / spec.grid;
    QImage sheet(spec.size, spec.size, QImage::Format_ARGB32);
    for (int y = 0; y < spec.size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(sheet.scanLine(y));
        for (int x = 0; x < spec.size; ++x) {
            const int frame = (y / side) * spec.grid + x / side;
            const int u = (x % side + 2 * frame) % side;
            const unsigned h = (unsigned(u / 8) * 73856093u) ^ (unsigned((y % side) / 8) * 19349663u);
            line[x] = qRgb(20 + (h >> 5) % 60, 80 + (h >> 11) % 120, 150 + (h >> 19) % 100);
        }
    }
    return sheet;
}

void run_texture_detection(benchmark::State& state, const SheetSpec& spec)
{
    const QImage sheet = scrolled_texture(spec);
    for (auto _ : state) {
        const std::optional<sprite::GridCount> grid = sprite::detect_grid(sheet);
        if (!grid || grid->rows != spec.grid || grid->cols != spec.grid)
            state.SkipWithError("the texture's frames were not found");
        benchmark::DoNotOptimize(grid);
    }
}

// Decoding alone: the sheet reader against Qt's own PNG reader, one after
// the other in one run.
void run_read(benchmark::State& state, const SheetSpec& spec, Kind kind, bool qt_only)
{
    const QString path = sheet_path(spec, kind);
    QImageReader::setAllocationLimit(0);
    for (auto _ : state) {
        const QImage sheet = qt_only ? QImageReader(path).read() : sprite::read_sheet(path);
        if (sheet.isNull())
            state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(sheet.constBits());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(spec.size) * spec.size * 4);
}

} // namespace

int main(int argc, char** argv)
{
    const Case cases[] = {
        {"plain", Kind::plain, {}},
        {"plain_painted", Kind::painted, {}},
        {"trim_resize64", Kind::plain, {.trim_padding = true, .resize_target = QSize(64, 64)}},
        // The desktop program's own measure: press to preview, no encoding.
        {"trim_resize600", Kind::plain, {.trim_padding = true, .resize_target = QSize(600, 600)}},
        {"darkness_trim", Kind::plain,
            {.transparency_settings = {sprite::TransparencyMode::darkness}, .trim_padding = true}},
        {"colorkey_rgb", Kind::rgb,
            {.transparency_settings = {sprite::TransparencyMode::color, sprite::Rgb{255, 0, 255}}}},
        // Pixel art scaled up: nearest neighbour against Lanczos, side by side.
        {"resize2x_lanczos", Kind::plain, {}, true},
        {"resize2x_nearest", Kind::plain, {.resize_filter = sprite::ResizeFilter::nearest}, true},
    };
    for (const Case& c : cases)
        for (const SheetSpec& spec : kSheets) {
            auto* b = benchmark::RegisterBenchmark((std::string(c.name) + "/" + spec.name).c_str(),
                [&spec, c](benchmark::State& s) { run_case(s, spec, c); });
            b->Unit(benchmark::kMillisecond)->UseRealTime();
            if (spec.size >= 8192)
                b->Iterations(3);
        }
    for (const SheetSpec& spec : kSheets)
        for (const bool small_pages : {false, true}) {
            const std::string name
                = std::string(small_pages ? "rekey_darkness_small_pages/" : "rekey_darkness/") + spec.name;
            auto* b = benchmark::RegisterBenchmark(
                name.c_str(), [&spec, small_pages](benchmark::State& s) { run_rekey(s, spec, small_pages); });
            b->Unit(benchmark::kMillisecond)->UseRealTime();
            if (spec.size >= 8192)
                b->Iterations(3);
        }
    for (const SheetSpec& spec : kSheets)
        for (const bool opaque_key : {false, true}) {
            const std::string name = std::string("detect_grid") + (opaque_key ? "_rgb/" : "/") + spec.name;
            benchmark::RegisterBenchmark(
                name.c_str(), [&spec, opaque_key](benchmark::State& s) { run_detection(s, spec, opaque_key); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    for (const SheetSpec& spec : kSheets)
        benchmark::RegisterBenchmark((std::string("detect_grid_texture/") + spec.name).c_str(),
            [&spec](benchmark::State& s) { run_texture_detection(s, spec); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    for (const SheetSpec& spec : kSheets)
        for (const Kind kind : {Kind::plain, Kind::painted})
            for (const bool qt_only : {false, true}) {
                const std::string name = std::string(qt_only ? "read_qt" : "read")
                    + (kind == Kind::painted ? "_painted/" : "/") + spec.name;
                benchmark::RegisterBenchmark(
                    name.c_str(), [&spec, kind, qt_only](benchmark::State& s) { run_read(s, spec, kind, qt_only); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
