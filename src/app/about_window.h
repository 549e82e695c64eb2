#pragma once

#include <QUrl>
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

    // The link: the project's address set when the program was configured,
    // else the user guide installed beside the program (`program_folder`),
    // else the one in the sources the program was built from.
    static QUrl address(const QString& configured, const QString& program_folder);
    // The link of this build and this program.
    static QUrl address();

    // `dialogs` opens the link; it must outlive the window.
    AboutWindow(QWidget* owner, Dialogs& dialogs);

protected:
    // Escape closes the window, as it does a dialog.
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace sprite
