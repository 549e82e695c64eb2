// The main window's sheet view: the sheet as the entries would cut it, and
// the grid detection that fills them.

#include "sprite_tool_app.h"

#include "pasted_path.h"
#include "root_window.h"
#include "sheet_view.h"
#include "ui_kit/app_fonts.h"
#include "ui_kit/widget_builders.h"

#include <QBoxLayout>
#include <QLabel>

namespace sprite {

void SpriteToolApp::create_sheet_view(QBoxLayout& main)
{
    // The sheet as it will be cut, in the room left below.
    sheet_view_ = new SheetView;
    main.addSpacing(10);
    main.addWidget(sheet_view_, 1);
    lbl_sheet_caption_ = text_label(QString(), FONT_SMALL());
    lbl_sheet_caption_->setObjectName(QStringLiteral("lbl_sheet_caption"));
    lbl_sheet_caption_->setAlignment(Qt::AlignCenter);
    lbl_sheet_caption_->setWordWrap(true); // a long caption (an unsure guess) wraps rather than widen the window
    pack(&main, lbl_sheet_caption_, 5, 0);
    QObject::connect(sheet_view_, &SheetView::caption_changed, lbl_sheet_caption_, &QLabel::setText);
    QObject::connect(&main_settings_, &MainSettings::sheet_path_changed, sheet_view_,
        [this](const QString& path) { sheet_view_->show_sheet(usable_path(path)); });
    const auto show_grid = [this] {
        sheet_view_->set_grid(
            main_settings_.number(MainSettings::Number::rows), main_settings_.number(MainSettings::Number::cols));
        sheet_view_->set_layout(main_settings_.offset(), main_settings_.spacing());
    };
    QObject::connect(&main_settings_, &MainSettings::number_changed, sheet_view_, show_grid);
    show_grid();
    // Only the press fills the entries.
    QObject::connect(sheet_view_, &SheetView::grid_detected, root, [this](std::optional<GridCount> grid) {
        if (grid)
            main_settings_.set_grid(*grid);
    });
}

} // namespace sprite
