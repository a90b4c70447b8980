#pragma once

// Choosing a file or a folder goes through this service, so that tests answer by script
// where an operator answers the file dialogs.

#include <QString>
#include <deque>

class QWidget;

namespace fund::office {

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Empty when the operator cancels.
    virtual QString saveFile(QWidget* parent, const QString& caption, const QString& suggested,
                             const QString& filter) = 0;
    virtual QString openFile(QWidget* parent, const QString& caption, const QString& start,
                             const QString& filter) = 0;
    virtual QString folder(QWidget* parent, const QString& caption, const QString& start) = 0;
};

// The service in force: the one set last, else the file dialogs.
FileChooser& fileChooser();
void setFileChooser(FileChooser* chooser); // nullptr restores the dialogs

// For tests: answers from a script, in order (empty, as a cancel, once it is used up), and
// keeps what it was offered.
class ScriptedFiles final : public FileChooser {
public:
    ScriptedFiles(); // installs itself
    ~ScriptedFiles() override;
    ScriptedFiles(const ScriptedFiles&) = delete;
    ScriptedFiles& operator=(const ScriptedFiles&) = delete;

    void answer(const QString& path) { m_answers.push_back(path); }
    const QString& lastOffered() const { return m_lastOffered; }

    QString saveFile(QWidget*, const QString&, const QString& suggested, const QString&) override;
    QString openFile(QWidget*, const QString&, const QString& start, const QString&) override;
    QString folder(QWidget*, const QString&, const QString& start) override;

private:
    QString next(const QString& offered);

    std::deque<QString> m_answers;
    QString m_lastOffered;
};

} // namespace fund::office
