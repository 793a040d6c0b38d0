#pragma once

// The shared wait window with a run's own text for as long as this object lives: runs without a
// progress of their own move its bar instead of the main window's.

#include <QString>

#include "groups/gruppenlauf.h"

namespace groups {

// The option of a group operation that names its wait window's text.
inline constexpr char WartefensterOption[] = "Wartefenster";

class TLaufWartefenster
{
public:
    explicit TLaufWartefenster(const QString &text);
    ~TLaufWartefenster();
    TLaufWartefenster(const TLaufWartefenster &) = delete;
    TLaufWartefenster &operator=(const TLaufWartefenster &) = delete;

private:
    TGruppenLauf::Fortschritt m_vorher;
};

} // namespace groups
