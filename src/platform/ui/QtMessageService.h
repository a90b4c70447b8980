#pragma once

// Message boxes and the program stop on screen.

#include "platform/ui/MessageService.h"

class QWidget;

namespace fund::ui {

class QtMessageService final : public MessageService {
public:
    explicit QtMessageService(QWidget* parent = nullptr);

    int show(const MessageBoxDeclaration& box) override;
    [[noreturn]] void halt(const std::string& text) override;

private:
    QWidget* m_parent = nullptr;
};

} // namespace fund::ui
