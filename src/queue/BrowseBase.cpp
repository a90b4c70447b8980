/*
 * Builds the client list window: BrowseBaseDeclaration describes its file, sort orders, tabs,
 * columns and hooks to the browse engine, and addControls puts the credit remainder and the
 * command buttons beside the list. One CreditBalance, held by shared pointers, ties the parts
 * together: BrowseBase reads the fund into it, the totals pass works on it, and the refresh hooks
 * recompute it and redraw the figure. Button actions go through the engine's ownButton, since
 * several of them take the highlighted client from the BAS buffer.
 */
#include "queue/BrowseBase.h"

#include "chains/BrowseCepochka.h"
#include "engines/BrowseEngine.h"
#include "journal/BrowseZhurnal.h"
#include "journal/QueueHistoryWindow.h"
#include "platform/i18n/Tr.h"
#include "platform/ui/DisplayString.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PushButton.h"
#include "queue/CreditBalance.h"
#include "queue/MatchNewHousing.h"
#include "queue/MatchPairs.h"
#include "queue/UpdateBase.h"
#include "reports/Reports.h"
#include "store/ChangeLog.h"
#include "store/Globals.h"
#include "store/ThreadState.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <cstddef>
#include <string>

namespace fund::queue {
namespace {

using engines::BrowseWindow;
using engines::ListButton;
using engines::SortOrder;
using engines::StopKind;

int fieldOf(const char* label) {
    return store::Base::declaration().fieldIndex(label);
}

// The page entry: the visible columns in order, then BAS:SD, carried but not shown.
std::vector<int> displayFields() {
    // format() describes 18 columns for the first 18 of these 19 fields, in the same order, so a
    // field added or moved here needs the same change there; SD stays last because it has no
    // column.
    std::vector<int> out;
    for (const char* label :
         {"NUM", "NOW", "DATA", "NOM", "PRENOM", "PAPA", "IND", "KOLKOM", "ETAG", "REGION", "SDIND",
          "SDKOLKOM", "SDETAG", "SDREGION", "KREDIT", "SKREDIT", "SUM1", "SOCIAL", "SD"}) {
        out.push_back(fieldOf(label));
    }
    return out;
}

// One client takes three text lines: the names stack in the "Клиент" group, everything
// else stands on the first line, so every group header sits above its own columns.
std::string format() {
    return "12R|M~№~C@n4@"
           "7R|M~now~C@n1@"
           "40R|M~Дата~C@d6.@"
           "[80L|M~Фамилия~C@s20@/80L|M~Имя~C@s20@/80L|M~Отчество~C@s20@](73)|M~Клиент~C"
           "8R|M~п~C@n1@"
           "[19C|M~Ком~C@n1@20C|M~Этаж~C@n2@75L|M~Район~C@s20@]|M~Получаемые~C"
           "7R|M~с~C@n1@"
           "[19C|M~Ком~C@n1@20C|M~Этаж~C@n2@75L|M~Район~C@s20@]|M~Сдаваемые~C"
           "[28R|M~Кредит~C@n_7b@20R|M~Срок~C@n3@25R|M~1 взнос~C@n_6b@](79)|M"
           "4R|M~Полож.~C@n1@";
}

ui::DisplayString* boldRed(ui::DisplayString* display) {
    display->setBold(true);
    display->setColor(Qt::red);
    display->setPointSize(10);
    return display;
}

// What a matching run added, also when it added nothing, so the operator knows it ran, and
// what it left out.
void showAdded(const char* title, const MatchCounts& counts, const char* someText, const char* noneText) {
    ui::MessageBoxDeclaration box;
    box.title = title;
    box.icon = ui::Icon::None;
    // With added 3 the pairs run reads "Добавлено пар клиентов: 3"; with 0 the box shows noneText.
    // The line about left-out records follows in either case when leftOut is not 0.
    box.text = counts.added == 0 ? std::string(noneText) : someText + std::to_string(counts.added);
    if (counts.leftOut != 0) {
        box.text += "\nНе участвовали в подборе записей: " + std::to_string(counts.leftOut) +
                    " — в них есть значения, которые не помещаются в поля (файл правили вручную).";
    }
    ui::messageService().show(box);
}

ui::PushButton* addButton(BrowseWindow& window, QHBoxLayout& row, const QString& label, const QString& text,
                          std::function<void(BrowseWindow&)> action) {
    auto* button = new ui::PushButton(label, text, &window);
    row.addWidget(button);
    // The window is the connection's context, so the connection ends with it and the captured
    // reference is not used afterwards. The action is moved into the lambda because it must
    // outlive this call.
    QObject::connect(button, &ui::PushButton::accepted, &window, [&window, action = std::move(action)] {
        window.engine().ownButton([&window, &action] { action(window); });
    });
    return button;
}

void addControls(BrowseWindow& window, QVBoxLayout& layout, const std::shared_ptr<CreditBalance>& balance,
                 const std::shared_ptr<QPointer<ui::DisplayString>>& shown) {
    window.listBox()->setStatusTip(fund::i18n::Tr::tr("Browsing Records"));
    auto* credit = new QHBoxLayout;
    credit->addWidget(boldRed(
        new ui::DisplayString(QStringLiteral("STRING1"), QStringLiteral("Остаток кредита -"), &window)));
    auto* ostl = boldRed(new ui::DisplayString(QStringLiteral("OSTL"), QString(), &window));
    // The lambda holds its own share of the balance, so the figure can be read as long as the
    // display lives. A total that fits() rejects gives nullopt, and the display gets no number for
    // it.
    ostl->bindFigure("@N-15", [balance]() -> std::optional<picture::Value> {
        if (!balance->fits()) {
            return std::nullopt;
        }
        return balance->ostl();
    });
    *shown = ostl;
    credit->addWidget(ostl);
    credit->addStretch(1);
    layout.addLayout(credit);

    auto* own = new QHBoxLayout;
    own->addStretch(1);
    auto* contract = addButton(window, *own, QStringLiteral("BUTTON8"), QStringLiteral("Отпечатать договор"),
                               [](BrowseWindow& w) {
                                   // the client SyncHighlighted has just re-read
                                   store::setNumg(w.threadState().BAS.NUM);
                                   reports::ReportContract(w.threadState());
                               });
    // A contract is printed for one client, so this button follows recordAvailable; the other
    // buttons in this row are not tied to it.
    QObject::connect(&window, &BrowseWindow::recordAvailable, contract, &QWidget::setEnabled);
    addButton(window, *own, QStringLiteral("BUTTON7"), QStringLiteral("Отпечатать список очередников"),
              [](BrowseWindow& w) { reports::ReportQueue(w.threadState()); });
    // neither run changes a credit, so the page is rebuilt without a totals pass
    addButton(window, *own, QStringLiteral("BUTTON6"), QStringLiteral("Подбор пар клиентов"),
              [](BrowseWindow& w) {
                  MatchCounts counts;
                  const int result = MatchPairs(w.threadState(), counts);
                  // Rebuilt before the message and whatever the result, so the list is up to date
                  // behind the box and also after a run that returned non-zero.
                  w.engine().RebuildPage(engines::RebuildMode::FromPage);
                  if (result == 0) {
                      showAdded("Подбор пар клиентов", counts,
                                "Добавлено пар клиентов: ", "Новых пар клиентов не найдено");
                  }
              });
    addButton(window, *own, QStringLiteral("BUTTON9"), QStringLiteral("Подбор нового жилья"),
              [](BrowseWindow& w) {
                  MatchCounts counts;
                  const int result = MatchNewHousing(w.threadState(), counts);
                  w.engine().RebuildPage(engines::RebuildMode::FromPage);
                  if (result == 0) {
                      showAdded("Подбор нового жилья", counts,
                                "Добавлено вариантов нового жилья: ", "Новых вариантов жилья не найдено");
                  }
              });
    addButton(window, *own, QStringLiteral("BUTTON10"), QStringLiteral("Подбор цепочек"), [](BrowseWindow& w) {
        chains::OpenChainsWindow(w, w.threadState().connection().directory());
    });
    layout.addLayout(own);

    // who changed the highlighted client, each in a window of its own beside the list; and
    // whether this list's runs log every record they change rather than one entry per run
    auto* log = new QHBoxLayout;
    auto* detail = new QCheckBox(QStringLiteral("Подбор подробно в журнал"), &window);
    detail->setObjectName(QStringLiteral("RUNDETAIL"));
    // toggled comes with a change of the box, so until the first one the change log keeps the
    // setting it started with. The setting goes to the log of this window's ThreadState.
    QObject::connect(detail, &QCheckBox::toggled, &window,
                     [&window](bool on) { window.threadState().changeLog().setRunsInDetail(on); });
    log->addWidget(detail);
    log->addStretch(1);
    addButton(window, *log, QStringLiteral("BUTTON12"), QStringLiteral("Журнал клиента"), [](BrowseWindow& w) {
        const int number = static_cast<int>(w.threadState().BAS.NUM.units());
        // The journal opens the same directory through a ThreadState of its own, so reading there
        // leaves this list's record buffers alone. The number is copied at the click and does not
        // follow the highlight.
        QWidget* list = journal::BrowseZhurnal(
            std::make_unique<store::ThreadState>(w.threadState().connection().directory()), number);
        // Qt::Window keeps the child a window of its own, while the parent still deletes it if the
        // list goes first. Changing the parent hides a widget, so show() comes after;
        // WA_DeleteOnClose frees it when the operator closes it.
        list->setParent(&w, Qt::Window);
        list->setAttribute(Qt::WA_DeleteOnClose);
        list->show();
    });
    addButton(window, *log, QStringLiteral("BUTTON13"), QStringLiteral("История очереди"), [](BrowseWindow& w) {
        journal::OpenQueueHistory(w.threadState().connection().directory(),
                                  static_cast<int>(w.threadState().BAS.NUM.units()), &w);
    });
    layout.addLayout(log);
}

} // namespace

engines::BrowseWindowDeclaration BrowseBaseDeclaration(const std::shared_ptr<CreditBalance>& balance) {
    using store::Base;
    engines::BrowseWindowDeclaration declaration;
    declaration.definition.file = store::FileId::Base;
    declaration.definition.procedure = store::Procedure::BrowseBase;
    const SortOrder queueOrder{Base::PODBOR_KEY, StopKind::Number, true, {}};
    // The first six orders match declaration.tabs by position: the tab "Фамилии" is second and
    // takes NOM_KEY, the second order. A tab added or moved needs the same change here.
    declaration.definition.sortOrders = {
        queueOrder,
        {Base::NOM_KEY, StopKind::Text, true, {}}, // the thumb works in every tab
        {Base::KRE_KEY, StopKind::Number, true, {}},
        {Base::SKR_KEY, StopKind::Number, true, {}},
        {Base::DAT_KEY, StopKind::Number, true, {}},
        {Base::NUM_KEY, StopKind::Number, true, {}},
        queueOrder, // while no tab is selected
    };
    // Counted from 1: the seventh order is the repeated queueOrder. An order inserted before it
    // moves this number too.
    declaration.definition.noTabOrder = 7;
    declaration.definition.displayFields = displayFields();
    declaration.definition.menu = engines::MenuLanguage::Russian;
    declaration.definition.startForm = engines::FormDialog::starter(UpdateBaseDeclaration);

    // The display does not exist until addControls runs, yet the hooks are made now; they share
    // this holder, which addControls fills. The QPointer inside turns null when the display is
    // deleted, so a late hook skips it.
    auto shown = std::make_shared<QPointer<ui::DisplayString>>();
    const auto showRemainder = [balance, shown](store::ThreadState&) {
        balance->recompute();
        if (*shown) {
            (*shown)->redisplay();
        }
    };
    declaration.definition.beforeRefresh = showRemainder;
    declaration.definition.beforeButton = showRemainder;
    // Works on the same balance that the display and the saved summary read, so they draw on one
    // set of totals.
    declaration.definition.totalsPass = [balance](store::ThreadState& state, int key) {
        return balance->totalsPass(state, key);
    };
    declaration.definition.savedSummary = [balance](store::ThreadState&) {
        balance->recompute();
        return std::vector<std::pair<std::string, picture::Value>>{{"Остаток кредита -", balance->ostl()}};
    };
    declaration.definition.afterNewSelection = [](store::ThreadState& state) {
        // setNumg takes no ThreadState: it passes the client's number on outside this window's
        // state. The contract button sets it again from the record just re-read.
        store::setNumg(state.BAS.NUM);
    };

    declaration.label = QStringLiteral("BrowseBase");
    declaration.caption = QStringLiteral("Полный список клиентов");
    declaration.format = format();
    declaration.tabs = {{QStringLiteral("TAB:2"), QStringLiteral("Оптимальная очередь")},
                        {QStringLiteral("TAB:3"), QStringLiteral("Фамилии")},
                        {QStringLiteral("TAB:4"), QStringLiteral("Сумма кредита")},
                        {QStringLiteral("TAB:5"), QStringLiteral("Срок возврата")},
                        {QStringLiteral("TAB:6"), QStringLiteral("Дата договора")},
                        {QStringLiteral("TAB7"), QStringLiteral("Идент. номер")}};
    declaration.buttons = {
        {ListButton::Select, QStringLiteral("SELECT:2"), QStringLiteral("&Выбрать")},
        {ListButton::Insert, QStringLiteral("INSERT:3"), QStringLiteral("&Добавить")},
        {ListButton::Change, QStringLiteral("CHANGE:3"), QStringLiteral("&Изменить")},
        {ListButton::Delete, QStringLiteral("DELETE:3"), QStringLiteral("&Удалить")},
        {ListButton::Close, QStringLiteral("CLOSE"), QStringLiteral("Закрыть")},
    };
    declaration.addControls = [balance, shown](BrowseWindow& window, QVBoxLayout& layout) {
        addControls(window, layout, balance, shown);
    };
    declaration.size = QSize(560, 480);
    return declaration;
}

QWidget* BrowseBase(std::unique_ptr<store::ThreadState> state) {
    auto balance = std::make_shared<CreditBalance>();
    // Must come before the move below, which leaves state null. The balance then has the fund
    // before the window is built and its hooks can run.
    balance->readFund(*state);
    return new BrowseWindow(std::move(state), BrowseBaseDeclaration(balance));
}

} // namespace fund::queue
