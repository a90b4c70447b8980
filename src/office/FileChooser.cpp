/*
 * Keeps one process-wide choice of who answers requests for files and folders: Qt's dialogs, or a
 * chooser installed in their place. A scripted chooser installs itself for its lifetime and
 * answers all three kinds of request from a single queue.
 */
#include "office/FileChooser.h"

#include <QFileDialog>

namespace fund::office {
namespace {

class DialogFiles final : public FileChooser {
public:
    QString saveFile(QWidget* parent, const QString& caption, const QString& suggested,
                     const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
    }
    QString openFile(QWidget* parent, const QString& caption, const QString& start,
                     const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, caption, start, filter);
    }
    QString folder(QWidget* parent, const QString& caption, const QString& start) override {
        return QFileDialog::getExistingDirectory(parent, caption, start);
    }
};

// Not owned: an installed chooser has to be taken out before it is destroyed, as the destructor of
// ScriptedFiles does.
FileChooser* current = nullptr;

} // namespace

FileChooser& fileChooser() {
    static DialogFiles dialogs;
    return current != nullptr ? *current : dialogs;
}

void setFileChooser(FileChooser* chooser) {
    current = chooser;
}

ScriptedFiles::ScriptedFiles() {
    setFileChooser(this);
}

ScriptedFiles::~ScriptedFiles() {
    // Puts the dialogs back, not a chooser that was in force before this one, so scripted choosers
    // do not nest.
    setFileChooser(nullptr);
}

// The offer is recorded even when the script has run out, so a test can check what was suggested
// in a request that ends as a cancel.
QString ScriptedFiles::next(const QString& offered) {
    m_lastOffered = offered;
    if (m_answers.empty()) {
        return {};
    }
    QString out = m_answers.front();
    m_answers.pop_front();
    return out;
}

QString ScriptedFiles::saveFile(QWidget*, const QString&, const QString& suggested, const QString&) {
    return next(suggested);
}

QString ScriptedFiles::openFile(QWidget*, const QString&, const QString& start, const QString&) {
    return next(start);
}

QString ScriptedFiles::folder(QWidget*, const QString&, const QString& start) {
    return next(start);
}

} // namespace fund::office
