#pragma once

// The page of a list engine as its list box shows it: row N is page entry N.

#include "platform/ui/ListBoxModel.h"

namespace fund::driver {
struct FileDeclaration;
}

namespace fund::engines {

class BrowseEngine;

class PageModel final : public ui::ListBoxModel {
public:
    PageModel(const BrowseEngine& engine, const driver::FileDeclaration& declaration);

    int rowCount() const override;
    picture::Value value(int row, int column) const override;

private:
    const BrowseEngine& m_engine;
    const driver::FileDeclaration& m_declaration;
};

} // namespace fund::engines
