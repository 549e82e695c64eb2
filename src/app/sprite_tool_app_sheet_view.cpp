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
#include <QLineEdit>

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
    QObject::connect(entry_path_, &QLineEdit::textChanged, sheet_view_,
        [this](const QString& text) { sheet_view_->show_sheet(usable_path(text)); });
    const auto show_grid = [this] {
        sheet_view_->set_grid(entry_rows_->text(), entry_cols_->text());
        sheet_view_->set_layout(layout_entries_.offset_x(), layout_entries_.offset_y(), layout_entries_.spacing_x(),
            layout_entries_.spacing_y());
    };
    for (QLineEdit* entry : {entry_rows_.data(), entry_cols_.data()})
        QObject::connect(entry, &QLineEdit::textChanged, sheet_view_, show_grid);
    layout_entries_.on_change(sheet_view_, show_grid);
    show_grid();
    // Only the press fills the entries.
    QObject::connect(sheet_view_, &SheetView::grid_detected, root, [this](std::optional<GridCount> grid) {
        if (!grid)
            return;
        entry_rows_->setText(QString::number(grid->rows));
        entry_cols_->setText(QString::number(grid->cols));
        layout_entries_.set(grid->offset, grid->spacing);
    });
}

} // namespace sprite
