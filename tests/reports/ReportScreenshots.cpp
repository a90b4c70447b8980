// Takes the screenshots of the print preview for the documentation: a real pair list and
// a real new-housing contract, filled through the store in a scratch directory.
//   report_screenshots <output directory>
// Run it under Xvfb (xvfb-run) so the windows are drawn as on a desktop.

#include "ReportFixture.h"
#include "platform/i18n/Translations.h"
#include "reports/PreviewWindow.h"
#include "reports/Reports.h"
#include "store/Globals.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <iostream>

using namespace fund;

namespace {

// The rows of the table below are brace-initialised in this field order, so swapping two of the
// neighbouring ints here would still compile and put the values under the wrong names.
struct Client {
    int num;
    const char* surname;
    const char* name;
    const char* patronymic;
    int credit;
    int term;
    int rooms;
    int floor;
    const char* district;
    int area; // hundredths of a square metre
    int price;
};

// The numbers run from 1 without a gap, and the code below relies on that. fillClient uses them as
// months, the pair loop picks rows by position and wraps at 8, and the two contracts ask for
// clients 3 and 4.
const Client clients[] = {
    {1, "Иванов", "Сергей", "Петрович", 150000, 12, 2, 3, "Центральный", 5420, 850},
    {2, "Петрова", "Елена", "Викторовна", 120000, 24, 3, 5, "Северный", 7100, 780},
    {3, "Сидоренко", "Алексей", "Иванович", 90000, 6, 1, 2, "Заречный", 3350, 700},
    {4, "Кузнецова", "Мария", "Андреевна", 200000, 36, 2, 7, "Центральный", 5600, 900},
    {5, "Смирнов", "Дмитрий", "Олегович", 110000, 12, 3, 4, "Северный", 6850, 760},
    {6, "Волкова", "Анна", "Сергеевна", 95000, 18, 1, 1, "Южный", 3100, 650},
    {7, "Морозов", "Павел", "Николаевич", 180000, 24, 2, 9, "Южный", 5200, 820},
    {8, "Лебедева", "Ольга", "Игоревна", 130000, 12, 4, 6, "Заречный", 8800, 740},
};

void fillClient(store::Base& b, const Client& c) {
    b.NUM = c.num;
    b.NOM.setUtf8(c.surname);
    b.PRENOM.setUtf8(c.name);
    b.PAPA.setUtf8(c.patronymic);
    b.NUMK.setUtf8("Д-" + std::to_string(100 + c.num));
    // The date is dereferenced at once, so month and day must be valid for each row. Client 5 gets
    // month 1 + 5 and day 3 + 5, which is 8 June 2023.
    b.DATA = *dates::Date::fromYmd(2023, 1 + c.num % 12, 3 + c.num);
    b.KREDIT = c.credit;
    b.SKREDIT = c.term;
    b.KOLKOM = static_cast<store::Byte>(c.rooms);
    b.ETAG = static_cast<store::Byte>(c.floor);
    b.REGION.setUtf8(c.district);
    // The table holds the area as a whole number of hundredths, so 5420 with two decimals becomes
    // 54.20.
    b.PLOB = numbers::Decimal::fromUnits(c.area, 2);
    b.CENAM2 = c.price;
    // A fifth of the credit: 150000 gives 30000.
    b.SUM1 = c.credit / 5;
    // Alternates between the two values: odd client numbers get 2, even ones get 1.
    b.SOCIAL = static_cast<store::Byte>(1 + c.num % 2);
    b.PASE.setUtf8("45 0" + std::to_string(c.num) + " 55512" + std::to_string(c.num));
    // The client number serves as the month here and in D_PROPISKA, which limits the table to
    // numbers from 1 to 12.
    b.D_PASE = *dates::Date::fromYmd(2005, c.num, 10);
    b.VYDAN.setUtf8("ОВД района " + std::string(c.district));
    b.PROPISKA.setUtf8("ул. Лесная, д. " + std::to_string(c.num) + ", кв. " + std::to_string(10 + c.num));
    b.D_PROPISKA = *dates::Date::fromYmd(2006, c.num, 1);
}

// Several rounds of event handling come first because a resize or a zoom change can post further
// layout and paint events while the earlier ones are handled. The result is false when the image
// could not be written.
bool grab(reports::PreviewWindow& window, const QString& file) {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    const QImage image = window.grab().toImage();
    return image.save(file);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    fund::i18n::InstallTranslations(QLocale(QLocale::Russian, QLocale::Russia)); // the guide is Russian
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    // QImage::save does not create directories, so the whole path has to exist before the first
    // screenshot.
    QDir().mkpath(out);

    fund::testing::TempDir dir;
    // This state only fills the data files. The reports run on a second one over the same
    // directory, so they read what was stored and not these record buffers.
    store::ThreadState writer(dir.path());
    store::ProcedureFiles files(writer, store::allFiles);
    for (const Client& c : clients) {
        // The one record buffer is reused for every client, so it is emptied first and no field of
        // the previous client can carry over.
        writer.BAS.clear();
        fillClient(writer.BAS, c);
        writer.file(store::FileId::Base).add();
    }
    // pairs as the matching makes them: client 1 receives what client 2 hands over
    for (int n = 1; n <= 6; ++n) {
        const Client& a = clients[n - 1];
        // The index n % 8 is the row after a: pair 1 joins clients 1 and 2, pair 6 joins clients 6
        // and 7. The 8 is the length of the table.
        const Client& b = clients[n % 8];
        store::Podbor& p = writer.POD;
        p.clear();
        p.N = n;
        p.NUM1 = a.num;
        p.NUM2 = b.num;
        p.DATA1 = *dates::Date::fromYmd(2023, 2, n);
        p.DATA2 = *dates::Date::fromYmd(2023, 3, n);
        p.NUMK1.setUtf8("Д-" + std::to_string(100 + a.num));
        p.NUMK2.setUtf8("Д-" + std::to_string(100 + b.num));
        p.NOM1.setUtf8(a.surname);
        p.PRENOM1.setUtf8(a.name);
        p.PAPA1.setUtf8(a.patronymic);
        p.NOM2.setUtf8(b.surname);
        p.PRENOM2.setUtf8(b.name);
        p.PAPA2.setUtf8(b.patronymic);
        p.KOLKOM1 = static_cast<store::Byte>(a.rooms);
        p.ETAG1 = static_cast<store::Byte>(a.floor);
        p.REGION1.setUtf8(a.district);
        p.PLOB1 = numbers::Decimal::fromUnits(a.area, 2);
        p.CENAM21 = a.price;
        // The SD fields of the second client are filled from a, not from b, so both halves of the
        // pair carry the same rooms, floor, district and area. Only the price differs, by 50.
        p.SDKOLKOM2 = static_cast<store::Byte>(a.rooms);
        p.SDETAG2 = static_cast<store::Byte>(a.floor);
        p.SDREGION2.setUtf8(a.district);
        p.SDPLOB2 = numbers::Decimal::fromUnits(a.area, 2);
        p.SDCENAM22 = a.price - 50;
        // The area is in hundredths, hence the division by 100. Pair 1 gives 5420 * 800 / 100 =
        // 43360.
        p.SDSUM2 = a.area * (a.price - 50) / 100;
        writer.file(store::FileId::Podbor).add();
    }
    writer.VAR.clear();
    // The same number goes to setNumg before the new-housing contract is run.
    writer.VAR.NUM = 3;
    writer.VAR.NASVANIE.setUtf8("ЖК Солнечный");
    writer.VAR.ADRES.setUtf8("ул. Солнечная, 15");
    writer.VAR.CENAM2 = 720;
    writer.file(store::FileId::Variant).add();

    store::ThreadState state(dir.path());
    bool ok = true;
    fund::testing::PreviewWatcher watcher;
    // Armed once for all four reports. Only the inspect function is exchanged between them, and it
    // has to be in place before the report starts, because the preview opens and is answered
    // during the call.
    watcher.arm(fund::testing::PreviewWatcher::Answer::Exit);

    watcher.inspect = [&](reports::PreviewWindow& window) {
        window.resize(1100, 820);
        QApplication::processEvents();
        window.chooseZoom(reports::PreviewWindow::Zoom::PageWidth);
        // The grab stands before && ok, so one failed picture does not keep the later ones from
        // being taken, while ok still remembers the failure.
        ok = grab(window, out + QStringLiteral("/preview-pair-list.png")) && ok;
        window.chooseZoom(reports::PreviewWindow::Zoom::NoZoom);
        ok = grab(window, out + QStringLiteral("/preview-pair-list-thumbnails.png")) && ok;
    };
    reports::ReportPodbor(state);

    watcher.inspect = [&](reports::PreviewWindow& window) {
        window.resize(900, 1000);
        QApplication::processEvents();
        window.chooseZoom(reports::PreviewWindow::Zoom::PageWidth);
        ok = grab(window, out + QStringLiteral("/preview-new-contract.png")) && ok;
    };
    store::setNumg(3);
    reports::ReportNewContract(state);

    watcher.inspect = [&](reports::PreviewWindow& window) {
        window.resize(1100, 820);
        QApplication::processEvents();
        window.chooseZoom(reports::PreviewWindow::Zoom::PageWidth);
        ok = grab(window, out + QStringLiteral("/preview-queue-list.png")) && ok;
    };
    reports::ReportQueue(state);

    watcher.inspect = [&](reports::PreviewWindow& window) {
        window.resize(900, 1000);
        QApplication::processEvents();
        window.chooseZoom(reports::PreviewWindow::Zoom::PageWidth);
        ok = grab(window, out + QStringLiteral("/preview-contract.png")) && ok;
    };
    // The report call takes no client, so the number has to be set before it.
    store::setNumg(4);
    reports::ReportContract(state);

    // The count is checked as well as ok: a report that ends without a preview never calls
    // inspect, and so would leave ok true with its picture missing.
    if (watcher.previews() != 4 || !ok) {
        std::cerr << "screenshots not taken\n";
        return 1;
    }
    std::cout << "screenshots written to " << out.toStdString() << "\n";
    return 0;
}
