#pragma once
// The GUI test classes, one program for all: each registers itself under its
// file's name, and the program runs the class its first argument names, so
// every class still runs in a process of its own.
#include <QObject>
#include <memory>

namespace sprite::gui_tests {

enum class AppKind { widgets, core };

using MakeTest = std::unique_ptr<QObject> (*)();

bool add(const char* name, AppKind app, MakeTest make);

} // namespace sprite::gui_tests

#define SPRITE_GUI_TEST_AS(name, Class, kind)                                                                          \
    static const bool sprite_gui_test_##name = sprite::gui_tests::add(                                                 \
        #name, sprite::gui_tests::AppKind::kind, [] { return std::unique_ptr<QObject>(std::make_unique<Class>()); })

// A test class that needs widgets (a QApplication).
#define SPRITE_GUI_TEST(name, Class) SPRITE_GUI_TEST_AS(name, Class, widgets)
// A test class that needs no more than a QCoreApplication.
#define SPRITE_GUI_TEST_GUILESS(name, Class) SPRITE_GUI_TEST_AS(name, Class, core)
