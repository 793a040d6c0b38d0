#include "groups/laufwartefenster.h"

#include "ui/waitwindow.h"

namespace groups {

TLaufWartefenster::TLaufWartefenster(const QString &text) : m_vorher(TGruppenLauf::standardFortschrittHolen())
{
    ui::ShowWaitWindow(text);
    TGruppenLauf::setStandardFortschritt([](int erledigt, int gesamt) {
        if (erledigt == 0)
            ui::WaitProgressStart(gesamt);
        ui::WaitProgressSetPosition(erledigt);
        return true;
    });
}

TLaufWartefenster::~TLaufWartefenster()
{
    TGruppenLauf::setStandardFortschritt(std::move(m_vorher));
    ui::CloseWaitWindow();
}

} // namespace groups
