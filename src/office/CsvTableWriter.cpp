/*
 * Writes a table as semicolon-separated UTF-8 text. The header, rows and gaps are appended to one
 * memory buffer, which endLine passes to the file once it is large enough. Write errors are not
 * reported along the way: finish sends the remainder, closes the file and returns the outcome, so
 * it must be the last call.
 */
#include "office/CsvTableWriter.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace fund::office {
namespace {

constexpr char separator = ';';
// Lines gather in memory and go out in writes of about this size.
constexpr std::size_t writeSize = 1 << 16;

// "45.50" as the Russian setting writes it: "45,50". Whole numbers, the most of a list,
// go straight in.
void appendNumber(std::string& line, const numbers::Decimal& value) {
    // With scale 0 the units are the value itself. The array has room for a 64-bit integer, which
    // takes at most 20 characters with its sign.
    if (value.scale() == 0) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value.units()).ptr;
        line.append(digits, end);
        return;
    }
    std::string out = value.toString();
    if (const auto point = out.find('.'); point != std::string::npos) {
        out[point] = ',';
    }
    line += out;
}

// A null date leaves the cell empty. Day and month are padded to two digits by hand, the year is
// not: 5 March 2026 gives "05.03." and then "2026".
void appendDate(std::string& line, const dates::Date& date) {
    if (date.isNull()) {
        return;
    }
    const dates::YearMonthDay d = date.ymd();
    const char text[] = {static_cast<char>('0' + d.day / 10),   static_cast<char>('0' + d.day % 10),   '.',
                         static_cast<char>('0' + d.month / 10), static_cast<char>('0' + d.month % 10), '.'};
    line.append(text, sizeof text);
    char year[8];
    line.append(year, std::to_chars(year, year + sizeof year, d.year).ptr);
}

} // namespace

std::unique_ptr<TableWriter> CsvTableWriter::open(const std::filesystem::path& file, std::string& error) {
    // Binary mode keeps the "\r\n" of endLine from being translated on Windows. An existing file
    // is emptied.
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    if (f == nullptr) {
        error = file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
    std::fputs("\xEF\xBB\xBF", f);
    return std::unique_ptr<TableWriter>(new CsvTableWriter(f));
}

CsvTableWriter::CsvTableWriter(std::FILE* file) : m_file(file) {
    // The buffer is flushed only after a line takes it past writeSize, so the spare half absorbs
    // that overshoot without reallocating.
    m_line.reserve(writeSize * 2);
}

// The file is still open here only if finish was not called; lines still in m_line are then
// dropped.
CsvTableWriter::~CsvTableWriter() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

// Quoted only when it must be, doubling its quotes.
void CsvTableWriter::text(std::string_view value) {
    // For example, a"b;c is written as "a""b;c".
    const bool plain = std::none_of(value.begin(), value.end(),
                                    [](char c) { return c == '"' || c == separator || c == '\r' || c == '\n'; });
    if (plain) {
        m_line += value;
        return;
    }
    m_line += '"';
    for (char c : value) {
        m_line += c;
        if (c == '"') {
            m_line += '"';
        }
    }
    m_line += '"';
}

void CsvTableWriter::endLine() {
    m_line += "\r\n";
    if (m_line.size() >= writeSize) {
        flush();
    }
}

void CsvTableWriter::flush() {
    // The stream remembers a failed write, and finish reads that flag.
    std::fwrite(m_line.data(), 1, m_line.size(), m_file);
    m_line.clear();
}

void CsvTableWriter::header(const std::vector<std::string>& headers) {
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (i > 0) {
            m_line += separator;
        }
        text(headers[i]);
    }
    endLine();
}

void CsvTableWriter::row(const Row& row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) {
            m_line += separator;
        }
        // An alternative other than these three writes nothing, but its separator is already out,
        // so later cells keep their columns.
        const Cell& cell = row[i];
        if (const auto* s = std::get_if<std::string>(&cell)) {
            text(*s);
        } else if (const auto* n = std::get_if<numbers::Decimal>(&cell)) {
            appendNumber(m_line, *n);
        } else if (const auto* d = std::get_if<dates::Date>(&cell)) {
            appendDate(m_line, *d);
        }
    }
    endLine();
}

void CsvTableWriter::gap() {
    endLine();
}

std::string CsvTableWriter::finish() {
    flush();
    // The error flag must be read before fclose ends the stream. Closing can fail too, as it
    // writes out what the C library still buffers. Nulling m_file keeps the destructor from
    // closing it twice.
    const bool failed = std::ferror(m_file) != 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return failed || !closed ? std::string("ошибка записи файла") : std::string();
}

} // namespace fund::office
