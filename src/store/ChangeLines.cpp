/*
 * Writes a list of field changes as one text and reads it back. Escaping leaves raw tabs and line
 * breaks as separators only, so decoding can split first and unescape each part afterwards.
 */
#include "store/ChangeLines.h"

namespace fund::store {
namespace {

void escapeInto(std::string& out, std::string_view value) {
    for (char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
            break;
        }
    }
}

std::string unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        // Any character other than t and n stands for itself, which also turns a doubled backslash
        // into one.
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    }
    return out;
}

} // namespace

std::string encodeChanges(const std::vector<FieldChange>& changes) {
    std::string out;
    for (const FieldChange& change : changes) {
        // Even a change with three empty values writes two tabs, so `out` is empty only before the
        // first change.
        if (!out.empty()) {
            out += '\n';
        }
        escapeInto(out, change.label);
        out += '\t';
        escapeInto(out, change.before);
        out += '\t';
        escapeInto(out, change.after);
    }
    return out;
}

std::vector<FieldChange> decodeChanges(std::string_view text) {
    std::vector<FieldChange> changes;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t first = line.find('\t');
        // Without a first tab the second counts as missing too, so one test rejects both cases.
        const std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
        if (second == std::string_view::npos) {
            continue; // not a line of ours
        }
        changes.push_back({unescape(line.substr(0, first)),
                           unescape(line.substr(first + 1, second - first - 1)),
                           unescape(line.substr(second + 1))});
    }
    return changes;
}

} // namespace fund::store
