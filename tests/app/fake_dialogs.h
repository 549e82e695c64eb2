#pragma once

#include "platform/dialogs.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace sprite::test {

// Answers the dialogs from a script and remembers every box shown, with
// the error log's content at that moment.
class FakeDialogs : public Dialogs {
public:
    struct Box {
        QString kind; // "warning" or "error"
        QString title;
        QString text;
        QString log_when_shown;
    };

    QStringList open_answers; // taken from the front, one per open dialog
    int open_calls = 0;
    std::vector<Box> boxes;
    QString log_path;

    QString open_image_file(QWidget*) override
    {
        ++open_calls;
        return open_answers.isEmpty() ? QString() : open_answers.takeFirst();
    }
    void show_warning(QWidget*, const QString& title, const QString& text) override
    {
        boxes.push_back({QStringLiteral("warning"), title, text, current_log()});
    }
    void show_error(QWidget*, const QString& title, const QString& text) override
    {
        boxes.push_back({QStringLiteral("error"), title, text, current_log()});
    }

private:
    QString current_log() const
    {
        QFile file(log_path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace sprite::test
