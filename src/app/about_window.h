#pragma once

#include <QWidget>

namespace sprite {

class Dialogs;

// A small fixed-size window naming the program, its version and its maker,
// with a link to the maker's page. Not modal and not remembered; any number
// may be open, and each closes with the main window.
class AboutWindow : public QWidget {
    Q_OBJECT

public:
    static const QString kCredit;
    static const QString kAddress;

    // `dialogs` opens the link; it must outlive the window.
    AboutWindow(QWidget* owner, Dialogs& dialogs);

protected:
    // Escape closes the window, as it does a dialog.
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace sprite
