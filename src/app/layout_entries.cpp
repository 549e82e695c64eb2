// The main window's offset and spacing entries.

#include "layout_entries.h"

#include "ui_kit/app_fonts.h"
#include "ui_kit/widget_builders.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace sprite {

void LayoutEntries::create_widgets(QHBoxLayout& row)
{
    pack(&row, text_label(QCoreApplication::translate("LayoutEntries", "オフセット (Offset):"), FONT_MAIN()));
    entry_offset_x_ = number_entry(QStringLiteral("0"), "entry_offset_x", 2);
    pack(&row, entry_offset_x_, 10, 0);
    entry_offset_y_ = number_entry(QStringLiteral("0"), "entry_offset_y", 2);
    pack(&row, entry_offset_y_, 5, 10);
    pack(&row, text_label(QCoreApplication::translate("LayoutEntries", "間隔 (Spacing):"), FONT_MAIN()), 20, 0);
    entry_spacing_x_ = number_entry(QStringLiteral("0"), "entry_spacing_x", 2);
    pack(&row, entry_spacing_x_, 10, 0);
    entry_spacing_y_ = number_entry(QStringLiteral("0"), "entry_spacing_y", 2);
    pack(&row, entry_spacing_y_, 5, 10);
    row.addStretch();
}

void LayoutEntries::on_change(QObject* context, const std::function<void()>& changed) const
{
    for (QLineEdit* entry :
        {entry_offset_x_.data(), entry_offset_y_.data(), entry_spacing_x_.data(), entry_spacing_y_.data()})
        QObject::connect(entry, &QLineEdit::textChanged, context, changed);
}

QString LayoutEntries::offset_x() const
{
    return entry_offset_x_->text();
}

QString LayoutEntries::offset_y() const
{
    return entry_offset_y_->text();
}

QString LayoutEntries::spacing_x() const
{
    return entry_spacing_x_->text();
}

QString LayoutEntries::spacing_y() const
{
    return entry_spacing_y_->text();
}

void LayoutEntries::set(QPoint offset, QSize spacing)
{
    entry_offset_x_->setText(QString::number(offset.x()));
    entry_offset_y_->setText(QString::number(offset.y()));
    entry_spacing_x_->setText(QString::number(spacing.width()));
    entry_spacing_y_->setText(QString::number(spacing.height()));
}

} // namespace sprite
