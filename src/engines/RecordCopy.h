#pragma once

// A copy of a record buffer of any file, field by field: what a form took when it opened
// and what its ditto key recalls.

#include <cstdint>
#include <string>
#include <vector>

namespace fund::driver {
struct FileDeclaration;
class RecordBuffer;
} // namespace fund::driver

namespace fund::engines {

class RecordCopy {
public:
    RecordCopy() = default;
    static RecordCopy of(const driver::FileDeclaration& declaration, const driver::RecordBuffer& record);
    // A cleared record of the layout: blanks and zeros.
    static RecordCopy cleared(const driver::FileDeclaration& declaration);

    bool empty() const { return m_text.empty(); }
    void copyTo(driver::RecordBuffer& record) const;
    void copyFieldTo(int field, driver::RecordBuffer& record) const;
    // Every field equal, as a byte comparison of the whole record would find.
    bool sameAs(const driver::RecordBuffer& record) const;

    friend bool operator==(const RecordCopy&, const RecordCopy&) = default;

private:
    std::vector<bool> m_isText;
    std::vector<std::string> m_text;
    std::vector<std::int64_t> m_number;
};

} // namespace fund::engines
