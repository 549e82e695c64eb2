#include "gui_test_registry.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace sprite::gui_tests {
namespace {

struct Entry {
    AppKind app;
    MakeTest make;
};

std::map<std::string, Entry>& registry()
{
    static std::map<std::string, Entry> tests;
    return tests;
}

} // namespace

bool add(const char* name, AppKind app, MakeTest make)
{
    return registry().emplace(name, Entry{app, make}).second;
}

} // namespace sprite::gui_tests

// gui_tests NAME [Qt Test arguments]: runs the test class registered as NAME.
int main(int argc, char* argv[])
{
    using namespace sprite::gui_tests;
    const auto found = argc > 1 ? registry().find(argv[1]) : registry().end();
    if (found == registry().end()) {
        std::fprintf(stderr, "usage: %s NAME [Qt Test arguments]; NAME is one of:\n", argv[0]);
        for (const auto& [name, entry] : registry())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // The class's name takes the program's place, as if it were its own program.
    std::vector<char*> args(argv + 1, argv + argc);
    int count = argc - 1;
    std::unique_ptr<QCoreApplication> app;
    if (found->second.app == AppKind::widgets)
        app = std::make_unique<QApplication>(count, args.data());
    else
        app = std::make_unique<QCoreApplication>(count, args.data());
    app->setAttribute(Qt::AA_Use96Dpi, true);
    const std::unique_ptr<QObject> test = found->second.make();
    return QTest::qExec(test.get(), count, args.data());
}
