#include "results/UpdateBaseVariants.h"

#include "engines/BrowseEngine.h"
#include "engines/BrowsePane.h"
#include "engines/FormEngine.h"
#include "platform/i18n/Tr.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/WindowModal.h"
#include "queue/BookedClient.h"
#include "queue/ClientDeleteQuestion.h"
#include "queue/NumberNewClient.h"
#include "results/UpdateVariant.h"
#include "store/Guarded.h"
#include "store/ThreadState.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace fund::results {
namespace {

using engines::ListButton;

// Used both to bind m_rangeNumber and to write the list's filter text, so the two cannot drift
// apart. The destructor unbinds the same name.
constexpr const char* RangeName = "BRW2::Sort1:Reset:BAS:num";

// The designed layout, in dialog units.
constexpr QSize designed{242, 182};
constexpr QRect sheetAt{4, 4, 236, 156};
// Lies inside the sheet: the sheet covers 4 to 160 down the window and the button 144 to 156. That
// is why build() leaves room under the list and raises the button.
constexpr QRect deleteAt{68, 144, 110, 12};
constexpr QRect okAt{144, 164, 45, 14};
constexpr QRect cancelAt{192, 164, 45, 14};

// A booked client's apartment is given back to the building its variant names: a variant
// added, renamed or deleted meanwhile would send it to another building or to none.
bool refusedWhileBooked(store::ThreadState& state) {
    if (!queue::IsBooked(state.BAS) && !queue::IsBookedNow(state, state.BAS.NUM.value())) {
        return false;
    }
    store::TellBooked(state, "Варианты клиента", "Менять его варианты", "Ничего не изменено.");
    return true;
}

} // namespace

// Only describes the form; the controls come in build(). The lambdas capture this, so the
// definition must not be used after the form is gone.
UpdateBaseVariants::UpdateBaseVariants(store::ThreadState& state, QWidget* parent)
    : FormWindow(state, parent), m_state(state) {
    setObjectName(QStringLiteral("UpdateBaseVariants"));
    setWindowTitle(fund::i18n::Tr::tr("Update the Base File"));
    engines::FormDefinition form;
    form.file = store::FileId::Base;
    form.procedure = store::Procedure::UpdateBaseVariants;
    form.insertTitle = fund::text::Tr::tr("Adding a Base Record");
    form.changeTitle = "Отобрать вариант";
    form.deleteQuestion = queue::ClientDeleteQuestion;
    // a new client is numbered and added before the window opens, as in the client form
    form.prime = [this](store::ThreadState& s) {
        // The position is kept because saving and removing must act on the very record added here.
        // An empty position means no client was added, and prime then reports failure.
        m_addedPosition = queue::NumberNewClient(s);
        return !m_addedPosition.empty();
    };
    form.saveInsert = [this](store::ThreadState& s) { return queue::SaveNewClient(s, m_addedPosition); };
    form.removeAdded = [this](store::ThreadState& s) { queue::RemoveNewClient(s, m_addedPosition); };
    setDefinition(std::move(form));
}

UpdateBaseVariants::~UpdateBaseVariants() {
    // The pane goes first because its range callback writes m_rangeNumber and its filter looks the
    // name up. Unbinding then keeps the scope, which outlives the form, from holding a name for a
    // destroyed field. After formEnded() the pane is already null and the reset does nothing.
    m_pane.reset();
    m_state.scope.unbind(RangeName);
}

int UpdateBaseVariants::run(store::ThreadState& state, QWidget* parent) {
    UpdateBaseVariants form(state, parent);
    return form.runModal(parent);
}

void UpdateBaseVariants::start(store::ThreadState& state, QWidget* owner, std::function<void(int)> done) {
    // Made with new because the form has to outlive this call, unlike the one on the stack in
    // run().
    startOwned(new UpdateBaseVariants(state, owner), owner, std::move(done));
}

void UpdateBaseVariants::formEnded() {
    m_pane.reset(); // the list leaves its response first; the form's is the one returned
}

// Valid from build() until formEnded() drops the pane. It dereferences m_pane unchecked, so code
// that may run outside that span has to test the pointer first, as redisplay() does.
engines::BrowseEngine& UpdateBaseVariants::variants() {
    return m_pane->engine();
}

void UpdateBaseVariants::build() {
    m_sheet = new ui::Sheet(QStringLiteral("CURRENTTAB"), this);
    QWidget* page = m_sheet->addSheetTab(QStringLiteral("TAB:5"), QStringLiteral("Варианты"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    m_list = new ui::ListBox(QStringLiteral("BROWSE:2"), page);
    m_list->setFormat(
        "84L(2)|M~Объект строительства~@s20@83L(2)|M~Адрес~C(0)@s20@80R(2)|M~Цена м2~C(0)@n_5b@");
    layout->addWidget(m_list);
    // room below the list for the delete button, which sits on the sheet
    layout->addSpacing(ui::DialogUnits::of(this).toPixelsY(sheetAt.bottom() - deleteAt.top() + 2));
    auto* insert = new ui::PushButton(QStringLiteral("INSERT:3"), QStringLiteral("&Insert"), this);
    auto* change = new ui::PushButton(QStringLiteral("CHANGE:3"), QStringLiteral("&Change"), this);
    m_delete =
        new ui::PushButton(QStringLiteral("DELETE:3"), QStringLiteral("&Удалить ненужный вариант"), this);
    insert->hide();
    change->hide();
    m_ok = new ui::PushButton(QStringLiteral("OK"), QStringLiteral("Ввод"), this);
    m_ok->setDefaultButton(true);
    m_cancel = new ui::PushButton(QStringLiteral("CANCEL"), QStringLiteral("Отмена"), this);
    connect(m_ok, &ui::PushButton::accepted, this, [this] { engine().okPressed(); });
    connect(m_cancel, &ui::PushButton::accepted, this, [this] { engine().cancelPressed(); });

    // the variant list's filter reads the range value by this name
    m_state.scope.bindField(RangeName, m_rangeNumber);
    engines::BrowseDefinition list;
    list.file = store::FileId::Variant;
    list.procedure = store::Procedure::UpdateBaseVariants;
    list.sharesFiles = true; // the form holds them
    list.sortOrders = {
        {store::Variant::NUM_KEY, engines::StopKind::Number, false, std::string("VAR:num = ") + RangeName}};
    list.displayFields = {store::Variant::NASVANIE_FIELD, store::Variant::ADRES_FIELD,
                          store::Variant::CENAM2_FIELD, store::Variant::NUM_FIELD};
    list.menu = engines::MenuLanguage::English;
    list.menuCaptions = engines::MenuCaptions{"&Insert", "&Change", "&Удалить ненужный вариант", ""};
    list.form = [this](store::ThreadState& s) {
        if (refusedWhileBooked(s)) {
            s.CallResponse = store::RequestCancelled;
            return;
        }
        if (s.CallRequest == store::InsertRecord) {
            s.VAR.NUM = s.BAS.NUM.value(); // a new variant belongs to this client
        }
        UpdateVariant(s, this);
    };
    list.rangeValue = [this](store::ThreadState& s) {
        if (!(s.BAS.NUM == m_rangeNumber)) {
            m_rangeNumber = s.BAS.NUM.value();
        }
        return std::to_string(m_rangeNumber.units());
    };
    m_pane = std::make_unique<engines::BrowsePane>(
        m_state, std::move(list), *m_list, *m_sheet,
        std::map<ListButton, ui::PushButton*>{
            {ListButton::Insert, insert}, {ListButton::Change, change}, {ListButton::Delete, m_delete}},
        *this, [this] { closeWindow(); });

    m_delete->raise(); // over the sheet
    // the designed size, widened until the list shows all its columns
    const ui::DialogUnits units = ui::DialogUnits::of(this);
    const double missing = units.fromPixelsX(m_sheet->sizeHint().width()) - sheetAt.width();
    resize(units.toPixels(QSize(designed.width() + std::max(0, static_cast<int>(std::ceil(missing))), designed.height())));
    placeControls();
}

void UpdateBaseVariants::placeControls() {
    // A resize event may arrive before build() has made the controls.
    if (m_sheet == nullptr) {
        return;
    }
    const ui::DialogUnits units = ui::DialogUnits::of(this);
    // Space beyond the designed size, in dialog units. Below that size it stays 0, so the controls
    // keep their designed places instead of sliding over each other.
    const double extraX = std::max(0.0, units.fromPixelsX(width()) - designed.width());
    const double extraY = std::max(0.0, units.fromPixelsY(height()) - designed.height());
    const auto place = [&units](QWidget* w, const QRect& at, double dx, double dy, double grow,
                                double growY) {
        w->setGeometry(units.toPixelsX(at.x() + dx), units.toPixelsY(at.y() + dy),
                       units.toPixelsX(at.width() + grow), units.toPixelsY(at.height() + growY));
    };
    // The sheet takes up the extra space, the delete button follows the bottom edge, and the other
    // two follow the corner. At 262 by 202 units both extras are 20: the sheet becomes 256 by 176,
    // the delete button moves down to 164 and OK to 184, 184.
    place(m_sheet, sheetAt, 0, 0, extraX, extraY);
    place(m_delete, deleteAt, 0, extraY, 0, 0);
    place(m_ok, okAt, extraX, extraY, 0, 0);
    place(m_cancel, cancelAt, extraX, extraY, 0, 0);
}

void UpdateBaseVariants::windowShown() {
    // The engines open in a queued call made after this one. With this as its context, Qt drops
    // that call if the window is destroyed first.
    m_pane->opened();
    // once the layout has given the list its size, so the first page fills it
    QMetaObject::invokeMethod(
        this,
        [this] {
            variants().openWindow();
            engine().openWindow();
        },
        Qt::QueuedConnection);
}

void UpdateBaseVariants::sized() {
    variants().sized();
    engine().sized();
}

void UpdateBaseVariants::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeControls();
}

void UpdateBaseVariants::redisplay() {
    // every refresh of the form lets the list follow the client's number
    if (m_pane != nullptr && isShowing()) {
        variants().RefreshList();
    }
    update();
}

void UpdateBaseVariants::focusFirstField() {
    if (m_list != nullptr) {
        m_list->setFocus(Qt::OtherFocusReason); // the form has no entry fields: its list takes the input
    }
}

void UpdateBaseVariants::validateAllFields() {
    // Reports completion at once, so a caller waiting for the fields to be accepted can go on.
    postCompleted(); // no fields to accept
}

} // namespace fund::results
