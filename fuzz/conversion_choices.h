#pragma once

#include "fuzz_input.h"

#include "conversion/sprite_logic.h"

namespace sprite::fuzz {

// A conversion's parameters, drawn from the front of the input: the grid,
// then which steps run and their settings.
struct ConversionChoices {
    int rows = 1;
    int cols = 1;
    ProcessOptions options;

    // Resized frames are at most `largest_resize` a side: a run makes at
    // most grid x grid of them.
    ConversionChoices(FuzzInput& input, int largest_grid, int largest_resize)
        : rows(input.in_range(1, largest_grid)), cols(input.in_range(1, largest_grid))
    {
        const std::uint8_t steps = input.byte();
        options.trim_padding = steps & 1;
        if (steps & 2) {
            const int width = input.in_range(1, largest_resize);
            options.resize_target = QSize(width, input.in_range(1, largest_resize));
        }
        if (steps & 4) // braces read left to right
            options.transparency_settings
                = {static_cast<TransparencyMode>(input.byte() % 4), Rgb{input.byte(), input.byte(), input.byte()}};
    }
};

} // namespace sprite::fuzz
