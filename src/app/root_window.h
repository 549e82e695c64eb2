#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace sprite {

// The main window's top-level widget. When drops are enabled it takes local
// files dropped anywhere on it and hands on their data text, in the list
// form a file-drop extension delivers: paths joined by blanks, a path that
// holds a blank enclosed in braces.
class RootWindow : public QWidget {
    Q_OBJECT

public:
    explicit RootWindow(QWidget* parent = nullptr);

    void enable_file_drops(std::function<void(const QString&)> on_drop);
    // Told true while a drag the window will take is over it, false when it
    // leaves or drops.
    void set_drag_feedback(std::function<void(bool)> on_hover);
    void set_close_action(std::function<void()> on_close);

    // Empty when any URL is not a local file.
    static QString drop_data_text(const QList<QUrl>& urls);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void(const QString&)> on_drop_;
    std::function<void()> on_close_;
    std::function<void(bool)> on_hover_;
};

} // namespace sprite
