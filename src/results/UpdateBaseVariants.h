#pragma once

// The client variants form: a form over one client whose only content is the client's
// variants. The operator deletes the variants the client does not want, one by one; each
// deletion is written at once. It is the form of the variant selection window's client
// list for all three requests.

#include "engines/FormHost.h"
#include "platform/numbers/Decimal.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fund::store {
class ThreadState;
}

namespace fund::ui {
class BusyCursor;
class ListBox;
class PushButton;
class Sheet;
} // namespace fund::ui

namespace fund::engines {
class BrowseEngine;
class BrowsePane;
class FormEngine;
} // namespace fund::engines

namespace fund::results {

class UpdateBaseVariants final : public QDialog, private engines::FormHost {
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

    engines::FormEngine& engine() { return *m_engine; }
    engines::BrowseEngine& variants();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    void build();
    void placeControls();

    // FormHost
    void setTitle(const std::string& utf8) override;
    void redisplay() override;
    void focusFirstField() override;
    void setWaitCursor(bool on) override;
    void validateAllFields() override;
    void postCompleted() override;
    void closeWindow() override;

    store::ThreadState& m_state;
    // BRW2::Sort1:Reset:BAS:num, the client the variant list is limited to
    numbers::DecimalField<5, 0> m_rangeNumber;
    std::string m_addedPosition; // of the client an insert added when the form opened
    std::unique_ptr<engines::FormEngine> m_engine;
    ui::Sheet* m_sheet = nullptr;
    ui::ListBox* m_list = nullptr;
    ui::PushButton* m_delete = nullptr;
    ui::PushButton* m_ok = nullptr;
    ui::PushButton* m_cancel = nullptr;
    std::unique_ptr<engines::BrowsePane> m_pane;
    bool m_answered = false; // a started form tells its caller once
    std::vector<std::unique_ptr<ui::BusyCursor>> m_busy;
    bool m_opened = false;
    bool m_ended = false;
};

} // namespace fund::results
