/*
 * Builds the small about window and decides where its link leads. The constructor stacks title,
 * version, credit, link and close button in one column. The target is worked out once, while the
 * window is being built, by falling back from a configured address to an installed guide and then
 * to the guide in the sources. A click on the link hands that target to the dialogs object, while
 * the button and a plain Escape both end in close(), which also deletes the window.
 */
#include "about_window.h"

#include "about_links.h"

#include "platform/dialogs.h"
#include "program_info.h"
#include "ui_kit/app_fonts.h"
#include "ui_kit/widget_builders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <functional>

namespace sprite {
namespace {

// A label that runs `on_click` on a left click.
class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& text, std::function<void()> on_click) : QLabel(text), on_click_(std::move(on_click)) { }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The callback runs before the base class sees the event, so it must not delete this
        // label.
        if (event->button() == Qt::LeftButton)
            on_click_();
        QLabel::mousePressEvent(event);
    }

private:
    std::function<void()> on_click_;
};

} // namespace

// Neutral values of our own: the maker named here is no real company or person.
const QString AboutWindow::kCredit = QCoreApplication::translate("AboutWindow", "Made by the Sprite Strip Tool team");

QUrl AboutWindow::address(const QString& configured, const QString& program_folder)
{
    if (!configured.isEmpty())
        return QUrl(configured);
    const QString guide = QStringLiteral("user-guide.md");
    // The macro is a path relative to the program's folder. Were it "../docs", a program in
    // /opt/app/bin would give /opt/app/docs/user-guide.md once cleanPath has folded the "..".
    const QString installed = QDir(program_folder).filePath(QStringLiteral(SPRITE_DOCS_FROM_PROGRAM "/") + guide);
    if (QFileInfo::exists(installed))
        return QUrl::fromLocalFile(QDir::cleanPath(installed));
    // The last resort is returned without a check that the file exists.
    return QUrl::fromLocalFile(QStringLiteral(SPRITE_SOURCE_DOCS "/") + guide);
}

QUrl AboutWindow::address()
{
    return address(QStringLiteral(SPRITE_PROJECT_URL), QCoreApplication::applicationDirPath());
}

AboutWindow::AboutWindow(QWidget* owner, Dialogs& dialogs) : QWidget(owner, Qt::Window)
{
    // Closing frees the window, so it has to be created with new, and a pointer to it dangles
    // after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QCoreApplication::translate("AboutWindow", "About"));
    setFixedSize(320, 220);
    auto* rows = box_layout<QVBoxLayout>(this, 0);
    // Keeps the layout from imposing size limits of its own on the fixed size set above.
    rows->setSizeConstraint(QLayout::SetNoConstraint);

    pack(rows, text_label(kProgramTitle, FONT_TITLE()), 20, 5, 0, Qt::AlignHCenter);
    pack(rows, text_label(QCoreApplication::translate("AboutWindow", "Version ") + kProgramVersion, FONT_MAIN()), 0, 0,
        0, Qt::AlignHCenter);
    pack(rows, text_label(kCredit, FONT_MAIN()), 0, 0, 0, Qt::AlignHCenter);

    // A browser that cannot be started is ignored: the window stays as it is.
    const QUrl target = address();
    const QString text = target.toDisplayString(QUrl::PreferLocalFile);
    auto* link = new LinkLabel(text, [&dialogs, target] { dialogs.open_url(target); });
    link->setObjectName(QStringLiteral("lbl_link"));
    QFont link_font = FONT_SMALL();
    link_font.setUnderline(true);
    link->setFont(link_font);
    // A guide's path can be wider than the window: its middle gives way.
    link->setText(QFontMetrics(link_font).elidedText(text, Qt::ElideMiddle, width() - 20));
    link->setToolTip(text);
    link->setCursor(Qt::PointingHandCursor);
    link->setProperty("is_link", true);
    pack(rows, link, 10, 10, 0, Qt::AlignHCenter);

    QPushButton* close = push_button(QCoreApplication::translate("AboutWindow", "Close"), toolkit_font(), "btn_close");
    close->setFixedWidth(chars_wide(close->font(), 10) + 16);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    pack(rows, close, 10, 10, 0, Qt::AlignHCenter);
    rows->addStretch();
}

void AboutWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace sprite
