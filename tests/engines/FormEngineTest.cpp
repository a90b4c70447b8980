/*
 * Runs a form engine over data files in a temporary directory, with a window that has no widgets
 * and message boxes answered from a script, and follows insert, change and delete requests from
 * call to response. The tests and the engine share one record buffer in the thread state, so
 * values written there between call() and ok() stand for what the user typed. A test goes through
 * call(), then ok() or cancelPressed(), then end(), which gives the response. Failures come from
 * faults injected into the driver or from a second thread state on the same directory.
 */
#include "engines/FormEngine.h"

#include "TempDir.h"
#include "platform/driver/FaultInjection.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/MessageService.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace fund;
using namespace fund::engines;
using store::FileId;
using store::Procedure;
using ui::KeyCode;

namespace {

// Records what the engine asks of its window. Completion is only flagged, so FormTest::ok() can
// deliver it after okPressed() has returned, as a posted event would arrive.
class StandInForm final : public FormHost {
public:
    void setTitle(const std::string& utf8) override { title = utf8; }
    void redisplay() override { ++redisplays; }
    void focusFirstField() override { ++focusFirst; }
    void setWaitCursor(bool) override {}
    void validateAllFields() override { completedPosted = true; } // every field passes
    void postCompleted() override { completedPosted = true; }
    void closeWindow() override { closed = true; }

    std::string title;
    int redisplays = 0;
    int focusFirst = 0;
    bool completedPosted = false;
    bool closed = false;
};

// Sets confirmsDelete, which kreditForm() leaves at its default; the two delete tests rest on that
// difference. The dittoed field has index 0, the number the tests pass to dittoKey().
FormDefinition regionForm() {
    FormDefinition d;
    d.file = FileId::Region;
    d.procedure = Procedure::UpdateRegion;
    d.insertTitle = "Adding a Region Record";
    d.changeTitle = "Changing a Region Record";
    d.confirmsDelete = true;
    d.dittoKey = KeyCode::CtrlApostrophe;
    d.dittoFields = {0};
    return d;
}

FormDefinition kreditForm() {
    FormDefinition d;
    d.file = FileId::Kredit;
    d.procedure = Procedure::UpdateKredit;
    d.insertTitle = "Добавить запись";
    d.changeTitle = "Изменить запись";
    d.dittoKey = KeyCode::CtrlBackquote;
    d.dittoFields = {0};
    return d;
}

// A client form without its numbering: enough to show an insert refused by a unique key.
FormDefinition clientForm() {
    FormDefinition d;
    d.file = FileId::Base;
    d.procedure = Procedure::UpdateBase;
    return d;
}

// Members are declared in order of dependence: state is built on dir, the open files on state, and
// form on state and window. Destruction runs backwards, so the engine goes first and the directory
// last.
class FormTest : public ::testing::Test {
protected:
    fund::testing::TempDir dir;
    ui::ScriptedMessages messages;
    store::ThreadState state{dir.path()};
    // the list the form is called from holds the file open, as a real list does
    store::ProcedureFiles listFiles{state, Procedure::BrowseRegion};
    store::ProcedureFiles creditFiles{state, Procedure::BrowseKredit};
    StandInForm window;
    std::unique_ptr<FormEngine> form;

    // Records kept for the ditto key outlive the engine that saved them, so one test's record
    // could otherwise turn up in the next.
    void SetUp() override { clearDittoRecords(); }

    // Leaves the new record in the buffer but does not watch it. A failed ASSERT_TRUE returns from
    // this helper only; the calling test runs on with the failure recorded.
    void addRegion(const char* name) {
        state.REG.clear();
        ASSERT_TRUE(state.REG.REGION.setUtf8(name));
        state.file(FileId::Region).add();
        ASSERT_TRUE(state.error().ok());
    }
    // Reads a district into the buffer and watches it, as the list does before calling.
    void highlight(store::ThreadState& s, const char* name) {
        s.REG.clear();
        ASSERT_TRUE(s.REG.REGION.setUtf8(name));
        s.file(FileId::Region).get(store::Region::REG_KEY);
        ASSERT_TRUE(s.error().ok()) << name;
        // Must follow the successful read, because the version just read is the one a later
        // rewrite is checked against.
        s.file(FileId::Region).watch();
    }
    // Reads through state.REG, so it overwrites the buffer; call highlight() again before opening
    // another form on a record. The loop stops at the first error, which is normally the end of
    // the file.
    std::vector<std::string> regions() {
        std::vector<std::string> names;
        driver::File& file = state.file(FileId::Region);
        file.setKeyOrder(store::Region::REG_KEY);
        for (file.next(); state.error().ok(); file.next()) {
            names.push_back(state.REG.REGION.utf8());
        }
        return names;
    }
    // Calls the form with `request` up to its window; false when it ended without one.
    bool call(FormDefinition definition, int request) {
        state.CallRequest = request;
        // Clears the flags and counters of the previous form, so a test that calls several forms
        // sees just the latest one's.
        window = StandInForm();
        form = std::make_unique<FormEngine>(state, std::move(definition), window);
        const bool opened = form->open();
        if (opened) {
            window.setTitle(form->title());
            form->openWindow();
        }
        return opened;
    }
    // OK, then Completed when the window posts it.
    void ok() {
        // A refused save posts nothing, so completed() is skipped and the form stays open. The
        // flag is dropped before completed() runs, so a post made during that call would not be
        // lost.
        form->okPressed();
        if (window.completedPosted) {
            window.completedPosted = false;
            form->completed();
        }
    }
    // Needed after a false call() too: finish() settles the response even when no window was
    // opened.
    int end() {
        form->closing();
        return form->finish();
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> t;
        for (const auto& box : messages.shown()) {
            t.push_back(box.title);
        }
        return t;
    }
};

using Strings = std::vector<std::string>;

TEST_F(FormTest, TitlesFollowTheRequest) {
    ASSERT_TRUE(call(regionForm(), store::InsertRecord));
    EXPECT_EQ(window.title, "Adding a Region Record");
    // Opening takes the request and resets it, so it can't leak into the next form called.
    EXPECT_EQ(state.CallRequest, 0);
    end();
    // No highlight() is needed here, as addRegion() leaves the record in the buffer.
    addRegion("Вахитовский");
    ASSERT_TRUE(call(regionForm(), store::ChangeRecord));
    EXPECT_EQ(window.title, "Changing a Region Record");
    EXPECT_EQ(end(), store::RequestCancelled);
    EXPECT_EQ(state.CallResponse, store::RequestCancelled);
}

TEST_F(FormTest, NothingChangedClosesCompletedWithoutRewriting) {
    addRegion("Вахитовский");
    highlight(state, "Вахитовский");
    ASSERT_TRUE(call(regionForm(), store::ChangeRecord));
    // a rewrite would begin a transaction, and that would fail
    driver::injectFault(state.connection(), driver::Operation::BeginTransaction, 1, 90);
    ok();
    EXPECT_TRUE(window.closed);
    // With the fault armed, an attempted rewrite would have ended in a message box, so an empty
    // list shows there was none.
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(end(), store::RequestCompleted);
    EXPECT_EQ(state.CallResponse, store::RequestCompleted);
}

TEST_F(FormTest, ChangedRecordIsRewritten) {
    addRegion("Вахитовский");
    highlight(state, "Вахитовский");
    ASSERT_TRUE(call(regionForm(), store::ChangeRecord));
    ASSERT_TRUE(state.REG.REGION.setUtf8("Приволжский"));
    ok();
    EXPECT_EQ(end(), store::RequestCompleted);
    // One name in the list means the record was changed in place, not added beside the old one.
    EXPECT_EQ(regions(), (Strings{"Приволжский"}));
}

TEST_F(FormTest, InsertAddsTheRecord) {
    ASSERT_TRUE(call(kreditForm(), store::InsertRecord));
    state.KRE.KREDIT = numbers::Decimal(500000);
    ok();
    EXPECT_EQ(end(), store::RequestCompleted);
    EXPECT_EQ(state.file(FileId::Kredit).records(), 1);
}

TEST_F(FormTest, InsertCollidingOnAUniqueKeyShows14AndStays) {
    store::ProcedureFiles clients(state, Procedure::BrowseBase);
    state.BAS.clear();
    state.BAS.NUM = numbers::Decimal(7);
    state.file(FileId::Base).add();
    ASSERT_TRUE(state.error().ok());

    state.BAS.clear();
    ASSERT_TRUE(call(clientForm(), store::InsertRecord));
    state.BAS.NUM = numbers::Decimal(7);
    ASSERT_TRUE(state.BAS.NOM.setUtf8("Иванов"));
    // Counted after opening, which may set the focus itself; only the increase caused by ok()
    // matters.
    const int focusBefore = window.focusFirst;
    ok();
    EXPECT_EQ(titles(), (Strings{"Record Insert Error"}));
    EXPECT_NE(messages.shown().back().text.find("Creates Duplicate Key (40)"), std::string::npos);
    EXPECT_FALSE(window.closed);
    EXPECT_EQ(window.focusFirst, focusBefore + 1);
    EXPECT_EQ(state.BAS.NOM.utf8(), "Иванов"); // the user's values stay in the form

    form->cancelPressed();
    EXPECT_TRUE(window.closed);
    EXPECT_EQ(end(), store::RequestCancelled);
    EXPECT_EQ(state.file(FileId::Base).records(), 1);
}

TEST_F(FormTest, DuplicateDistrictIsAllowedByItsKey) {
    addRegion("Вахитовский");
    ASSERT_TRUE(call(regionForm(), store::InsertRecord));
    // Differs from the stored name only in the case of its first letter, yet both records are
    // kept.
    ASSERT_TRUE(state.REG.REGION.setUtf8("вахитовский"));
    ok();
    EXPECT_EQ(end(), store::RequestCompleted);
    EXPECT_EQ(regions().size(), 2u);
}

TEST_F(FormTest, CreditIsDeletedWithoutAQuestion) {
    state.KRE.clear();
    state.KRE.KREDIT = numbers::Decimal(100);
    state.file(FileId::Kredit).add();
    // The delete is carried out inside open(), so false here means there is nothing left to show,
    // not that it failed.
    ASSERT_FALSE(call(kreditForm(), store::DeleteRecord)); // no window
    EXPECT_TRUE(messages.shown().empty());
    // The response is not set until finish() runs in end().
    EXPECT_EQ(state.CallResponse, 0);
    EXPECT_EQ(end(), store::RequestCompleted);
    EXPECT_EQ(state.file(FileId::Kredit).records(), 0);
}

TEST_F(FormTest, DistrictDeleteAsksFirst) {
    addRegion("Вахитовский");
    highlight(state, "Вахитовский");
    // Answers are queued before the call because the question comes up while the form is opening.
    messages.answer(ui::Cancel);
    EXPECT_FALSE(call(regionForm(), store::DeleteRecord));
    EXPECT_EQ(titles(), (Strings{"Confirm Delete"}));
    EXPECT_EQ(end(), store::RequestCancelled);
    EXPECT_EQ(regions(), (Strings{"Вахитовский"}));

    highlight(state, "Вахитовский");
    messages.answer(ui::Ok);
    EXPECT_FALSE(call(regionForm(), store::DeleteRecord));
    EXPECT_EQ(end(), store::RequestCompleted);
    EXPECT_TRUE(regions().empty());
}

TEST_F(FormTest, FailedDeleteOffersToTryAgain) {
    addRegion("Вахитовский");
    struct Case {
        int answer;
        int response;
        std::size_t left;
    };
    for (const Case c :
         {Case{ui::Yes, store::RequestCompleted, 0}, Case{ui::No, store::RequestCancelled, 1}}) {
        // The Yes pass erases the record, so the No pass has to put it back.
        if (regions().empty()) {
            addRegion("Вахитовский");
        }
        messages.reset();
        highlight(state, "Вахитовский");
        // The fault spoils the first erase only: answering Yes tries again and leaves 0 records,
        // answering No leaves 1.
        driver::injectFault(state.connection(), driver::Operation::Erase, 1, 90);
        messages.answer(ui::Ok); // Confirm Delete
        messages.answer(ui::Ok); // Delete Operation Error
        messages.answer(c.answer);
        EXPECT_FALSE(call(regionForm(), store::DeleteRecord));
        // Exactly three boxes, so the second attempt does not ask for confirmation again.
        EXPECT_EQ(titles(), (Strings{"Confirm Delete", "Delete Operation Error", "Record Update Error"}));
        EXPECT_NE(messages.shown().back().text.find("deleting this record"), std::string::npos);
        EXPECT_EQ(end(), c.response);
        EXPECT_EQ(regions().size(), c.left);
    }
}

TEST_F(FormTest, FailedRewriteAsksWhatToDo) {
    addRegion("Вахитовский");
    struct Case {
        int answer;
        bool closed;
        int response;
    };
    for (const Case c :
         {Case{ui::Yes, true, store::RequestCompleted}, Case{ui::No, true, store::RequestCancelled},
          Case{ui::Cancel, false, store::RequestCancelled}}) {
        messages.reset();
        // The name is looked up because the Yes pass renames the record, from "Вахитовский" to
        // "Советский". The temporary vector lives until highlight() returns, which keeps the
        // pointer valid.
        highlight(state, regions().front().c_str());
        ASSERT_TRUE(call(regionForm(), store::ChangeRecord));
        // Differs from the stored name in each pass; an unchanged record would close the form
        // without reaching the rewrite.
        ASSERT_TRUE(state.REG.REGION.setUtf8(c.answer == ui::Yes ? "Советский" : "Кировский"));
        driver::injectFault(state.connection(), driver::Operation::Rewrite, 1, 90);
        messages.answer(ui::Ok); // Update Operation Error
        messages.answer(c.answer);
        ok();
        EXPECT_EQ(titles()[1], "Record Update Error");
        EXPECT_NE(messages.shown()[1].text.find("changing this record"), std::string::npos);
        EXPECT_EQ(window.closed, c.closed);
        // Cancel goes back to the open form, which then has to be left by its own cancel button.
        if (!c.closed) {
            form->cancelPressed();
        }
        EXPECT_EQ(end(), c.response);
        // Keeps a fault that was not used up from hitting the next pass.
        driver::clearFaults(state.connection());
    }
    // Only the Yes pass saved anything; "Кировский" was given up in both others.
    EXPECT_EQ(regions(), (Strings{"Советский"}));
}

TEST_F(FormTest, ConcurrentChangeShowsTheOthersValuesAndDittoBringsBackOurs) {
    addRegion("Вахитовский");
    highlight(state, "Вахитовский");
    ASSERT_TRUE(call(regionForm(), store::ChangeRecord));
    ASSERT_TRUE(state.REG.REGION.setUtf8("Наш район"));

    {
        // Has its own record buffer, so our unsaved text in state.REG is untouched. The block
        // closes its files before our OK.
        store::ThreadState other(dir.path()); // another station on the same files
        store::ProcedureFiles files(other, Procedure::UpdateRegion);
        highlight(other, "Вахитовский");
        ASSERT_TRUE(other.REG.REGION.setUtf8("Чужой район"));
        other.file(FileId::Region).rewrite();
        ASSERT_TRUE(other.error().ok());
    }

    const int focusBefore = window.focusFirst;
    ok();
    EXPECT_EQ(titles(), (Strings{"Record Was Not Updated"}));
    EXPECT_FALSE(window.closed);
    EXPECT_EQ(window.focusFirst, focusBefore + 1);
    EXPECT_EQ(state.REG.REGION.utf8(), "Чужой район");

    EXPECT_FALSE(form->dittoKey(KeyCode::CtrlBackquote, 0)); // not this form's key
    // The refused attempt is remembered as well, so the user can recover typing that the other
    // station's values replaced.
    EXPECT_TRUE(form->dittoKey(KeyCode::CtrlApostrophe, 0));
    EXPECT_EQ(state.REG.REGION.utf8(), "Наш район");

    ok(); // the second attempt is watched against the version now shown
    EXPECT_TRUE(window.closed);
    EXPECT_EQ(end(), store::RequestCompleted);
    EXPECT_EQ(regions(), (Strings{"Наш район"}));
}

TEST_F(FormTest, DittoRecallsTheLastRecordSavedInThatForm) {
    addRegion("Вахитовский");
    ASSERT_TRUE(call(regionForm(), store::InsertRecord));
    EXPECT_TRUE(form->dittoKey(KeyCode::CtrlApostrophe, 0)); // nothing saved yet: a blank record
    EXPECT_TRUE(state.REG.REGION.isBlank());
    ASSERT_TRUE(state.REG.REGION.setUtf8("Кировский"));
    ok();
    end();

    highlight(state, "Вахитовский");
    ASSERT_TRUE(call(regionForm(), store::ChangeRecord));
    EXPECT_TRUE(form->dittoKey(KeyCode::CtrlApostrophe, 0));
    EXPECT_EQ(state.REG.REGION.utf8(), "Кировский");
    form->cancelPressed();
    end();

    // the credit form keeps its own
    ASSERT_TRUE(call(kreditForm(), store::InsertRecord));
    // A value for ditto to overwrite: 0 afterwards shows that a blank credit record was recalled,
    // although the district form has already saved one.
    state.KRE.KREDIT = numbers::Decimal(42);
    EXPECT_TRUE(form->dittoKey(KeyCode::CtrlBackquote, 0));
    EXPECT_EQ(state.KRE.KREDIT.units(), 0);
    end();
}

TEST_F(FormTest, FormThatAddsOnOpeningTakesTheRecordBackUnlessCompleted) {
    FormDefinition d = kreditForm();
    int removed = 0;
    d.prime = [](store::ThreadState& s) {
        s.KRE.KREDIT = numbers::Decimal(1);
        s.file(FileId::Kredit).add();
        return s.error().ok();
    };
    // The record already exists from prime, so saving rewrites it instead of adding a second.
    d.saveInsert = [](store::ThreadState& s) {
        s.file(FileId::Kredit).rewrite();
        return s.error().ok();
    };
    // Only counts the calls and erases nothing itself.
    d.removeAdded = [&removed](store::ThreadState&) { ++removed; };
    ASSERT_TRUE(call(d, store::InsertRecord));
    form->cancelPressed();
    EXPECT_EQ(end(), store::RequestCancelled);
    EXPECT_EQ(removed, 1);

    ASSERT_TRUE(call(d, store::InsertRecord));
    state.KRE.KREDIT = numbers::Decimal(2);
    ok();
    EXPECT_EQ(end(), store::RequestCompleted);
    // Still 1 from the cancelled form: completing does not take the record back.
    EXPECT_EQ(removed, 1);

    d.prime = [](store::ThreadState&) { return false; }; // numbering failed: the form ends
    EXPECT_FALSE(call(d, store::InsertRecord));
    EXPECT_EQ(end(), store::RequestCancelled);
}

} // namespace
