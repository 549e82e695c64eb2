// The conversion pipeline on generated sheets, decoding included:
// S 512 x 512 (4 x 4), M 2048 x 2048 (8 x 8), L 8192 x 8192 (16 x 16).

#include "sheet_generator.h"

#include "conversion/grid_detection.h"
#include "conversion/image_file_writer.h"
#include "conversion/sheet_reader.h"
#include "conversion/sprite_logic.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

struct SheetSpec {
    const char* name;
    int size;
    int grid;
};
constexpr SheetSpec kSheets[] = {{"S", 512, 4}, {"M", 2048, 8}, {"L", 8192, 16}};

// Sheets are written once per process, on first use.
QString sheet_path(const SheetSpec& spec, bool opaque_key)
{
    static QTemporaryDir dir;
    static std::map<QString, QString> written;
    const QString name = QStringLiteral("%1%2.png").arg(QLatin1String(spec.name), opaque_key ? "_rgb" : "");
    auto [it, fresh] = written.try_emplace(name, dir.filePath(name));
    if (fresh)
        sprite::write_image_atomically(sprite::bench::make_sheet(spec.size, spec.grid, opaque_key), it->second, "png");
    return it->second;
}

struct Case {
    const char* name;
    bool opaque_key;
    sprite::ProcessOptions options;
};

void run_case(benchmark::State& state, const SheetSpec& spec, const Case& c)
{
    const QString path = sheet_path(spec, c.opaque_key);
    for (auto _ : state) {
        sprite::ProcessResult result = sprite::SpriteLogic::process_image(path, spec.grid, spec.grid, c.options);
        benchmark::DoNotOptimize(result.strip_img.constBits());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(spec.size) * spec.size * 4);
}

// The grid detection alone, on a sheet decoded beforehand; it must find the
// generator's grid.
void run_detection(benchmark::State& state, const SheetSpec& spec, bool opaque_key)
{
    const QImage sheet = sprite::read_sheet(sheet_path(spec, opaque_key));
    for (auto _ : state) {
        const std::optional<sprite::GridCount> grid = sprite::detect_grid(sheet);
        if (!grid || grid->rows != spec.grid || grid->cols != spec.grid)
            state.SkipWithError("the generator's grid was not found");
        benchmark::DoNotOptimize(grid);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const Case cases[] = {
        {"plain", false, {}},
        {"trim_resize64", false, {.trim_padding = true, .resize_target = QSize(64, 64)}},
        // The desktop program's own measure: press to preview, no encoding.
        {"trim_resize600", false, {.trim_padding = true, .resize_target = QSize(600, 600)}},
        {"darkness_trim", false, {.transparency_settings = {sprite::TransparencyMode::darkness}, .trim_padding = true}},
        {"colorkey_rgb", true, {.transparency_settings = {sprite::TransparencyMode::color, sprite::Rgb{255, 0, 255}}}},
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
        for (const bool opaque_key : {false, true}) {
            const std::string name = std::string("detect_grid") + (opaque_key ? "_rgb/" : "/") + spec.name;
            benchmark::RegisterBenchmark(
                name.c_str(), [&spec, opaque_key](benchmark::State& s) { run_detection(s, spec, opaque_key); })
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
