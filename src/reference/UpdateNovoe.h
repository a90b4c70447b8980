#pragma once

// The new-building form: a building's name, district, address, price, floor and its
// apartments built and still free per room count. The four text fields are the process-wide
// ones a new building starts with; each open form edits a copy of its own, taken when it
// opens and stored back when it closes, so forms open on different windows keep apart.

#include "engines/FormDialog.h"

#include <functional>

class QWidget;

namespace fund::store {
class ThreadState;
struct Novoe;
} // namespace fund::store

namespace fund::reference {

// `texts` holds the form's own copy of the texts (name, address, district and price of a
// Novoe record); it must outlive the form.
engines::FormWindowDeclaration UpdateNovoeDeclaration(store::Novoe& texts);
// Runs the form for CallRequest on the caller's state; returns the response it leaves.
// A change needs the building's texts shown first (ShowBuildingTexts).
int UpdateNovoe(store::ThreadState& state, QWidget* parent = nullptr);
// The same without waiting: the form opens on `owner`'s window, `done` takes the response.
void StartUpdateNovoe(store::ThreadState& state, QWidget* owner, std::function<void(int)> done);
// The building's name, district, address and price become the texts the next form shows.
void ShowBuildingTexts(const store::Novoe& building);

} // namespace fund::reference
