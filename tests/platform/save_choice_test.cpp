#include "platform/dialogs.h"

#include <gtest/gtest.h>

namespace sprite {
namespace {

// The name a save dialog shows as the kind chosen changes: suggestions follow
// the kind, a name of the user's own keeps its stem.
TEST(NameForChoice, SuggestionsFollowTheKindOwnNamesKeepTheirStem)
{
    const std::vector<SaveChoice> choices{
        {QStringLiteral("PNG strip + JSON (*.png)"), QStringLiteral("walk_strip.png")},
        {QStringLiteral("Animated PNG (*.png)"), QStringLiteral("walk_anim.png")},
        {QStringLiteral("GIF (*.gif)"), QStringLiteral("walk_anim.gif")}};
    struct Case {
        const char* shown;
        size_t from;
        size_t to;
        const char* expected;
    };
    const Case cases[] = {
        {"walk_strip.png", 0, 1, "walk_anim.png"},
        {"walk_anim.png", 1, 2, "walk_anim.gif"},
        {"walk_anim.gif", 2, 0, "walk_strip.png"},
        {"walk_anim.png", 0, 2, "walk_anim.gif"}, // any suggestion, whichever kind was chosen
        {"", 0, 2, "walk_anim.gif"},
        {"hero.png", 1, 2, "hero.gif"},
        {"hero.PNG", 0, 2, "hero.gif"},
        {"hero.png", 0, 1, "hero.png"},
        {"hero", 0, 2, "hero"}, // the dialog adds the extension
        {"hero.webp", 0, 2, "hero.webp"}, // not the kind's: left for the checks to judge
        {"walk_strip.png", 0, 7, "walk_strip.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(name_for_choice(QString::fromUtf8(c.shown), choices, c.from, c.to), QString::fromUtf8(c.expected))
            << c.shown << " " << c.from << " -> " << c.to;
}

} // namespace
} // namespace sprite
