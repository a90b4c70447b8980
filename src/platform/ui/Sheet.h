#pragma once

// A sheet of tabs. Its events: TabChanging (a tab is left), NewSelection (another tab is
// shown), Accepted (the user clicked a tab) and Selected (the sheet received the focus).

#include <QTabWidget>

namespace fund::ui {

class Sheet final : public QTabWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Sheet)

public:
    explicit Sheet(const QString& label, QWidget* parent = nullptr);
    ~Sheet() override;

    // A new tab whose page is named `label`; returns the page to put controls on.
    QWidget* addSheetTab(const QString& label, const QString& caption);
    // 1-based number of the tab shown; 0 when the sheet has none.
    int selectedTab() const { return currentIndex() + 1; }
    void selectTab(int number) { setCurrentIndex(number - 1); }
    // false for a single tab without a caption, whose bar is not shown
    bool showsTabs() const;

Q_SIGNALS:
    void tabChanging(int fromTab, int toTab); // 1-based; fromTab 0 for the first tab added
    void newSelection(int tab);
    void accepted(int tab);
    void selected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onCurrentChanged(int index);

    int m_shown = 0;
};

} // namespace fund::ui
