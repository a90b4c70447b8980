/*
 * Two lists share one per-thread state: clients from Base on the left, the variants of the
 * highlighted client on the right. A refresh of either list brings the other along, and two flags
 * keep that from going round in a circle. Selecting a client copies the client's data and the
 * current variant into `m_choice`, and the two buttons of the window's own book or give back from
 * that copy, not from the file buffers. Construction goes from controls to range binding to panes;
 * the lists are opened at the first show, and every way of closing ends in `closeWindow()`.
 */
#include "results/SelectVariants.h"

#include "engines/BrowseEngine.h"
#include "engines/BrowsePane.h"
#include "platform/text/Tr.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Resizer.h"
#include "platform/ui/Sheet.h"
#include "reports/Reports.h"
#include "results/Booking.h"
#include "results/UpdateBaseVariants.h"
#include "store/Globals.h"
#include "store/ThreadState.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace fund::results {
namespace {

using engines::ListButton;

// Binding, unbinding and the variant list's filter text must all use this same string.
constexpr const char* RangeName = "BRW6::Sort1:Reset:BAS:num";

// The client list's columns: number, name, wished rooms, floor and district, and NOW.
std::vector<int> clientFields() {
    // The order must match the columns in the client list's format string. NOW comes eighth and
    // has no column there, as the format describes seven.
    const auto& base = store::Base::declaration();
    std::vector<int> fields;
    for (const char* label : {"NUM", "NOM", "PRENOM", "PAPA", "KOLKOM", "ETAG", "REGION", "NOW"}) {
        fields.push_back(base.fieldIndex(label));
    }
    return fields;
}

// The designed layout, in dialog units.
constexpr QSize designed{472, 188};
constexpr QRect clientSheetAt{4, 4, 211, 162};
constexpr QRect variantSheetAt{224, 4, 246, 162};
constexpr int buttonY = 172;
constexpr int buttonHeight = 14;

} // namespace

// `m_ownState` is declared before `m_state`, so it already holds the state when the reference is
// taken from it.
SelectVariants::SelectVariants(std::unique_ptr<store::ThreadState> state, QWidget* parent)
    : QDialog(parent), m_ownState(std::move(state)), m_state(*m_ownState) {
    build();
}

// `m_ownState` stays empty here. The caller's state has to outlive the window, because the
// destructor still unbinds the range name in it.
SelectVariants::SelectVariants(store::ThreadState& state, QWidget* parent) : QDialog(parent), m_state(state) {
    build();
}

SelectVariants::~SelectVariants() {
    // The panes go before the binding, since the variant list's filter refers to the bound name,
    // and the name goes while `m_rangeNumber` still exists.
    m_variantPane.reset();
    m_clientPane.reset(); // counts the window's files down
    m_state.scope.unbind(RangeName);
}

QWidget* SelectVariants::start(std::unique_ptr<store::ThreadState> state) {
    return new SelectVariants(std::move(state));
}

// Valid only once `addPanes()` has run; until then the pane pointer is null. The same holds for
// `variants()`.
engines::BrowseEngine& SelectVariants::clients() {
    return m_clientPane->engine();
}

engines::BrowseEngine& SelectVariants::variants() {
    return m_variantPane->engine();
}

void SelectVariants::build() {
    setObjectName(QStringLiteral("SelectVariants"));
    setWindowTitle(QStringLiteral("Подбор вариантов"));
    setModal(false);
    // The controls come first because the panes take references to the lists and sheets made here.
    const EngineButtons buttons = addControls();
    // the variant list's filter reads the range value by this name
    m_state.scope.bindField(RangeName, m_rangeNumber);
    addPanes(buttons);
    connectOwnButtons();
    // the controls stand where the design puts them: the window is never smaller than that,
    // so tiling or cascading the frame's windows leaves them all inside it
    setMinimumSize(ui::DialogUnits::of(this).toPixels(designed));
    // A window not yet shown gets its resize event only when it is shown, so the controls are also
    // placed directly.
    resize(openingSize());
    placeControls();
}

// The controls in their numbering order, so the focus moves through them in that order.
SelectVariants::EngineButtons SelectVariants::addControls() {
    EngineButtons buttons;
    buttons.select = new ui::PushButton(QStringLiteral("SELECT:2"), QStringLiteral("&Select"), this);
    m_take =
        new ui::PushButton(QStringLiteral("BUTTON7"), QStringLiteral("Отпечатать договор для клиента"), this);
    // Despite the label CHANGE:2 this is not the engine's Change button: `connectOwnButtons()`
    // wires it to `returnVariants()`, while `addPanes()` hands over `m_change` as Change.
    m_return =
        new ui::PushButton(QStringLiteral("CHANGE:2"), QStringLiteral("&Удалить все варианты клиента"), this);
    buttons.insert = new ui::PushButton(QStringLiteral("INSERT:3"), QStringLiteral("&Insert"), this);
    m_change =
        new ui::PushButton(QStringLiteral("CHANGE:3"), QStringLiteral("&Выбрать вариант для клиента"), this);
    buttons.remove = new ui::PushButton(QStringLiteral("DELETE:3"), QStringLiteral("&Delete"), this);
    // Both hidden buttons are still handed to the client pane, which maps Insert and Delete to
    // them.
    buttons.insert->hide();
    buttons.remove->hide();
    m_clientSheet =
        sheetWithList(QStringLiteral("CURRENTTAB"), QStringLiteral("TAB:2"), QStringLiteral("Клиенты"),
                      QStringLiteral("BROWSE:1"),
                      "24R(2)|M~Ид.№~C(0)@n4@[80L(2)|M@s20@/80L(2)|M@s20@/80L(2)|M@s20@]|M~Ф.И.О.~"
                      "19R(7)|M~Ком~C(0)@n1@21R(7)|M~Этаж~C(0)@n2@80R(5)|M~Район~C(0)@s20@",
                      m_clientList);
    m_variantSheet = sheetWithList(QStringLiteral("SHEET2"), QStringLiteral("TAB2"),
                                   QStringLiteral("Варианты подбора"), QStringLiteral("LIST"),
                                   "83L(2)|M~Объект строительства~C(0)@s20@85L(2)|M~Адрес~C(0)@s20@"
                                   "20R(2)|M~Цена м2~C(0)@n_5b@",
                                   m_variantList);
    m_close = new ui::PushButton(QStringLiteral("CLOSE"), QStringLiteral("Закрыть"), this);
    return buttons;
}

// Builds a sheet with a single tab filled by one list and hands the list back through `list`. Qt's
// parent chain owns all of it, so the member pointers must not be deleted.
ui::Sheet* SelectVariants::sheetWithList(const QString& sheetLabel, const QString& tabLabel,
                                         const QString& caption, const QString& listLabel, const char* format,
                                         ui::ListBox*& list) {
    auto* sheet = new ui::Sheet(sheetLabel, this);
    QWidget* page = sheet->addSheetTab(tabLabel, caption);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    list = new ui::ListBox(listLabel, page);
    list->setFormat(format);
    layout->addWidget(list);
    return sheet;
}

engines::BrowseDefinition SelectVariants::clientListDefinition() {
    engines::BrowseDefinition clientList;
    clientList.file = store::FileId::Base;
    clientList.procedure = store::Procedure::SelectVariants;
    // Clients with NOW 0 are left out; waiting (1) and booked (2) clients are both listed, so a
    // booking can also be undone here.
    clientList.sortOrders = {{store::Base::NUM_KEY, engines::StopKind::Number, true, "(BAS:now~=0)"}};
    clientList.displayFields = clientFields();
    clientList.menu = engines::MenuLanguage::English;
    clientList.menuCaptions =
        engines::MenuCaptions{fund::text::Tr::tr("&Insert"), "&Выбрать вариант для клиента",
                              fund::text::Tr::tr("&Delete"), fund::text::Tr::tr("&Select")};
    clientList.startForm = [this](store::ThreadState& state, QWidget* owner, std::function<void()> done) {
        UpdateBaseVariants::start(state, owner, [this, done = std::move(done)](int) {
            // Set before `done()`, so that a refresh started from there already finds the flag.
            m_formReturned = true; // the form changes variants at once, whatever it answers
            done();
        });
    };
    // the variant list follows every refresh of the client list...
    clientList.afterRefresh = [this](store::ThreadState&) {
        // The client pane is built first, so there may be no variant pane yet. With
        // `m_variantRefreshing` set, the variant list itself asked for this refresh and carries on
        // by itself afterwards.
        if (m_variantPane == nullptr || m_variantRefreshing) {
            return;
        }
        m_clientRefreshing = true;
        // The flag is cleared as it is read, so one return from the form forces one reading and
        // later refreshes are ordinary again.
        if (std::exchange(m_formReturned, false)) {
            m_variantPane->engine().gainFocus(); // forced: the page is read again
        } else {
            m_variantPane->engine().RefreshList();
        }
        m_clientRefreshing = false;
    };
    clientList.afterNewSelection = [this](store::ThreadState&) { captureChoice(); };
    return clientList;
}

engines::BrowseDefinition SelectVariants::variantListDefinition() {
    using store::Variant;
    engines::BrowseDefinition variantList;
    variantList.file = store::FileId::Variant;
    variantList.procedure = store::Procedure::SelectVariants;
    variantList.sharesFiles = true;
    // The filter text becomes `VAR:num = BRW6::Sort1:Reset:BAS:num`; the name stands for the
    // client number that `rangeValue` keeps current.
    variantList.sortOrders = {
        {Variant::NUM_KEY, engines::StopKind::None, true, std::string("VAR:num = ") + RangeName}};
    // NUM is the fourth field but has no column: the format shows only building, address and
    // price.
    variantList.displayFields = {Variant::NASVANIE_FIELD, Variant::ADRES_FIELD, Variant::CENAM2_FIELD,
                                 Variant::NUM_FIELD};
    variantList.menu = engines::MenuLanguage::None;
    // Moves the bound number on to the client in the Base buffer and returns it as text. Going
    // from client 12 to client 15 sets `m_rangeNumber` to 15 and returns "15".
    variantList.rangeValue = [this](store::ThreadState& state) {
        if (!(state.BAS.NUM == m_rangeNumber)) {
            m_rangeNumber = state.BAS.NUM.value();
        }
        return std::to_string(m_rangeNumber.units());
    };
    // ...and its own refresh starts with the client list's, which loads the highlighted client
    variantList.beforeRefresh = [this](store::ThreadState&) {
        if (m_clientRefreshing) {
            return;
        }
        // While this is set, the client list's `afterRefresh` returns at once. Without it the two
        // lists would keep refreshing each other.
        m_variantRefreshing = true;
        m_clientPane->engine().RefreshList();
        m_variantRefreshing = false;
    };
    return variantList;
}

// Close and the other engine buttons belong to the client pane alone; the variant pane gets an
// empty map. Either pane can ask for the window to close, and `closeWindow()` copes with being
// called twice.
void SelectVariants::addPanes(const EngineButtons& buttons) {
    m_clientPane = std::make_unique<engines::BrowsePane>(
        m_state, clientListDefinition(), *m_clientList, *m_clientSheet,
        std::map<ListButton, ui::PushButton*>{{ListButton::Select, buttons.select},
                                              {ListButton::Insert, buttons.insert},
                                              {ListButton::Change, m_change},
                                              {ListButton::Delete, buttons.remove},
                                              {ListButton::Close, m_close}},
        *this, [this] { closeWindow(); });
    m_variantPane = std::make_unique<engines::BrowsePane>(
        m_state, variantListDefinition(), *m_variantList, *m_variantSheet,
        std::map<ListButton, ui::PushButton*>{}, *this, [this] { closeWindow(); });
}

// The two buttons of the window's own: booking the chosen variant and giving all back.
void SelectVariants::connectOwnButtons() {
    m_take->setEnabled(false); // until the first client is selected
    connect(m_take, &ui::PushButton::accepted, this,
            [this] { clients().ownButton([this] { takeVariant(); }); });
    connect(m_return, &ui::PushButton::accepted, this,
            [this] { clients().ownButton([this] { returnVariants(); }); });
}

QSize SelectVariants::openingSize() const {
    // the designed size, widened until each list shows all its columns (the lists share what
    // is beyond the design as placeControls() gives it out)
    const ui::DialogUnits units = ui::DialogUnits::of(this);
    const double total = clientSheetAt.width() + variantSheetAt.width();
    double extraX = 0;
    for (const auto& [sheet, at] : {std::pair{m_clientSheet, clientSheetAt}, std::pair{m_variantSheet, variantSheetAt}}) {
        const double missing = units.fromPixelsX(sheet->sizeHint().width()) - at.width();
        // Scales a sheet's shortage up to the whole window's, as the sheet gets only its share of
        // the extra width. If the variant sheet lacks 30 units, 30 * 457 / 246 gives about 55.7,
        // rounded up to 56, so the window becomes 528 units wide. The larger need of the two
        // sheets wins.
        extraX = std::max(extraX, missing * total / at.width());
    }
    return units.toPixels(QSize(designed.width() + static_cast<int>(std::ceil(extraX)), designed.height()));
}

void SelectVariants::placeControls() {
    const ui::DialogUnits units = ui::DialogUnits::of(this);
    // what the window has beyond its designed size goes to the lists
    const double extraX = std::max(0.0, units.fromPixelsX(width()) - designed.width());
    const double extraY = std::max(0.0, units.fromPixelsY(height()) - designed.height());
    // Extra width is split in proportion to the designed widths, 211 to 246: of 457 extra units
    // the client sheet gets 211 and the variant sheet 246. The variant sheet also moves right by
    // the client's share, which keeps the gap between them.
    const double share = extraX * clientSheetAt.width() / (clientSheetAt.width() + variantSheetAt.width());
    const auto place = [&units](QWidget* w, double x, double y, double wide, double high) {
        w->setGeometry(units.toPixelsX(x), units.toPixelsY(y), units.toPixelsX(wide), units.toPixelsY(high));
    };
    place(m_clientSheet, clientSheetAt.x(), clientSheetAt.y(), clientSheetAt.width() + share,
          clientSheetAt.height() + extraY);
    place(m_variantSheet, variantSheetAt.x() + share, variantSheetAt.y(),
          variantSheetAt.width() + extraX - share, variantSheetAt.height() + extraY);
    const double y = buttonY + extraY;
    // Only the buttons' positions are stretched, not their widths. At twice the designed width
    // `m_take` moves from 8 to 16 and `m_close` from 424 to 848, so the gaps grow and the buttons
    // cannot overlap.
    const double stretch = (designed.width() + extraX) / designed.width();
    place(m_take, 8 * stretch, y, 128, buttonHeight);
    place(m_return, 140 * stretch, y, 124, buttonHeight);
    place(m_change, 268 * stretch, y, 150, buttonHeight);
    place(m_close, 424 * stretch, y, 44, buttonHeight);
}

// Needs both buffers to be current: the client's data comes from Base, but the building name comes
// from the Variant buffer.
void SelectVariants::captureChoice() {
    m_choice.NUM = m_state.BAS.NUM.value();
    m_choice.KOLKOM = m_state.BAS.KOLKOM;
    m_choice.ETAG = m_state.BAS.ETAG;
    m_choice.NOW = m_state.BAS.NOW;
    m_choice.NASVANIE = m_state.VAR.NASVANIE;
    m_take->setEnabled(true);
}

void SelectVariants::takeVariant() {
    // Booking goes ahead only if the highlighted variant is still in the file.
    if (!variants().highlightedStillThere()) {
        return;
    }
    const BookingResult result = TakeVariant(m_state, m_choice);
    if (result == BookingResult::SoldOut) {
        soldOut();
        return;
    }
    if (result == BookingResult::NoBuilding) {
        ui::MessageBoxDeclaration box;
        box.icon = ui::Icon::Exclamation;
        box.text = buildingNotKnown() + " Квартира не забронирована.";
        ui::messageService().show(box);
        return;
    }
    if (result == BookingResult::Done) {
        // The report is passed only the state, so the client number is set beforehand. Done also
        // covers a client who was already booked, for whom the contract is printed without taking
        // another apartment.
        store::setNumg(m_choice.NUM.value());
        reports::ReportNewContract(m_state);
    }
    // Reached after Failed as well as Done; SoldOut and NoBuilding have returned above.
    clients().RebuildPage(engines::RebuildMode::FromPage);
    clients().changesSeen();
    // a second press needs the client selected again, which captures the new state
    m_take->setEnabled(false);
}

void SelectVariants::returnVariants() {
    if (!variants().highlightedStillThere()) {
        return;
    }
    // The first call refuses when the building is missing and changes nothing, so answering No
    // leaves the booking and the variants as they were. Only a Yes leads to the second call, with
    // `Release`.
    BookingResult result = ReturnVariants(m_state, m_choice);
    if (result == BookingResult::NoBuilding) {
        if (!releaseWithoutBuilding()) {
            return;
        }
        result = ReturnVariants(m_state, m_choice, MissingBuilding::Release);
    }
    if (result == BookingResult::SoldOut) {
        soldOut();
        return;
    }
    variants().RebuildPage(engines::RebuildMode::FromPage);
    clients().RebuildPage(engines::RebuildMode::FromPage);
}

std::string SelectVariants::buildingNotKnown() const {
    // `std::to_string` takes the one-byte floor as a number, so floor 3 reads "3". Both callers
    // append their own sentence, which is why the text ends without a space.
    return "Дома \"" + m_choice.NASVANIE.utf8() + "\", этаж " + std::to_string(m_choice.ETAG) +
           ", нет в файле новых домов.";
}

// The booked apartment has no building to go back to (renamed or deleted since): releasing
// the client anyway is the operator's decision, with No as the default.
bool SelectVariants::releaseWithoutBuilding() const {
    ui::MessageBoxDeclaration box;
    box.title = "Возврат квартиры";
    box.icon = ui::Icon::Question;
    box.buttons = ui::Yes | ui::No;
    box.defaultButton = ui::No;
    box.text = buildingNotKnown() + " Забронированную квартиру клиента № " + m_choice.NUM.value().toString() +
               " вернуть некуда. Снять бронь и удалить все варианты клиента, не возвращая квартиру?";
    return ui::messageService().show(box) == ui::Yes;
}

// Ends the window too, so callers must return straight after it and leave the lists alone.
void SelectVariants::soldOut() {
    ui::MessageBoxDeclaration box;
    box.icon = ui::Icon::None;
    box.text = "Все квартиры проданы";
    ui::messageService().show(box);
    closeWindow();
}

void SelectVariants::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event each time the window reappears; the panes must be opened and the
    // signals connected only once.
    if (m_opened) {
        return;
    }
    m_opened = true;
    m_clientPane->opened();
    m_variantPane->opened();
    auto* resizer = new ui::Resizer(this);
    connect(resizer, &ui::Resizer::sized, this, [this] {
        clients().sized();
        variants().sized();
    });
    // Inside the frame the dialog is not a top-level window, so activation is taken from its
    // subwindow; `event()` covers the standalone case.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] {
            clients().gainFocus();
            variants().gainFocus();
        });
    }
    // once the layout has given the lists their size, so the first pages fill them
    QMetaObject::invokeMethod(
        this, [this] { clients().openWindow(); }, Qt::QueuedConnection);
}

void SelectVariants::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeControls();
}

bool SelectVariants::event(QEvent* event) {
    // `m_opened` and `m_closing` keep the engines from being called before their panes are opened
    // or after they have finished.
    if (event->type() == QEvent::WindowActivate && m_opened && isWindow() && !m_closing) {
        clients().gainFocus();
        variants().gainFocus();
    }
    return QDialog::event(event);
}

void SelectVariants::closeEvent(QCloseEvent* event) {
    // the close box works as the Close button does
    if (!m_closing) {
        clients().accepted(ListButton::Close);
    }
    event->accept();
}

// `QDialog::reject()` is deliberately not called: it would end the dialog without finishing the
// two lists.
void SelectVariants::reject() {
    // Escape closes the window as its Close button does
    if (!m_closing) {
        clients().accepted(ListButton::Close);
    }
}

void SelectVariants::closeWindow() {
    if (m_closing) {
        return;
    }
    // Set before the engines finish, so a close request arriving meanwhile returns at the check
    // above.
    m_closing = true;
    variants().finish();
    // In a subwindow this value is not passed on; only a standalone dialog returns it through
    // `done()`.
    const int response = clients().finish(); // the client list's response is the window's
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // later: this may run inside the subwindow's own close
        QMetaObject::invokeMethod(sub, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    done(response);
}

} // namespace fund::results
