#pragma once

// The client variants form: a form over one client whose only content is the client's
// variants. The operator deletes the variants the client does not want, one by one; each
// deletion is written at once. It is the form of the variant selection window's client
// list for all three requests.

#include "engines/FormWindow.h"
#include "platform/numbers/Decimal.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

class UpdateBaseVariants final : public engines::FormWindow {
    Q_OBJECT

public:
    UpdateBaseVariants(store::ThreadState& state, QWidget* parent = nullptr);
    ~UpdateBaseVariants() override;
    Q_DISABLE_COPY_MOVE(UpdateBaseVariants)

    // The whole form procedure on the caller's state: takes CallRequest (Insert, Change or
    // Delete), opens the window unless the request is served without one, leaves
    // CallResponse and returns it.
    static int run(store::ThreadState& state, QWidget* parent = nullptr);
    // The same without waiting: the form opens on `owner`'s window, `done` takes the response.
    static void start(store::ThreadState& state, QWidget* owner, std::function<void(int)> done);

    engines::BrowseEngine& variants();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // FormWindow
    void build() override;
    void windowShown() override;
    void sized() override;
    void formEnded() override;
    void placeControls();

    // FormHost
    void redisplay() override;
    void focusFirstField() override;
    void validateAllFields() override;

    store::ThreadState& m_state;
    // BRW2::Sort1:Reset:BAS:num, the client the variant list is limited to
    numbers::DecimalField<5, 0> m_rangeNumber;
    std::string m_addedPosition; // of the client an insert added when the form opened
    ui::Sheet* m_sheet = nullptr;
    ui::ListBox* m_list = nullptr;
    ui::PushButton* m_delete = nullptr;
    ui::PushButton* m_ok = nullptr;
    ui::PushButton* m_cancel = nullptr;
    std::unique_ptr<engines::BrowsePane> m_pane;
};

} // namespace fund::results
