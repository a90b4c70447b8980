#include "office/CsvTableWriter.h"

#include <cerrno>
#include <cstring>

namespace fund::office {
namespace {

constexpr char separator = ';';

std::string dateText(const dates::Date& date) {
    if (date.isNull()) {
        return {};
    }
    const dates::YearMonthDay d = date.ymd();
    char out[16];
    std::snprintf(out, sizeof out, "%02d.%02d.%04d", d.day, d.month, d.year);
    return out;
}

// "45.50" as the Russian setting writes it: "45,50".
std::string numberText(const numbers::Decimal& value) {
    std::string out = value.toString();
    if (const auto point = out.find('.'); point != std::string::npos) {
        out[point] = ',';
    }
    return out;
}

} // namespace

std::unique_ptr<TableWriter> CsvTableWriter::open(const std::filesystem::path& file, std::string& error) {
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    if (f == nullptr) {
        error = file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    std::fputs("\xEF\xBB\xBF", f);
    return std::unique_ptr<TableWriter>(new CsvTableWriter(f));
}

CsvTableWriter::CsvTableWriter(std::FILE* file) : m_file(file) {}

CsvTableWriter::~CsvTableWriter() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

// Quoted only when it must be, doubling its quotes.
void CsvTableWriter::text(std::string_view value) {
    if (value.find_first_of("\";\r\n") == std::string_view::npos) {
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
        const Cell& cell = row[i];
        if (const auto* s = std::get_if<std::string>(&cell)) {
            text(*s);
        } else if (const auto* n = std::get_if<numbers::Decimal>(&cell)) {
            m_line += numberText(*n);
        } else if (const auto* d = std::get_if<dates::Date>(&cell)) {
            m_line += dateText(*d);
        }
    }
    endLine();
}

void CsvTableWriter::gap() {
    endLine();
}

std::string CsvTableWriter::finish() {
    const bool failed = std::ferror(m_file) != 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return failed || !closed ? std::string("ошибка записи файла") : std::string();
}

} // namespace fund::office
