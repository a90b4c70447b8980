/*
 * Builds the change log window: a list of entries, a row of filter fields, and buttons for
 * details, printing and queue history. One shared JournalFilter ties them together: the apply
 * button writes it, the bound ZHURNALFILTER name tests the entry in the thread's ZHU buffer
 * against it, and printing and saving read it as well. The details and history buttons work from
 * that same buffer. The name is bound before the window takes over the thread state.
 */
#include "journal/BrowseZhurnal.h"

#include "engines/BrowseEngine.h"
#include "journal/EntryText.h"
#include "journal/JournalFilter.h"
#include "journal/JournalReports.h"
#include "journal/JournalTables.h"
#include "journal/QueueHistoryWindow.h"
#include "office/SaveList.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PushButton.h"
#include "store/ThreadState.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace fund::journal {

using engines::BrowseWindow;
using engines::ListButton;

namespace {

// The columns stand in the order of displayFields, so a column added, dropped or moved here needs
// the same change there.
std::string format() {
    return "30R|M~№~C@n_7@"
           "40R|M~Дата~C@d6.@"
           "40L|M~Время~C@s12@"
           "50L|M~Оператор~C@s40@"
           "50L|M~Станция~C@s40@"
           "55L|M~Источник~C@s40@"
           "30L|M~Файл~C@s10@"
           "30L|M~Действие~C@s8@"
           "22R|M~Клиент~C@n_5b@"
           "100L|M~Поля~C@s200@";
}

std::vector<int> displayFields() {
    const driver::FileDeclaration& d = store::Zhurnal::declaration();
    std::vector<int> fields;
    // Fields are looked up by label, so the indexes follow the file's declaration and are not
    // fixed here.
    for (const char* label :
         {"NOMER", "DATA", "VREMYA", "OPERATOR", "HOST", "ACTOR", "FILE", "ACTION", "NUM", "POLYA"}) {
        fields.push_back(d.fieldIndex(label));
    }
    return fields;
}

dates::Date parseDate(const QString& text) {
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    // Empty or unreadable text gives a default Date, and so does a day that does not exist, such
    // as 31 February.
    if (!date.isValid()) {
        return {};
    }
    return dates::Date::fromYmd(date.year(), date.month(), date.day()).value_or(dates::Date());
}

// The highlighted entry's changes, one line each, for the details box.
std::string details(const store::Zhurnal& z) {
    std::string text = "Запись " + std::to_string(z.NOMER.units()) + ": " + z.FILE.utf8() + " " +
                       z.ACTION.utf8() + ", " + z.ACTOR.utf8() + ", " + z.OPERATOR.utf8() + "@" +
                       z.HOST.utf8() + "\n";
    for (const std::string& line : changeLines(z)) {
        text += line + "\n";
    }
    return text;
}

// The window is the parent of both widgets and destroys them; the returned pointer is for reading
// the field later and must not be deleted.
QLineEdit* addField(QWidget& window, QHBoxLayout& row, const QString& label, const QString& caption,
                    const QString& initial, int width) {
    row.addWidget(new QLabel(caption, &window));
    auto* edit = new QLineEdit(initial, &window);
    edit->setObjectName(label);
    edit->setFixedWidth(width);
    row.addWidget(edit);
    return edit;
}

void addButton(BrowseWindow& window, QHBoxLayout& row, const QString& label, const QString& text,
               std::function<void(BrowseWindow&)> action) {
    auto* button = new ui::PushButton(label, text, &window);
    row.addWidget(button);
    // The window is also the context object, so the connection ends with it and the captured
    // reference is not used after that.
    QObject::connect(button, &ui::PushButton::accepted, &window, [&window, action = std::move(action)] {
        window.engine().ownButton([&window, &action] { action(window); });
    });
}

void addControls(BrowseWindow& window, QVBoxLayout& layout, const std::shared_ptr<JournalFilter>& filter) {
    auto* row = new QHBoxLayout;
    auto* client = addField(window, *row, QStringLiteral("FILTER:CLIENT"), QStringLiteral("Клиент"),
                            filter->client != 0 ? QString::number(filter->client) : QString(), 60);
    auto* user =
        addField(window, *row, QStringLiteral("FILTER:OPERATOR"), QStringLiteral("Оператор"), {}, 100);
    auto* from = addField(window, *row, QStringLiteral("FILTER:FROM"), QStringLiteral("с"), {}, 80);
    auto* to = addField(window, *row, QStringLiteral("FILTER:TO"), QStringLiteral("по"), {}, 80);
    auto* field = addField(window, *row, QStringLiteral("FILTER:FIELD"), QStringLiteral("Поле"), {}, 80);
    // The copied pointers stay good for any click, as the fields and this button belong to the
    // same window. The filter is copied as a shared pointer, so the choice lands in the very
    // object that the list tests against.
    addButton(window, *row, QStringLiteral("FILTER:APPLY"), QStringLiteral("Отобрать"), [=](BrowseWindow& w) {
        // Empty text or text that is no number gives 0, the value that stands for no chosen client
        // when the window opens.
        filter->client = client->text().trimmed().toInt();
        filter->operatorName = user->text().trimmed().toStdString();
        filter->from = parseDate(from->text());
        filter->to = parseDate(to->text());
        filter->field = field->text().trimmed().toStdString();
        // The page is rebuilt after all five choices are stored, or it would be read under a mix
        // of old and new ones.
        w.engine().RebuildPage(engines::RebuildMode::FromTop);
    });
    row->addStretch(1);
    layout.addLayout(row);

    auto* own = new QHBoxLayout;
    own->addStretch(1);
    addButton(window, *own, QStringLiteral("DETAILS"), QStringLiteral("Подробно"), [](BrowseWindow& w) {
        const store::Zhurnal& z = w.threadState().ZHU;
        // An entry number of 0 is taken as no entry in the buffer, and the button then does
        // nothing.
        if (z.NOMER.units() != 0) {
            ui::messageService().show({"Журнал изменений", ui::Icon::None, ui::Ok, ui::Ok, details(z)});
        }
    });
    addButton(window, *own, QStringLiteral("PRINT"), QStringLiteral("Отпечатать"), [filter](BrowseWindow& w) {
        // on a thread of its own, so the list's highlighted entry stays in its buffer
        store::ThreadState printing(w.threadState().connection().directory());
        ReportZhurnal(printing, *filter);
    });
    addButton(window, *own, QStringLiteral("HISTORY"), QStringLiteral("История очереди"),
              [](BrowseWindow& w) {
                  const int number = static_cast<int>(w.threadState().ZHU.NUM.units());
                  // An entry without a client number has no queue to show.
                  if (number != 0) {
                      OpenQueueHistory(w.threadState().connection().directory(), number, &w);
                  }
              });
    layout.addLayout(own);
}

engines::BrowseWindowDeclaration declaration(const std::shared_ptr<JournalFilter>& filter) {
    engines::BrowseWindowDeclaration d;
    d.definition.file = store::FileId::Zhurnal;
    d.definition.procedure = store::Procedure::BrowseZhurnal;
    // The only order is by entry number and has no thumb stops. The filter is given by name, so
    // this string must match the one BrowseZhurnal binds in the thread's scope.
    d.definition.sortOrders = {{store::Zhurnal::NOMER_KEY, engines::StopKind::None, false, "ZHURNALFILTER"}};
    d.definition.displayFields = displayFields();
    d.definition.menu = engines::MenuLanguage::None;
    d.label = QStringLiteral("BrowseZhurnal");
    // The caption is set once from the client the window opens with; the apply button changes the
    // filter but not this text.
    d.caption = filter->client != 0 ? QStringLiteral("Журнал изменений: клиент %1").arg(filter->client)
                                    : QStringLiteral("Журнал изменений");
    d.format = format();
    d.tabs = {{QStringLiteral("TAB:1"), QStringLiteral("Новые сверху")}};
    d.buttons = {{ListButton::Close, QStringLiteral("CLOSE"), QStringLiteral("Закрыть")}};
    d.addControls = [filter](BrowseWindow& window, QVBoxLayout& layout) {
        addControls(window, layout, filter);
    };
    // every changed field with its old and new value, as the window's filter keeps them
    d.saveList = [filter](BrowseWindow& w) {
        const std::filesystem::path directory = w.threadState().connection().directory();
        // The export reads through a thread state of its own, so the list's buffer keeps its
        // highlighted entry. It is declared before the rows and so outlives them.
        store::ThreadState reading(directory);
        LogRows rows(reading, *filter);
        office::SaveTable(&w, rows, directory / "Журнал изменений.xlsx");
    };
    d.size = QSize(560, 300);
    return d;
}

} // namespace

QWidget* BrowseZhurnal(std::unique_ptr<store::ThreadState> state, int client) {
    // The filter is shared because closures in the thread's scope and in the window's controls
    // both hold it, and it must last until the last of them is gone.
    auto filter = std::make_shared<JournalFilter>();
    filter->client = client;
    // This refers to the buffer inside the state and is no copy, so the filter sees whichever
    // entry is read into it. Moving the unique_ptr below leaves the state where it is, and the
    // reference stays valid.
    const store::Zhurnal& entry = state->ZHU;
    // the list's filter is this thread's name for the window's choice
    state->scope.bind("ZHURNALFILTER",
                      [filter, &entry] { return expr::Value(std::int64_t{filter->passes(entry)}); });
    // The state pointer is empty after this move, so the binding has to be done by now.
    return new BrowseWindow(std::move(state), declaration(filter));
}

} // namespace fund::journal
