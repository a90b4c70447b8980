/*
 * Builds the browse window over the stored plan's links: a declaration filled with callbacks, and
 * below the list two labels, two limit boxes and three buttons. The callbacks share one Shown,
 * through which they reach the widgets and the figures last read. Making a plan or booking an
 * apartment changes the stored data through other modules, then rebuilds the stop table and the
 * page. The totals pass and the selection callback bring the figures and the link's state up to
 * date. Code that looks at another link's data puts the highlighted record back into state.CEP
 * afterwards.
 */
#include "chains/BrowseCepochka.h"

#include "chains/ChainRun.h"
#include "chains/ChainsReport.h"
#include "chains/PlanningProgress.h"
#include "engines/BrowseEngine.h"
#include "platform/i18n/Tr.h"
#include "platform/picture/Picture.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PushButton.h"
#include "results/Booking.h"
#include "results/ClientChoice.h"
#include "store/ThreadState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSpinBox>
#include <QVBoxLayout>

namespace fund::chains {
namespace {

using engines::BrowseWindow;
using engines::ListButton;

// The labels the window shows its figures and the highlighted link's state in.
struct Shown {
    // Guarded pointers turn null when the window deletes its widgets. The callbacks hold Shown by
    // shared pointer, so it can outlive the labels or exist before them; figures and link are
    // therefore tested before use.
    QPointer<QLabel> figures;
    QPointer<QLabel> link;
    QPointer<QSpinBox> rings;
    QPointer<QSpinBox> moves;
    PlanFigures last;
};

int fieldOf(const char* label) {
    return store::Cepochka::declaration().fieldIndex(label);
}

// The visible columns, then what the link's state and booking need, carried but not shown.
std::vector<int> displayFields() {
    // The order must follow the columns of format(): its fourteen columns take the labels N to
    // TONUM one after another, and NOW and SD, left over at the end, have no column.
    std::vector<int> out;
    for (const char* label : {"N", "STEP", "RING", "NUM", "NOM", "FROMNUM", "NASVANIE", "KOLKOM", "ETAG",
                              "REGION", "SDKOLKOM", "SDETAG", "SDREGION", "TONUM", "NOW", "SD"}) {
        out.push_back(fieldOf(label));
    }
    return out;
}

// Square brackets join columns under a common heading: two for the client, five for the apartment
// received, four for the one handed over. Adding or moving a column here means the same change in
// displayFields().
std::string format() {
    return "20R|M~№~C@n4@"
           "14R|M~Зв.~C@n3@"
           "26C|M~Кольцо~C@n1b@"
           "[18R|M~№~C@n4@80L|M~Фамилия~C@s20@]|M~Клиент~C"
           "[22R|M~от №~C@n4b@80L|M~новый дом~C@s20@19C|M~Ком~C@n1@20C|M~Этаж~C@n2@75L|M~Район~C@s20@]|M~"
           "Получает~C"
           "[19C|M~Ком~C@n1b@20C|M~Этаж~C@n2b@75L|M~Район~C@s20@22R|M~кому~C@n4b@]|M~Сдает~C";
}

// Day and month are padded to two digits, the year is left as it is: 5 March 2024 gives
// 05.03.2024.
QString dayText(std::int32_t day) {
    const auto ymd = dates::Date::fromDayNumber(day).ymd();
    return QStringLiteral("%1.%2.%3")
        .arg(ymd.day, 2, 10, QLatin1Char('0'))
        .arg(ymd.month, 2, 10, QLatin1Char('0'))
        .arg(ymd.year);
}

QString figuresText(const PlanFigures& f) {
    if (!f.stored) {
        return QStringLiteral("План еще не составлен: задайте ограничения и нажмите «Составить план».");
    }
    // Each arg() fills the lowest-numbered marker still in the text, not the leftmost. The chains
    // and rings are %8 and %9, so they are passed last although they stand near the beginning of
    // the sentence.
    QString text =
        QStringLiteral("Размещено клиентов: %1 (без ограничений: %2), цепочек: %8, колец: %9. "
                       "Новых квартир: %3. Остается фонду: %4. Кольца до %5 клиентов, цепочки до %6 "
                       "ходов; план от %7.")
            .arg(f.housed)
            .arg(f.unlimited)
            .arg(f.newApartments)
            .arg(f.leftToFund)
            .arg(f.limits.ringClients)
            .arg(f.limits.chainMoves)
            .arg(dayText(f.day))
            .arg(f.chains)
            .arg(f.rings);
    // Bookings and outdated links are mentioned just when there are some, so a fresh plan shows
    // one plain summary.
    if (f.booked > 0) {
        text += QStringLiteral(" Забронировано новых квартир: %1.").arg(f.booked);
    }
    if (f.outdated > 0) {
        text += QStringLiteral(" Устарели звенья: %1 — данные клиентов изменились, составьте план заново.")
                    .arg(f.outdated);
    }
    return text;
}

QString linkText(LinkState state) {
    switch (state) {
    case LinkState::Current:
        return {};
    case LinkState::Booked:
        return QStringLiteral("Новая квартира этой цепочки забронирована.");
    case LinkState::Outdated:
        return QStringLiteral("Устарело: данные клиента изменились после составления плана.");
    }
    // Reached for a value outside the enumeration; the label is then left blank, as for a current
    // link.
    return {};
}

void message(const std::string& title, const std::string& text) {
    ui::MessageBoxDeclaration box;
    box.title = title;
    box.icon = ui::Icon::Exclamation;
    box.text = text;
    ui::messageService().show(box);
}

// Writes the state of the highlighted link into its label. A record with N zero stands for no
// link, and the label is cleared without asking for a state.
void showLink(store::ThreadState& state, Shown& shown) {
    if (shown.link) {
        // The copy is put back after the check, so the buffer holds the highlighted link whatever
        // currentLinkState read on its way.
        const store::Cepochka link = state.CEP;
        shown.link->setText(link.N.isZero() ? QString() : linkText(currentLinkState(state)));
        state.CEP = link;
    }
}

// Makes a new plan with the limits now in the two boxes. Both boxes are used without a null test,
// so addControls must have created them first.
void plan(BrowseWindow& window, Shown& shown) {
    const Limits limits{shown.rings->value(), shown.moves->value()};
    // PlanChainMoves gets the planning step as a function, which lets the window supply one that
    // shows progress over itself. The captured reference is to the window running this call.
    const Planning inBackground = [&window](const PlanInput& input, const Limits& l) {
        return PlanWithProgress(&window, input, l);
    };
    // Just a result of 0 rebuilds the list, from the top because the links of a new plan need not
    // match the rows shown before. On another result the list is not touched.
    if (PlanChainMoves(window.threadState(), limits, inBackground) == 0) {
        window.engine().BuildStopTable();
        window.engine().RebuildPage(engines::RebuildMode::FromTop);
    }
}

// Books the new apartment of the highlighted link's chain through the booking transaction.
void book(BrowseWindow& window, Shown& shown) {
    store::ThreadState& state = window.threadState();
    const store::Cepochka link = state.CEP;
    // A nonzero FROMNUM means the client receives another client's apartment, so there is no new
    // one to book at this link.
    if (link.N.isZero() || !link.FROMNUM.isZero()) {
        message("Бронирование", "Выберите первое звено цепочки: новую квартиру получает его клиент.");
        return;
    }
    // The state is worked out again at the press of the button instead of being taken from the
    // label, since the data may have changed since the highlight moved.
    if (currentLinkState(state) != LinkState::Current) {
        message("Бронирование", "Квартира уже забронирована или данные клиента изменились после "
                                "составления плана; составьте план заново.");
        state.CEP = link;
        return;
    }
    // The choice is filled from the copy, not from state.CEP, which the state check above may have
    // left on another record.
    results::ClientChoice choice;
    choice.NUM = link.NUM.value();
    choice.KOLKOM = link.KOLKOM;
    choice.ETAG = link.ETAG;
    choice.NOW = 1;
    choice.NASVANIE = link.NASVANIE;
    const results::BookingResult result = results::TakeVariant(state, choice);
    state.CEP = link;
    if (result == results::BookingResult::SoldOut) {
        message("Бронирование", "В этом доме больше нет свободных квартир такого размера на этом этаже.");
    }
    // Done after a sold-out answer as well as a successful booking. Rebuilding from the page keeps
    // the operator's place, unlike the rebuild after a new plan.
    window.engine().BuildStopTable();
    window.engine().RebuildPage(engines::RebuildMode::FromPage);
    // The highlight may stay on the same link while its state has changed, for example from
    // current to booked, so the label is refreshed here explicitly.
    showLink(state, shown);
}

ui::PushButton* addButton(BrowseWindow& window, QHBoxLayout& row, const QString& label, const QString& text,
                          std::function<void()> action) {
    auto* button = new ui::PushButton(label, text, &window);
    row.addWidget(button);
    // The action runs through the engine's ownButton, not directly from the signal. The window is
    // the connection's context object, so the connection ends with it and the captured reference
    // is not used afterwards.
    QObject::connect(button, &ui::PushButton::accepted, &window,
                     [&window, action = std::move(action)] { window.engine().ownButton(action); });
    return button;
}

QSpinBox* limitBox(BrowseWindow& window, QHBoxLayout& row, const QString& label, const QString& text,
                   int value) {
    row.addWidget(new QLabel(text, &window));
    auto* box = new QSpinBox(&window);
    box->setObjectName(label);
    // Zero is allowed on purpose: it rules out rings or chains altogether. Values outside 0 to 20
    // are held to the range by the box.
    box->setRange(0, 20);
    box->setValue(value);
    row.addWidget(box);
    return box;
}

void addControls(BrowseWindow& window, QVBoxLayout& layout, const std::shared_ptr<Shown>& shown) {
    window.listBox()->setStatusTip(fund::i18n::Tr::tr("Browsing Records"));
    auto* figures = new QLabel(&window);
    figures->setObjectName(QStringLiteral("FIGURES"));
    figures->setWordWrap(true);
    // The text comes from the figures last read, so the label has content even before the next
    // totals pass.
    figures->setText(figuresText(shown->last));
    shown->figures = figures;
    layout.addWidget(figures);
    auto* link = new QLabel(&window);
    link->setObjectName(QStringLiteral("LINKSTATE"));
    link->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    shown->link = link;
    layout.addWidget(link);

    auto* limits = new QHBoxLayout;
    // The boxes start from the defaults of Limits, 3 clients to a ring and 4 moves to a chain, not
    // from the limits of the stored plan.
    const Limits defaults;
    shown->rings = limitBox(window, *limits, QStringLiteral("RINGLIMIT"),
                            QStringLiteral("Кольца до (клиентов):"), defaults.ringClients);
    shown->moves = limitBox(window, *limits, QStringLiteral("CHAINLIMIT"),
                            QStringLiteral("Цепочки до (ходов):"), defaults.chainMoves);
    limits->addStretch(1);
    addButton(window, *limits, QStringLiteral("PLAN"), QStringLiteral("Составить план"),
              [&window, shown] { plan(window, *shown); });
    addButton(window, *limits, QStringLiteral("BOOK"), QStringLiteral("Забронировать новую квартиру"),
              [&window, shown] { book(window, *shown); });
    addButton(window, *limits, QStringLiteral("PRINTLIST"), QStringLiteral("Отпечатать список"),
              [&window] { ReportCepochka(window.threadState()); });
    layout.addLayout(limits);
}

} // namespace

engines::BrowseWindowDeclaration BrowseCepochkaDeclaration() {
    engines::BrowseWindowDeclaration declaration;
    // Made anew for each declaration, so two windows open together do not write into each other's
    // labels or limits.
    auto shown = std::make_shared<Shown>();
    declaration.definition.file = store::FileId::Cepochka;
    declaration.definition.procedure = store::Procedure::BrowseCepochka;
    declaration.definition.sortOrders = {{store::Cepochka::N_KEY, engines::StopKind::Number, true, {}}};
    declaration.definition.displayFields = displayFields();
    declaration.definition.menu = engines::MenuLanguage::None;
    // the plan is made, not edited: the form refuses every request
    declaration.definition.form = [](store::ThreadState& state) {
        state.CallResponse = store::RequestCancelled;
    };
    declaration.definition.totalsPass = [shown](store::ThreadState& state, int) {
        // The figures are kept in Shown even if the label does not exist yet; addControls then
        // shows them. The result of the read is handed on to the engine.
        const bool read = readPlanFigures(state, shown->last);
        if (shown->figures) {
            shown->figures->setText(figuresText(shown->last));
        }
        return read;
    };
    // a saved list carries the plan's figures after its links
    declaration.definition.savedSummary = [shown](store::ThreadState& state) {
        std::vector<std::pair<std::string, picture::Value>> lines;
        // Reads the figures afresh for the saved list. With no stored plan, or when the read
        // fails, no lines are added.
        if (readPlanFigures(state, shown->last) && shown->last.stored) {
            for (const FigureLine& l : figureLines(shown->last)) {
                // A date line carries its day number in the same integer value as the counts, so
                // it has to be converted before it is formatted.
                lines.emplace_back(l.caption, l.date ? picture::Value(dates::Date::fromDayNumber(
                                                           static_cast<std::int32_t>(l.value)))
                                                     : picture::Value(numbers::Decimal(l.value)));
            }
        }
        return lines;
    };
    declaration.label = QStringLiteral("BrowseCepochka");
    declaration.caption = QStringLiteral("Цепочки");
    declaration.format = format();
    declaration.tabs = {{QStringLiteral("TAB:1"), QString()}};
    declaration.buttons = {
        {ListButton::Select, QStringLiteral("SELECT:2"), QStringLiteral("&Выбрать"), true},
        {ListButton::Close, QStringLiteral("CLOSE"), QStringLiteral("Закрыть")},
    };
    declaration.addControls = [shown](BrowseWindow& window, QVBoxLayout& layout) {
        addControls(window, layout, shown);
    };
    // the highlighted link's state follows the highlight
    declaration.definition.afterNewSelection = [shown](store::ThreadState& state) {
        showLink(state, *shown);
    };
    declaration.size = QSize(560, 300);
    return declaration;
}

QWidget* BrowseCepochka(std::unique_ptr<store::ThreadState> state) {
    // The window has no parent here; the caller must place it in one or see to its deletion.
    return new engines::BrowseWindow(std::move(state), BrowseCepochkaDeclaration());
}

void OpenChainsWindow(QWidget& from, const std::filesystem::path& directory) {
    QWidget* child = BrowseCepochka(std::make_unique<store::ThreadState>(directory));
    QMdiArea* area = nullptr;
    // The search starts with `from` itself and climbs the parents to the nearest window area.
    for (QWidget* w = &from; w != nullptr && area == nullptr; w = w->parentWidget()) {
        area = qobject_cast<QMdiArea*>(w);
    }
    if (area == nullptr) {
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->show();
        return;
    }
    // Taken before addSubWindow, which puts the child under a new parent that governs its size.
    const QSize wanted = child->size().expandedTo(child->sizeHint());
    QMdiSubWindow* window = area->addSubWindow(child);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The frame's thickness is the difference between the sub-window and the child, measured once
    // shown. With 560x300 wanted, a child of 400x200 in a sub-window of 410x230 gives 570x330,
    // then cut to the visible area.
    window->resize((wanted + window->size() - child->size()).boundedTo(area->viewport()->size()));
}

} // namespace fund::chains
