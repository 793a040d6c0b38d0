#pragma once

#include "ui/modalhook.h"

namespace reportstest {

// Installs a modal answerer for one test and removes it again.
struct ScopedAnswerer
{
    explicit ScopedAnswerer(ui::ModalAnswerer a) { ui::setModalAnswerer(std::move(a)); }
    ~ScopedAnswerer() { ui::setModalAnswerer({}); }
    ScopedAnswerer(const ScopedAnswerer &) = delete;
    ScopedAnswerer &operator=(const ScopedAnswerer &) = delete;
};

} // namespace reportstest
