#pragma once

#include "platform/dialogs.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

namespace sprite::test {

// Answers the dialogs from a script and remembers every box, question and
// request shown, with the error log's content when a box appeared.
class FakeDialogs : public Dialogs {
public:
    struct Box {
        QString kind; // "warning", "error" or "question"
        QString title;
        QString text;
        QString log_when_shown;
    };
    struct SaveRequest {
        QString folder;
        QString file_name;
        QString default_suffix;
        QString name_filter;
    };

    QStringList open_answers; // taken from the front, one per open dialog
    int open_calls = 0;
    std::vector<std::optional<QColor>> colour_answers; // taken from the front, one per colour chooser
    std::vector<QColor> colour_initials;
    QStringList save_answers; // taken from the front, one per save dialog
    std::vector<SaveRequest> save_requests;
    bool yes = false; // the answer to every question
    std::function<void()> when_asked; // runs while a question is shown
    QStringList opened_folders;
    QStringList opened_urls;
    bool folder_opens = true; // whether a file manager takes the folder
    std::vector<Box> boxes;
    QString log_path;
    struct SaveAsRequest {
        QString folder;
        std::vector<SaveChoice> choices;
        std::optional<SaveLayout> layout; // the layout offered, as it stood
    };
    QStringList open_folders; // where each open-file dialog opened
    std::vector<SaveAsRequest> save_as_requests;
    std::vector<std::pair<QString, int>> save_as_answers; // path and the kind chosen, one per dialog
    std::vector<SaveLayout> save_as_layouts; // the layout answered, one per accepted dialog that offers it

    QString open_image_file(QWidget*, const QString& folder, const QStringList&) override
    {
        ++open_calls;
        open_folders << folder;
        return open_answers.isEmpty() ? QString() : open_answers.takeFirst();
    }
    QString save_file(QWidget*, const QString& folder, const QString& file_name, const QString& default_suffix,
        const QString& name_filter) override
    {
        save_requests.push_back({folder, file_name, default_suffix, name_filter});
        return save_answers.isEmpty() ? QString() : save_answers.takeFirst();
    }
    std::optional<std::pair<QString, int>> save_file_as(
        QWidget*, const QString& folder, const std::vector<SaveChoice>& choices, SaveLayout* layout) override
    {
        save_as_requests.push_back({folder, choices, layout ? std::optional(*layout) : std::nullopt});
        if (save_as_answers.empty())
            return std::nullopt;
        if (layout && !save_as_layouts.empty()) {
            *layout = save_as_layouts.front();
            save_as_layouts.erase(save_as_layouts.begin());
        }
        const std::pair<QString, int> answer = save_as_answers.front();
        save_as_answers.erase(save_as_answers.begin());
        return answer;
    }
    std::optional<QColor> choose_color(QWidget*, QColor initial) override
    {
        colour_initials.push_back(initial);
        if (colour_answers.empty())
            return std::nullopt;
        const std::optional<QColor> answer = colour_answers.front();
        colour_answers.erase(colour_answers.begin());
        return answer;
    }
    void show_warning(QWidget*, const QString& title, const QString& text) override
    {
        boxes.push_back({QStringLiteral("warning"), title, text, current_log()});
    }
    void show_error(QWidget*, const QString& title, const QString& text) override
    {
        boxes.push_back({QStringLiteral("error"), title, text, current_log()});
    }
    bool ask_yes_no(QWidget*, const QString& title, const QString& text) override
    {
        boxes.push_back({QStringLiteral("question"), title, text, current_log()});
        if (when_asked)
            when_asked();
        return yes;
    }
    bool open_url(const QUrl& address) override
    {
        opened_urls << address.toString();
        return false; // as on a machine without a browser
    }
    bool open_folder(const QString& folder) override
    {
        opened_folders << folder;
        return folder_opens;
    }

private:
    QString current_log() const
    {
        if (log_path.isEmpty())
            return {};
        QFile file(log_path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace sprite::test
