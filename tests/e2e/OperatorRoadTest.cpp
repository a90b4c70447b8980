// The whole road of the fund's data through the real frame, as an operator takes it from
// the menu over a fresh working directory: the reference files, a dozen clients, both
// matchings, the pair list printed and a pair given up, a variant chosen, booked, its
// contract printed and the booking given back.

#include "Operator.h"
#include "QtTestApp.h"
#include "TempDir.h"
#include "engines/BrowseEngine.h"
#include "engines/BrowseWindow.h"
#include "engines/FormEngine.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageService.h"
#include "results/SelectVariants.h"
#include "store/OpenFiles.h"
#include "store/ThreadState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace fund;
using e2e::press;
using engines::BrowseWindow;
using shell::FrameItem;
using store::FileId;
using Strings = std::vector<std::string>;

namespace {

// The defaults let a table row write `{}` for no apartment: rooms is then 0, and enterClient never
// reaches the tab where the empty district would be typed.
struct Apartment {
    int rooms = 0;
    int floor = 0;
    // The list picks by the first letter typed, so the districts in use must begin with different
    // letters, as Ц, С and Ю do.
    const char* district = "";
};

// Clients are entered in table order into an empty file and numbered from 1, and the test looks
// them up by that number: 1 is Андреев, 3 Волков, 12 Миронова. Moving or inserting a row shifts
// the numbers in the checks.
struct NewClient {
    const char* surname;
    const char* name;
    const char* patronymic;
    int credit;
    Apartment wanted;
    Apartment handedOver; // rooms 0: hands nothing over
    // Ticks BAS:NOW in the form; the test reads it back from the disk as 1.
    bool newHousingOnly = false;
};

// Андреев and Борисова fit each other; Волков and Громова want new housing only, Волков in
// the two new buildings, Громова in none; the rest hand over what nobody wants.
const std::vector<NewClient> clients = {
    {"Андреев", "Павел", "Ильич", 100000, {2, 3, "Северный"}, {1, 5, "Южный"}},
    {"Борисова", "Анна", "Петровна", 200000, {1, 5, "Южный"}, {2, 3, "Северный"}},
    {"Волков", "Сергей", "Иванович", 300000, {2, 3, "Центральный"}, {}, true},
    {"Громова", "Ольга", "Сергеевна", 350000, {1, 2, "Южный"}, {}, true},
    {"Дмитриев", "Олег", "Юрьевич", 400000, {4, 1, "Центральный"}, {3, 9, "Северный"}},
    {"Егорова", "Нина", "Павловна", 410000, {4, 1, "Центральный"}, {3, 9, "Северный"}},
    {"Жуков", "Илья", "Андреевич", 420000, {4, 1, "Южный"}, {3, 9, "Северный"}},
    {"Зайцева", "Вера", "Олеговна", 430000, {4, 1, "Южный"}, {3, 9, "Центральный"}},
    {"Ильин", "Пётр", "Сергеевич", 440000, {4, 2, "Северный"}, {3, 9, "Центральный"}},
    {"Калинина", "Мария", "Ивановна", 450000, {4, 2, "Северный"}, {3, 8, "Южный"}},
    {"Лебедев", "Антон", "Петрович", 460000, {5, 2, "Южный"}, {3, 8, "Южный"}},
    {"Миронова", "Елена", "Андреевна", 470000, {5, 2, "Центральный"}, {3, 8, "Северный"}},
};

QString text(int value) {
    return QString::number(value);
}

QString utf8(const char* s) {
    return QString::fromUtf8(s);
}

// The helpers work from two sides. Those taking a window drive the frame with keys and clicks;
// those named for the disk open the same directory through their own ThreadState, so a check does
// not depend on what a window holds in its buffers.
class OperatorRoad : public fund::testing::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        openFrame();
    }

    QString file(const char* name) const { return QString::fromStdString(dir.file(name).string()); }

    // Closes whichever window is active, so a caller must have its own list in front. Settling
    // lets the close finish before the next menu item is used.
    void closeActiveWindow() {
        frame->mdiArea()->activeSubWindow()->close();
        e2e::settle();
    }

    // Adds a record through the list's Insert button and the form it opens.
    void insertThrough(BrowseWindow* list, const QString& form, std::function<void(QWidget*)> fillForm) {
        // Set by the handler and tested after the press, so a form that never opened fails here
        // with its name. The handler keeps a reference to this local, so the form has to be dealt
        // with before the press returns.
        bool shown = false;
        // The handler is registered before INSERT:3 is pressed, because the form appears as a
        // result of that press. The callback is moved into the closure, which then owns it.
        e2e::whenShown(form, [&shown, fillForm = std::move(fillForm)](QWidget* w) {
            shown = true;
            e2e::activate(w);
            fillForm(w);
            QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("OK")), Qt::LeftButton);
        });
        press(list, "INSERT:3");
        // A fatal assertion in a helper returns from the helper alone; the calling test goes on,
        // and its later checks can fail as a consequence.
        ASSERT_TRUE(shown) << form.toStdString();
    }

    // Fills the client form tab by tab: papers and names first, then the wanted apartment and
    // credit on tab 2, and on tab 3 the apartment handed over, if there is one. The client's
    // number is not typed.
    void enterClient(BrowseWindow* list, const NewClient& c) {
        insertThrough(list, QStringLiteral("UpdateBase"), [&c](QWidget* form) {
            // left(3) counts characters of the decoded string, not UTF-8 bytes, so Андреев gives
            // "Д-Анд". The first three letters differ for all twelve surnames, which keeps these
            // values distinct.
            e2e::fillAll(form, {{"BAS:NUMK", QStringLiteral("Д-") + utf8(c.surname).left(3)},
                                {"BAS:DATA", QStringLiteral("15.03.2024")},
                                {"BAS:NOM", utf8(c.surname)},
                                {"BAS:PRENOM", utf8(c.name)},
                                {"BAS:PAPA", utf8(c.patronymic)},
                                {"BAS:PASE", QStringLiteral("4510 123456")}});
            e2e::tick(form, "BAS:SOCIAL:2");
            e2e::showTab(form, 2);
            if (c.newHousingOnly) {
                e2e::tick(form, "BAS:NOW"); // Только новое жилье
            }
            // These first two values are the same for every client, as are the first two on tab 3.
            // What decides who fits whom is therefore left to the rooms, floor and district of the
            // table, with the new housing mark.
            e2e::fillAll(form, {{"BAS:PLOB", QStringLiteral("50.00")},
                                {"BAS:CENAM2", QStringLiteral("40000")},
                                {"BAS:KOLKOM", text(c.wanted.rooms)},
                                {"BAS:ETAG", text(c.wanted.floor)}});
            e2e::pickDistrict(form, "BAS:REGION", utf8(c.wanted.district));
            e2e::fillAll(form, {{"BAS:KREDIT", text(c.credit)}, {"BAS:SKREDIT", QStringLiteral("120")}});
            if (c.handedOver.rooms != 0) {
                e2e::showTab(form, 3);
                e2e::fillAll(form, {{"BAS:SDPLOB", QStringLiteral("40.00")},
                                    {"BAS:SDSUM", QStringLiteral("1600000")},
                                    {"BAS:SDKOLKOM", text(c.handedOver.rooms)},
                                    {"BAS:SDETAG", text(c.handedOver.floor)}});
                e2e::pickDistrict(form, "BAS:SDREGION", utf8(c.handedOver.district));
            }
        });
    }

    // Both buildings go into Центральный and the test puts both on floor 3, so Волков, who wants
    // two rooms there on floor 3, fits either one, while Громова's Южный matches neither.
    void enterBuilding(BrowseWindow* list, const char* name, const char* address, int floor, int twoRooms) {
        insertThrough(list, QStringLiteral("UpdateNovoe"), [=](QWidget* form) {
            e2e::fill(form, "NASVANIEG", utf8(name));
            e2e::pickDistrict(form, "REGIONG", QStringLiteral("Центральный"));
            e2e::fillAll(form, {{"ADRESG", utf8(address)},
                                {"CENAM2G", QStringLiteral("50000")},
                                {"NOV:ETAG", text(floor)},
                                {"NOV:K2", text(twoRooms)}});
            // accepted by the move out of it, the built count fills the free count
            QTest::keyClick(form->findChild<QWidget*>(QStringLiteral("NOV:K2")), Qt::Key_Tab);
        });
    }

    // The data files as another program would read them.
    struct Client {
        // In the checks below, ind is 1 for a client who receives in a pair and sdind is 1 for one
        // who hands over. now goes from 1 to 2 when new housing is booked and back to 1 when the
        // booking is dropped.
        int ind = 0, sdind = 0, now = 0;
        std::string surname;
    };
    // Opens the files anew on each call, so the result is a snapshot: after a further step in the
    // frame it must be called again.
    Client clientOnDisk(int num) {
        store::ThreadState reader(dir.path());
        store::ProcedureFiles files(reader, store::allFiles);
        // The key field is set in the record buffer first; get() then looks the record up by it
        // and fills the same buffer.
        reader.BAS.NUM = numbers::Decimal(num);
        reader.file(FileId::Base).get(store::Base::NUM_KEY);
        // Not fatal: an unknown number marks the test failed and the function still returns.
        EXPECT_TRUE(reader.error().ok()) << num;
        return {reader.BAS.IND, reader.BAS.SDIND, reader.BAS.NOW, reader.BAS.NOM.utf8()};
    }
    // "name/floor:free two-room apartments" of every building, in record order.
    Strings twoRoomsFree() {
        // Reads the building file from its first record to the call that leaves an error, which is
        // how the end of the file shows.
        store::ThreadState reader(dir.path());
        store::ProcedureFiles files(reader, store::allFiles);
        Strings out;
        driver::File& novoe = reader.file(FileId::Novoe);
        novoe.setPhysicalOrder();
        for (novoe.next(); reader.error().ok(); novoe.next()) {
            out.push_back(reader.NOV.NASVANIE.utf8() + "/" + std::to_string(reader.NOV.ETAG) + ":" +
                          std::to_string(*reader.NOV.remaining(2)));
        }
        return out;
    }
    // Goes through the whole variant file and keeps the building names of one client, in record
    // order. A client without variants gives an empty list.
    Strings variantsOnDisk(int num) {
        store::ThreadState reader(dir.path());
        store::ProcedureFiles files(reader, store::allFiles);
        Strings out;
        driver::File& variants = reader.file(FileId::Variant);
        variants.setPhysicalOrder();
        for (variants.next(); reader.error().ok(); variants.next()) {
            if (reader.VAR.NUM.value() == numbers::Decimal(num)) {
                out.push_back(reader.VAR.NASVANIE.utf8());
            }
        }
        return out;
    }
};

// The steps build on each other. Districts come first because the building and client forms pick
// from them, and buildings and clients must exist before either matching runs. Client numbers,
// pair numbers and message counts further down all rest on the steps before them.
TEST_F(OperatorRoad, FromTheReferenceFilesToABookedApartmentAndBack) {
    // the reference files
    BrowseWindow* regions = e2e::openFromMenu(*frame, FrameItem::Region, QStringLiteral("BrowseRegion"));
    ASSERT_NE(regions, nullptr);
    for (const char* name : {"Центральный", "Северный", "Южный"}) {
        insertThrough(regions, QStringLiteral("UpdateRegion"),
                      [name](QWidget* form) { e2e::fill(form, "REG:REGION", utf8(name)); });
    }
    // The list is in alphabetical order, not in order of entry: Центральный was added first and
    // stands second.
    EXPECT_EQ(e2e::rows(regions), (Strings{"Северный", "Центральный", "Южный"}));
    closeActiveWindow();

    BrowseWindow* credit = e2e::openFromMenu(*frame, FrameItem::Kredit, QStringLiteral("BrowseKredit"));
    ASSERT_NE(credit, nullptr);
    insertThrough(credit, QStringLiteral("UpdateKredit"),
                  [](QWidget* form) { e2e::fill(form, "KRE:KREDIT", QStringLiteral("5000000")); });
    EXPECT_EQ(e2e::rows(credit), (Strings{"5000000"}));
    closeActiveWindow();

    BrowseWindow* buildings = e2e::openFromMenu(*frame, FrameItem::Novoe, QStringLiteral("BrowseNovoe"));
    ASSERT_NE(buildings, nullptr);
    enterBuilding(buildings, "Дом на Садовой", "ул. Садовая, 7", 3, 2);
    enterBuilding(buildings, "Дом у парка", "пр. Мира, 3", 3, 1);
    EXPECT_EQ(e2e::rows(buildings), (Strings{"Дом на Садовой", "Дом у парка"}));
    closeActiveWindow();
    // Nobody typed a free count: it equals the built count of 2 and 1 because enterBuilding leaves
    // that entry with Tab.
    EXPECT_EQ(twoRoomsFree(), (Strings{"Дом на Садовой/3:2", "Дом у парка/3:1"}));

    // a dozen clients through the client form
    BrowseWindow* queue = e2e::openFromMenu(*frame, FrameItem::Base, QStringLiteral("BrowseBase"));
    ASSERT_NE(queue, nullptr);
    for (const NewClient& c : clients) {
        enterClient(queue, c);
    }
    ASSERT_EQ(queue->engine().page().count() > 0, true);
    // No message during the entry of twelve clients, so the two counted below come from the
    // matchings alone.
    EXPECT_TRUE(messages.shown().empty());
    Client andreev = clientOnDisk(1);
    EXPECT_EQ(andreev.surname, "Андреев");
    EXPECT_EQ(clientOnDisk(3).now, 1);
    EXPECT_EQ(clientOnDisk(12).surname, "Миронова");
    // the fund's 5,000,000 less the clients' credits
    int credits = 0;
    for (const NewClient& c : clients) {
        credits += c.credit;
    }
    // The credits add up to 4,430,000, which leaves 570,000. The label groups digits with commas,
    // so these are removed before the comparison with "570000".
    EXPECT_EQ(queue->findChild<QLabel*>(QStringLiteral("OSTL"))->text().remove(QLatin1Char(',')).trimmed(),
              text(5000000 - credits));

    // The order of these two presses fixes which message is at index 0 and which at index 1.
    press(queue, "BUTTON6");                // Подбор пар клиентов
    press(queue, "BUTTON9");                // Подбор нового жилья
    ASSERT_EQ(messages.shown().size(), 2U); // each run says what it added
    // One exchange makes two pairs, one for each direction: Андреев receives from Борисова and she
    // from him.
    EXPECT_EQ(messages.shown()[0].text, "Добавлено пар клиентов: 2");
    // rfind with position 0 matches only at the start of the text, so the wording is checked and
    // the number after it is left open.
    EXPECT_EQ(messages.shown()[1].text.rfind("Добавлено вариантов нового жилья: ", 0), 0U)
        << messages.shown()[1].text;
    // From here the record of messages starts again at zero; the count at the end of the test
    // relies on it.
    messages.reset();
    EXPECT_EQ(clientOnDisk(1).ind, 1);
    EXPECT_EQ(clientOnDisk(2).sdind, 1);
    // Дмитриев wants four rooms, which nobody hands over, so the matching leaves him unmarked.
    EXPECT_EQ(clientOnDisk(5).ind, 0);

    // the pair list: both pairs, printed and read back, one given up
    BrowseWindow* pairs = e2e::openFromMenu(*frame, FrameItem::Podbor, QStringLiteral("BrowsePodbor"));
    ASSERT_NE(pairs, nullptr);
    // Each row reads pair number, client who receives, client who hands over.
    EXPECT_EQ(e2e::rows(pairs, 3), (Strings{"1|1|2", "2|2|1"}));
    // The output file and the preview's handler are both set up before PRINTLIST, since the
    // preview opens during that press.
    e2e::printTo(file("pairs.pdf"));
    e2e::printNextPreview();
    press(pairs, "PRINTLIST");
    const QString printedPairs = e2e::pdfText(file("pairs.pdf"));
    EXPECT_TRUE(printedPairs.contains(QStringLiteral("Список пар клиентов"))) << printedPairs.toStdString();
    EXPECT_TRUE(printedPairs.contains(QStringLiteral("Андреев")));
    EXPECT_TRUE(printedPairs.contains(QStringLiteral("Борисова")));

    // The answer is prepared first because the question comes up while the button press is still
    // running.
    messages.answer(ui::Yes);
    press(pairs, "DELETE:3"); // pair 1: Андреев receives Борисова's apartment
    // The remaining pair keeps its number 2; giving up pair 1 does not renumber the list.
    EXPECT_EQ(e2e::rows(pairs, 3), (Strings{"2|2|1"}));
    andreev = clientOnDisk(1);
    const Client borisova = clientOnDisk(2);
    EXPECT_EQ((std::pair{andreev.ind, andreev.sdind}), (std::pair{0, 1})); // still hands over in pair 2
    // The mirror of Андреев: she still receives in pair 2 but no longer hands anything over.
    EXPECT_EQ((std::pair{borisova.ind, borisova.sdind}), (std::pair{1, 0}));
    closeActiveWindow();

    // new housing: the unwanted variant removed, the other booked and its contract printed
    frame->action(FrameItem::Variants)->trigger();
    e2e::settle();
    auto* variants = frame->mdiArea()->activeSubWindow()->findChild<results::SelectVariants*>();
    ASSERT_NE(variants, nullptr);
    EXPECT_EQ(variants->clients().page().count(), 2); // Волков and Громова
    // These are the variants of the highlighted client, Волков, one in each building; Громова has
    // none on disk.
    EXPECT_EQ(variants->variants().page().count(), 2);
    EXPECT_EQ(variantsOnDisk(3), (Strings{"Дом на Садовой", "Дом у парка"}));
    EXPECT_TRUE(variantsOnDisk(4).empty());

    // Set inside the form's handler, so the check after the press shows that the form opened and
    // the handler got past its delete step.
    bool narrowed = false;
    e2e::whenShown(QStringLiteral("UpdateBaseVariants"), [&narrowed](QWidget* form) {
        e2e::settle();
        auto* list = form->findChild<ui::ListBox*>(QStringLiteral("BROWSE:2"));
        // One step down from the first variant, Дом на Садовой. The cell is checked before
        // DELETE:3 because that button acts on the highlighted row.
        QTest::keyClick(list, Qt::Key_Down);
        e2e::settle();
        EXPECT_EQ(list->cellText(list->highlightedRow(), 0).trimmed(), QStringLiteral("Дом у парка"));
        press(form, "DELETE:3"); // Удалить ненужный вариант
        narrowed = true;
        press(form, "OK");
    });
    // Meant for the delete question inside the form, which comes up during the press of CHANGE:3
    // below.
    messages.answer(ui::Yes);
    press(variants, "CHANGE:3"); // Выбрать варианта для клиента
    ASSERT_TRUE(narrowed);
    EXPECT_EQ(variantsOnDisk(3), (Strings{"Дом на Садовой"}));
    EXPECT_EQ(variants->variants().page().count(), 1);
    // With one variant left, the window's current choice has to be that building, and the contract
    // is printed from here.
    EXPECT_EQ(variants->clientChoice().NASVANIE.utf8(), "Дом на Садовой");

    e2e::printTo(file("contract.pdf"));
    e2e::printNextPreview();
    press(variants, "BUTTON7"); // Отпечатать договор для клиента
    const QString contract = e2e::pdfText(file("contract.pdf"));
    EXPECT_TRUE(contract.contains(QStringLiteral("ДОГОВОР"))) << contract.toStdString();
    EXPECT_TRUE(contract.contains(QStringLiteral("Волков")));
    EXPECT_TRUE(contract.contains(QStringLiteral("Дом на Садовой")));
    EXPECT_FALSE(contract.contains(QStringLiteral("Дом у парка")));
    // The booking has taken one apartment from the chosen building, 2 to 1; the building whose
    // variant was removed keeps its 1.
    EXPECT_EQ(twoRoomsFree(), (Strings{"Дом на Садовой/3:1", "Дом у парка/3:1"}));
    EXPECT_EQ(clientOnDisk(3).now, 2);

    press(variants, "CHANGE:2"); // Удалить все варианты клиента: the booking is given back
    // Dropping the variants returns the apartment, 1 back to 2, and the client's mark goes back to
    // 1, so he stands as he did before the booking.
    EXPECT_EQ(twoRoomsFree(), (Strings{"Дом на Садовой/3:2", "Дом у парка/3:1"}));
    EXPECT_EQ(clientOnDisk(3).now, 1);
    EXPECT_TRUE(variantsOnDisk(3).empty());
    EXPECT_EQ(variants->variants().page().count(), 0);
    // The questions are those for the pair and for the unwanted variant. CHANGE:2 had no answer
    // prepared, and this count shows that it asked nothing.
    EXPECT_EQ(messages.shown().size(), 2u); // the two delete questions, and nothing else
}

} // namespace
