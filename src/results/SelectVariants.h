#pragma once

// The variant selection window "Подбор вариантов", started from the menu item "&Подбор
// нового жилья": the clients waiting for new housing on the left, the highlighted client's
// variants on the right. The client's variants are narrowed down in the client variants
// form, the chosen one is booked and its contract printed, or the booking is undone.

#include "engines/BrowseDefinition.h"
#include "platform/numbers/Decimal.h"
#include "results/ClientChoice.h"

#include <QDialog>
#include <memory>
#include <string>

namespace fund::store {
class ThreadState;
}

namespace fund::ui {
class ListBox;
class PushButton;
class Sheet;
} // namespace fund::ui

namespace fund::engines {
class BrowseEngine;
class BrowsePane;
} // namespace fund::engines

namespace fund::results {

class SelectVariants final : public QDialog {
    Q_OBJECT

public:
    // A window of its own thread: takes over the state (for the frame's menu).
    explicit SelectVariants(std::unique_ptr<store::ThreadState> state, QWidget* parent = nullptr);
    // On the caller's thread: CallRequest holds the request (4 to pick a client).
    explicit SelectVariants(store::ThreadState& state, QWidget* parent = nullptr);
    ~SelectVariants() override;
    Q_DISABLE_COPY_MOVE(SelectVariants)

    // For the frame's menu.
    static QWidget* start(std::unique_ptr<store::ThreadState> state);

    engines::BrowseEngine& clients();
    engines::BrowseEngine& variants();
    const ClientChoice& clientChoice() const { return m_choice; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // The engine's buttons of the client list that are no member of the window.
    struct EngineButtons {
        ui::PushButton* select = nullptr;
        ui::PushButton* insert = nullptr;
        ui::PushButton* remove = nullptr;
    };
    void build();
    EngineButtons addControls();
    ui::Sheet* sheetWithList(const QString& sheetLabel, const QString& tabLabel, const QString& caption,
                             const QString& listLabel, const char* format, ui::ListBox*& list);
    engines::BrowseDefinition clientListDefinition();
    engines::BrowseDefinition variantListDefinition();
    void addPanes(const EngineButtons& buttons);
    void connectOwnButtons();
    void placeControls();
    QSize openingSize() const;
    void captureChoice();
    void takeVariant();
    void returnVariants();
    void soldOut();
    std::string buildingNotKnown() const;
    bool releaseWithoutBuilding() const;
    void closeWindow();

    std::unique_ptr<store::ThreadState> m_ownState; // before the lists, which use it
    store::ThreadState& m_state;
    // BRW6::Sort1:Reset:BAS:num, the client the variant list is limited to
    numbers::DecimalField<5, 0> m_rangeNumber;
    ClientChoice m_choice;
    ui::Sheet* m_clientSheet = nullptr;
    ui::Sheet* m_variantSheet = nullptr;
    ui::ListBox* m_clientList = nullptr;
    ui::ListBox* m_variantList = nullptr;
    ui::PushButton* m_take = nullptr;
    ui::PushButton* m_return = nullptr;
    ui::PushButton* m_change = nullptr;
    ui::PushButton* m_close = nullptr;
    std::unique_ptr<engines::BrowsePane> m_clientPane;
    std::unique_ptr<engines::BrowsePane> m_variantPane;
    bool m_clientRefreshing = false;
    bool m_variantRefreshing = false;
    bool m_formReturned = false;
    bool m_opened = false;
    bool m_closing = false;
};

} // namespace fund::results
