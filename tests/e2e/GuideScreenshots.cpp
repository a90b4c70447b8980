// Takes the pictures of the user guide: the real frame over a fresh demo working directory,
// every window opened as the operator opens it, each picture grabbed from the screen.
//   xvfb-run -a -s "-screen 0 1280x800x24" build/tests/e2e/guide_screenshots docs/screenshots
// A second argument names the working directory to use instead of a fresh demo one.

#include "DemoSample.h"
#include "DemoWriter.h"
#include "engines/BrowseWindow.h"
#include "office/Backup.h"
#include "office/FileChooser.h"
#include "platform/i18n/Translations.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/QtMessageService.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowModal.h"
#include "shell/MainFrame.h"
#include "shell/Startup.h"
#include "shell/Windows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

using fund::shell::FrameItem;
using fund::shell::MainFrame;

QString outputDir;
bool failed = false;

void grab(const QString& name, const QRect& area) {
    const QString file = QDir(outputDir).filePath(name);
    if (!QApplication::primaryScreen()
             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
             .save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        failed = true;
    }
}

QRect onScreen(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The window in front: a modal form or list, else the active child window of the frame.
QWidget* front(MainFrame& frame) {
    if (QWidget* modal = fund::ui::WindowModal::newest()) {
        return modal;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal; // Qt's own dialogs, the printer setup
    }
    return frame.mdiArea()->activeSubWindow();
}

void press(QWidget* window, const char* label) {
    auto* button =
        window == nullptr ? nullptr : window->findChild<fund::ui::PushButton*>(QString::fromUtf8(label));
    if (button == nullptr) {
        std::fprintf(stderr, "no button %s\n", label);
        failed = true;
        return;
    }
    // later, so that a form the button opens runs its own loop outside this step
    QMetaObject::invokeMethod(
        button, [button] { QTest::mouseClick(button, Qt::LeftButton); }, Qt::QueuedConnection);
}

// Runs `action` from the event loop, so that a dialog it opens runs its own loop outside this step.
void later(std::function<void()> action) {
    QTimer::singleShot(0, qApp, std::move(action));
}

void answer(QWidget* box, QMessageBox::StandardButton button) {
    auto* messageBox = qobject_cast<QMessageBox*>(box);
    if (messageBox == nullptr || messageBox->button(button) == nullptr) {
        std::fprintf(stderr, "no message box to answer\n");
        failed = true;
        return;
    }
    messageBox->button(button)->click();
}

void showTab(QWidget* window, int tab) {
    if (auto* sheet = window == nullptr ? nullptr : window->findChild<fund::ui::Sheet*>()) {
        sheet->selectTab(tab);
    }
}

// At the window's own size unless `size` is given.
void openChild(MainFrame& frame, FrameItem item, QSize size = {}) {
    QMdiSubWindow* window = frame.startWindow(item);
    if (window == nullptr) {
        std::fprintf(stderr, "menu item %d opens nothing\n", static_cast<int>(item));
        failed = true;
        return;
    }
    window->move(8, 8);
    if (size.isValid()) {
        window->resize(size);
    }
}

void closeChildren(MainFrame& frame) {
    frame.mdiArea()->closeAllSubWindows();
}

void keys(MainFrame& frame, Qt::Key key, int times) {
    auto* list =
        frame.mdiArea()->activeSubWindow()->findChild<fund::ui::ListBox*>(QStringLiteral("BROWSE:1"));
    for (int i = 0; list != nullptr && i < times; ++i) {
        QTest::keyClick(list, key);
    }
}

// The office tools' file dialogs, answered by the script.
fund::office::ScriptedFiles& officeFiles() {
    static fund::office::ScriptedFiles files;
    return files;
}

std::filesystem::path workingDirectory;

QWidget* topLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QString::fromUtf8(name) && w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

void trigger(MainFrame& frame, const char* item) {
    QAction* action = frame.findChild<QAction*>(QString::fromUtf8(item));
    later([action] { action->trigger(); });
}

// A few clients kept in a spreadsheet, two of them with faults the check shows.
void writeSampleImport(const std::filesystem::path& file) {
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    std::fputs(
        "\xEF\xBB\xBF"
        "Фамилия;Имя;Отчество;Дата;Получаемые: Ком;Получаемые: Этаж;Получаемые: Район;Кредит;Срок;Полож.\r\n"
        "Беляев;Роман;Ильич;12.04.2024;2;3;Заречный;350000;120;1\r\n"
        "Громова;Нина;Петровна;31.04.2024;1;2;Заречный;200000;60;2\r\n"
        "Дьячков;Артём;Олегович;15.05.2024;7;4;Заречный;;;2\r\n"
        "Егорова;Лидия;Сергеевна;20.05.2024;3;5;Северный;420000;180;1\r\n",
        out);
    std::fclose(out);
}

// The steps run one after another from a timer that keeps firing inside the forms' own
// loops, so a step may open a modal window that a later step photographs and closes.
std::vector<std::function<void(MainFrame&)>> script() {
    return {
        [](MainFrame& f) { openChild(f, FrameItem::Kredit); },
        [](MainFrame& f) {
            grab(QStringLiteral("guide-kredit.png"), onScreen(f.mdiArea()->activeSubWindow()));
        },
        [](MainFrame& f) { press(f.mdiArea()->activeSubWindow(), "CHANGE:3"); },
        [](MainFrame& f) { grab(QStringLiteral("guide-kredit-form.png"), onScreen(front(f))); },
        [](MainFrame& f) { press(front(f), "CANCEL"); },
        [](MainFrame& f) { closeChildren(f); },

        [](MainFrame& f) { openChild(f, FrameItem::Region); },
        [](MainFrame& f) {
            grab(QStringLiteral("guide-regions.png"), onScreen(f.mdiArea()->activeSubWindow()));
        },
        // a standard message: the district form asks before it deletes
        [](MainFrame& f) { press(f.mdiArea()->activeSubWindow(), "DELETE:3"); },
        [](MainFrame& f) { grab(QStringLiteral("guide-message.png"), onScreen(front(f))); },
        [](MainFrame& f) { answer(front(f), QMessageBox::Cancel); },
        [](MainFrame& f) { closeChildren(f); },

        [](MainFrame& f) { later([&f] { f.findChild<QAction*>(QStringLiteral("Item-2"))->trigger(); }); },
        // the printer setup blocks no window: it is found by its name
        [](MainFrame&) {
            if (QWidget* setup = topLevel("PRINTERSETUP")) {
                grab(QStringLiteral("guide-printer-setup.png"), onScreen(setup));
            } else {
                std::fprintf(stderr, "no printer setup\n");
                failed = true;
            }
        },
        [](MainFrame&) {
            if (auto* dialog = qobject_cast<QDialog*>(topLevel("PRINTERSETUP"))) {
                dialog->reject();
            }
        },

        [](MainFrame& f) { openChild(f, FrameItem::Novoe); },
        [](MainFrame& f) {
            grab(QStringLiteral("guide-novoe.png"), onScreen(f.mdiArea()->activeSubWindow()));
        },
        [](MainFrame& f) { press(f.mdiArea()->activeSubWindow(), "CHANGE:3"); },
        [](MainFrame& f) { grab(QStringLiteral("guide-novoe-form.png"), onScreen(front(f))); },
        [](MainFrame& f) { press(front(f), "CANCEL"); },
        [](MainFrame& f) { closeChildren(f); },

        [](MainFrame& f) { openChild(f, FrameItem::Base); }, // at its own size: every column whole
        [](MainFrame& f) { keys(f, Qt::Key_Down, 2); },
        [](MainFrame& f) { grab(QStringLiteral("guide-clients.png"), onScreen(&f)); },
        [](MainFrame& f) { press(f.mdiArea()->activeSubWindow(), "CHANGE:3"); },
        [](MainFrame& f) { grab(QStringLiteral("guide-client-form.png"), onScreen(front(f))); },
        [](MainFrame& f) { showTab(front(f), 2); },
        [](MainFrame& f) { grab(QStringLiteral("guide-client-form-wanted.png"), onScreen(front(f))); },
        [](MainFrame& f) { showTab(front(f), 3); },
        [](MainFrame& f) { grab(QStringLiteral("guide-client-form-handed-over.png"), onScreen(front(f))); },
        [](MainFrame& f) { press(front(f), "CANCEL"); },
        // the two matching runs fill the pair list and the variants
        [](MainFrame& f) { press(f.mdiArea()->activeSubWindow(), "BUTTON6"); },
        [](MainFrame& f) { answer(front(f), QMessageBox::Ok); }, // how many pairs were added
        [](MainFrame& f) { press(f.mdiArea()->activeSubWindow(), "BUTTON9"); },
        [](MainFrame& f) { answer(front(f), QMessageBox::Ok); },
        [](MainFrame& f) { closeChildren(f); },

        [](MainFrame& f) { openChild(f, FrameItem::Podbor); },
        [](MainFrame& f) {
            grab(QStringLiteral("guide-pairs.png"), onScreen(f.mdiArea()->activeSubWindow()));
        },
        [](MainFrame& f) { closeChildren(f); },

        [](MainFrame& f) { openChild(f, FrameItem::Variants); },
        [](MainFrame& f) { keys(f, Qt::Key_Home, 1); },
        [](MainFrame& f) {
            grab(QStringLiteral("guide-variants.png"), onScreen(f.mdiArea()->activeSubWindow()));
        },
        [](MainFrame& f) { press(f.mdiArea()->activeSubWindow(), "CHANGE:3"); },
        [](MainFrame& f) { grab(QStringLiteral("guide-client-variants.png"), onScreen(front(f))); },
        [](MainFrame& f) { press(front(f), "CANCEL"); },
        [](MainFrame& f) { closeChildren(f); },

        // the chains planned with the default limits
        [](MainFrame& f) { openChild(f, FrameItem::Chains, QSize(1060, 560)); },
        [](MainFrame& f) { press(f.mdiArea()->activeSubWindow(), "PLAN"); },
        [](MainFrame& f) { keys(f, Qt::Key_Home, 1); },
        [](MainFrame& f) {
            grab(QStringLiteral("guide-chains.png"), onScreen(f.mdiArea()->activeSubWindow()));
        },
        [](MainFrame& f) { closeChildren(f); },

        // the office tools: the backup's answer, the restore's question, a list's context menu
        // and the check of a file of clients
        [](MainFrame& f) {
            officeFiles().answer(
                QString::fromStdString(fund::office::defaultBackupFolder(workingDirectory).string()));
            trigger(f, "ItemBackup");
        },
        [](MainFrame& f) { grab(QStringLiteral("guide-backup.png"), onScreen(front(f))); },
        [](MainFrame& f) { answer(front(f), QMessageBox::Ok); },
        [](MainFrame& f) {
            const auto copies =
                fund::office::ListBackups(fund::office::defaultBackupFolder(workingDirectory));
            officeFiles().answer(copies.empty() ? QString()
                                                : QString::fromStdString(copies[0].folder.string()));
            trigger(f, "ItemRestore");
        },
        [](MainFrame& f) { grab(QStringLiteral("guide-restore.png"), onScreen(front(f))); },
        [](MainFrame& f) { answer(front(f), QMessageBox::No); }, // nothing restored
        [](MainFrame& f) { openChild(f, FrameItem::Base, QSize(1100, 560)); },
        [](MainFrame& f) {
            auto* list =
                f.mdiArea()->activeSubWindow()->findChild<fund::ui::ListBox*>(QStringLiteral("BROWSE:1"));
            later([list] {
                QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->rowRect(2).center());
            });
        },
        [](MainFrame& f) {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                // the window and its menu drawn by themselves: the screen may still show boxes closed before
                QWidget* window = f.mdiArea()->activeSubWindow();
                QPixmap picture = window->grab();
                QPainter painter(&picture);
                painter.drawPixmap(menu->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)),
                                   menu->grab());
                painter.end();
                if (!picture.save(QDir(outputDir).filePath(QStringLiteral("guide-save-list.png")))) {
                    failed = true;
                }
                menu->close();
            } else {
                std::fprintf(stderr, "no context menu\n");
                failed = true;
            }
        },
        [](MainFrame& f) { closeChildren(f); },
        [](MainFrame& f) {
            const std::filesystem::path file = workingDirectory / "клиенты из таблицы.csv";
            writeSampleImport(file);
            officeFiles().answer(QString::fromStdString(file.string()));
            trigger(f, "ItemImportClients");
        },
        [](MainFrame&) {
            QWidget* check = topLevel("ImportClients");
            if (check == nullptr) {
                std::fprintf(stderr, "no import window\n");
                failed = true;
                return;
            }
            grab(QStringLiteral("guide-import.png"), onScreen(check));
            check->findChild<QPushButton*>(QStringLiteral("CANCEL"))->click();
        },

        [](MainFrame& f) { f.findChild<QAction*>(QStringLiteral("Item-3"))->trigger(); },
        // a box the run left open makes the frame ask before it closes
        [](MainFrame&) {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                answer(box, QMessageBox::Yes);
            }
        },
    };
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    fund::i18n::InstallTranslations(QLocale(QLocale::Russian, QLocale::Russia)); // the guide is Russian
    if (argc < 2) {
        std::fprintf(stderr, "usage: guide_screenshots OUTPUT_DIR [WORKING_DIR]\n");
        return 2;
    }
    outputDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outputDir);
    std::filesystem::path directory;
    if (argc > 2) {
        directory = argv[2];
    } else {
        directory = std::filesystem::temp_directory_path() / "fund-guide-screenshots";
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        fund::demo::DemoWriter writer(directory);
        if (!writer.write(fund::demo::DemoSample::generate(fund::demo::DemoSample::defaultClients))) {
            std::fprintf(stderr, "demo data: %s\n", writer.error().c_str());
            return 1;
        }
    }
    fund::ui::QtMessageService messages;
    fund::ui::setMessageService(&messages);

    const auto steps = std::make_shared<std::vector<std::function<void(MainFrame&)>>>(script());
    fund::shell::StartupOptions options;
    options.workingDirectory = directory;
    workingDirectory = directory;
    options.registerWindows = fund::shell::RegisterWindows;
    options.frameShown = [steps](MainFrame& frame) {
        frame.move(0, 0);
        frame.resize(1200, 780);
        auto* timer = new QTimer(&frame);
        timer->setInterval(700);
        auto next = std::make_shared<std::size_t>(0);
        QObject::connect(timer, &QTimer::timeout, &frame, [&frame, steps, next, timer] {
            if (*next >= steps->size()) {
                timer->stop();
                return;
            }
            (*steps)[(*next)++](frame); // counted first: the step may not return until a later one ran
        });
        timer->start();
    };
    const int code = fund::shell::RunProgram(app, options);
    fund::ui::setMessageService(nullptr);
    return failed ? 1 : code;
}
