/*
 * Reads a spreadsheet file into rows of typed cells. ReadSheet picks the reader by extension:
 * ReadCsv goes through the bytes once with a quoted/unquoted state, while ReadXlsx takes XML parts
 * out of the zip archive. The shared strings and date styles are loaded before the sheet, because
 * readCell needs both to interpret a cell. Failures are reported in the table's error, and rows
 * read up to that point may still be present, so test error before using them.
 */
#include "office/SheetReader.h"

#include "office/TableWriter.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>
#include <fstream>
#include <map>
#include <minizip/unzip.h>
#include <set>
#include <sstream>

namespace fund::office {
namespace {

// --- .csv

char separatorOf(std::string_view headerLine) {
    // Separators inside quotes do not count: for "a,b";c the result is one semicolon and no
    // commas. A tie, including a header with neither, goes to the semicolon.
    std::size_t semicolons = 0;
    std::size_t commas = 0;
    bool quoted = false;
    for (char c : headerLine) {
        // A doubled quote flips the state twice and so leaves it unchanged.
        quoted = c == '"' ? !quoted : quoted;
        semicolons += !quoted && c == ';';
        commas += !quoted && c == ',';
    }
    return commas > semicolons ? ',' : ';';
}

// --- .xlsx

class Zip {
public:
    // Owns the archive handle until destruction; a copy would close it a second time. The handle
    // is null when the file does not open as a zip, so check open() before calling entry().
    explicit Zip(const std::filesystem::path& file) : m_zip(unzOpen64(file.string().c_str())) {}
    ~Zip() {
        if (m_zip != nullptr) {
            unzClose(m_zip);
        }
    }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    bool open() const { return m_zip != nullptr; }
    // The whole entry; empty (and `found` false) when the workbook has none of that name.
    QByteArray entry(const char* name, bool& found) {
        found = false;
        if (unzLocateFile(m_zip, name, 0) != UNZ_OK || unzOpenCurrentFile(m_zip) != UNZ_OK) {
            return {};
        }
        QByteArray out;
        char chunk[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(m_zip, chunk, sizeof chunk)) > 0) {
            out.append(chunk, n);
        }
        unzCloseCurrentFile(m_zip);
        // The read returns 0 at the end of the entry and a negative number on an error, so an
        // entry that breaks off midway counts as not found although some bytes are returned.
        found = n == 0;
        return out;
    }

private:
    unzFile m_zip;
};

// Cells refer to these strings by position, so an empty item must still take its place in the
// list.
std::vector<std::string> sharedStrings(const QByteArray& xml) {
    std::vector<std::string> out;
    QXmlStreamReader r(xml);
    QString current;
    bool inItem = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == QLatin1String("t") && inItem) {
            // Formatted text is split into several runs, each with its own text element; they are
            // joined into one string.
            current += r.readElementText();
        } else if (r.isEndElement() && r.name() == QLatin1String("si")) {
            out.push_back(current.toStdString());
            inItem = false;
        }
    }
    return out;
}

bool isDateFormat(int id, const std::map<int, QString>& custom) {
    // Built-in date and time formats are known by number alone and need no format code in the
    // workbook.
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47)) {
        return true;
    }
    const auto it = custom.find(id);
    if (it == custom.end()) {
        return false;
    }
    QString code = it->second.toLower();
    // Quoted text and bracketed parts are dropped first, since their letters are not date fields:
    // [Red]0.00 contains a "d" but is a plain number. The letter "m" is not tested because it also
    // stands for minutes.
    code.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]")));
    return code.contains(QLatin1Char('d')) || code.contains(QLatin1Char('y'));
}

// The styles (by index) whose number format is a date.
std::set<int> dateStyles(const QByteArray& xml) {
    // Custom formats are gathered in the same pass that looks them up. This relies on the
    // stylesheet listing its number formats before cellXfs, as the format's schema orders them.
    std::map<int, QString> custom;
    std::set<int> out;
    QXmlStreamReader r(xml);
    bool inCellXfs = false;
    int index = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("numFmt")) {
            custom[r.attributes().value(QLatin1String("numFmtId")).toInt()] =
                r.attributes().value(QLatin1String("formatCode")).toString();
        } else if (r.isStartElement() && r.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (r.isEndElement() && r.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        } else if (r.isStartElement() && r.name() == QLatin1String("xf") && inCellXfs) {
            if (isDateFormat(r.attributes().value(QLatin1String("numFmtId")).toInt(), custom)) {
                out.insert(index);
            }
            // Advances for styles that are not dates too, so that index stays the position in the
            // list.
            ++index;
        }
    }
    return out;
}

// "C12" -> 2 (0-based column)
int columnOf(QStringView reference) {
    // Letters are digits in base 26 with A as 1: "AA1" gives 1 * 26 + 1 = 27, so column 26. A
    // reference without letters gives -1, which readCell rejects.
    int column = 0;
    for (QChar c : reference) {
        if (!c.isLetter()) {
            break;
        }
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return column - 1;
}

// Spreadsheets count a 29 February 1900 that never existed, so serials match real days by a fixed
// offset only from 1 March 1900, serial 61. Serial 92 is then 31 days later, 1 April.
const std::int32_t march1900 = dates::Date::fromYmd(1900, 3, 1)->dayNumber();

Cell numberCell(const QString& text, bool date) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) {
        return text.toStdString();
    }
    if (date) {
        // The cast drops the time of day: 61.75 becomes 61. Serials below 61 stay as text.
        const auto serial = static_cast<std::int32_t>(value);
        return serial >= 61 ? Cell(dates::Date::fromDayNumber(march1900 + serial - 61))
                            : Cell(text.toStdString());
    }
    // The text itself is parsed first, so that ordinary decimals do not pass through a binary
    // double. The fallback below prints 1.5E-3 as 0.001500.
    if (auto exact = numbers::Decimal::parse(text.toStdString())) {
        return *exact;
    }
    // a value written with an exponent: at most six places are kept
    if (auto rounded = numbers::Decimal::parse(QString::number(value, 'f', 6).toStdString())) {
        return *rounded;
    }
    return text.toStdString();
}

void readCell(QXmlStreamReader& r, const std::vector<std::string>& strings, const std::set<int>& dates,
              Row& row) {
    // Attributes must be read before the reader moves on, as they belong to the current element
    // only.
    const int column = columnOf(r.attributes().value(QLatin1String("r")));
    const QString type = r.attributes().value(QLatin1String("t")).toString();
    const bool date = dates.count(r.attributes().value(QLatin1String("s")).toInt()) > 0;
    Cell cell;
    // Stops on the cell's own end tag, so the caller's loop continues with the next cell; the
    // atEnd() test ends it on broken XML.
    while (!(r.isEndElement() && r.name() == QLatin1String("c")) && !r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("v")) {
            const QString v = r.readElementText();
            if (type == QLatin1String("s")) {
                // A negative index turns into a huge unsigned one, so the single range check
                // covers both ends and gives an empty string.
                const auto i = static_cast<std::size_t>(v.toInt());
                cell = i < strings.size() ? strings[i] : std::string();
            } else if (type == QLatin1String("str") || type == QLatin1String("b") ||
                       type == QLatin1String("e")) {
                cell = v.toStdString();
            } else {
                cell = numberCell(v, date);
            }
        } else if (r.isStartElement() && r.name() == QLatin1String("t")) { // an inline string
            cell = r.readElementText().toStdString();
        }
    }
    // An .xlsx sheet has at most 16384 columns, and the limit keeps a bad reference from growing
    // the row further. Cells the sheet leaves out become empty ones through the resize.
    if (column >= 0 && column < 16384) {
        if (row.size() <= static_cast<std::size_t>(column)) {
            row.resize(static_cast<std::size_t>(column) + 1);
        }
        row[static_cast<std::size_t>(column)] = std::move(cell);
    }
}

} // namespace

SheetTable ReadCsv(std::string_view bytes) {
    SheetTable table;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    // Without a line break, find() returns npos and the whole input serves as the header line.
    const char separator = separatorOf(bytes.substr(0, bytes.find('\n')));
    Row row;
    std::string cell;
    bool quoted = false;
    bool any = false;
    const auto endCell = [&] {
        // An empty cell is stored as no value, not as an empty string, even when it was written as
        // a pair of quotes.
        row.push_back(cell.empty() ? Cell() : Cell(cell));
        cell.clear();
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Marks that a row has begun, so a final line break adds no extra row, while a last line
        // without one is still kept.
        any = true;
        if (quoted) {
            // Inside quotes, separators and line breaks are content, and a doubled quote stands
            // for one: "a""b" gives a"b.
            if (c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            endCell();
        } else if (c == '\n' || c == '\r') {
            // CR LF counts as one break, and a lone CR also ends the row. A blank line yields a
            // row with one empty cell.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
            endCell();
            table.rows.push_back(std::move(row));
            row.clear();
            any = false;
        } else {
            cell += c;
        }
    }
    if (any) {
        endCell();
        table.rows.push_back(std::move(row));
    }
    if (quoted) {
        table.error = "в файле не закрыты кавычки";
    }
    return table;
}

SheetTable ReadXlsx(const std::filesystem::path& file) {
    SheetTable table;
    Zip zip(file);
    bool found = false;
    const QByteArray sheet = zip.open() ? zip.entry("xl/worksheets/sheet1.xml", found) : QByteArray();
    if (!found) {
        table.error = "файл не является книгой Excel (.xlsx) или поврежден";
        return table;
    }
    // The found flag is ignored for these two parts: without them the workbook simply has no
    // shared strings or no date styles.
    const std::vector<std::string> strings = sharedStrings(zip.entry("xl/sharedStrings.xml", found));
    const std::set<int> dates = dateStyles(zip.entry("xl/styles.xml", found));
    QXmlStreamReader r(sheet);
    std::size_t expected = 1; // row numbers ("r") may skip empty rows
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("row")) {
            const auto number = r.attributes().value(QLatin1String("r")).toULongLong();
            // After row 1, expected is 2; if the next row says 4, two empty rows are added first.
            // A row without a number reads as 0 and takes the next position.
            while (number > expected) {
                table.rows.emplace_back();
                ++expected;
            }
            table.rows.emplace_back();
            ++expected;
        } else if (r.isStartElement() && r.name() == QLatin1String("c") && !table.rows.empty()) {
            readCell(r, strings, dates, table.rows.back());
        }
    }
    if (r.hasError()) {
        table.error = "лист книги не читается: " + r.errorString().toStdString();
    }
    return table;
}

SheetTable ReadSheet(const std::filesystem::path& file) {
    if (formatOf(file) == SheetFormat::Xlsx) {
        return ReadXlsx(file);
    }
    // Binary mode keeps the line breaks as they are in the file; ReadCsv handles them itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {{}, "файл " + file.string() + " не открывается"};
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return ReadCsv(bytes.str());
}

} // namespace fund::office
