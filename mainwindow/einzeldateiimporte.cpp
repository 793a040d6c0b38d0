// The two single-file imports of the main window: admission confirmations and the central
// class-10 results. Each run gets a fresh importer on the school connection; its progress shows
// in the wait window. Registering them makes the two actions appear.

#include "mainwindow/einzeldateiimporte.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "exchange/tessilexport.h"
#include "exchange/tessilimport.h"
#include "mainwindow/datenaustausch.h"
#include "ui/waitwindow.h"

namespace einzeldateiimporte_detail {

using mainwindow::TImportAuftrag;

const QString kOhneVerbindung = QStringLiteral("Keine Verbindung zur Schuldatenbank.");

// The wait window with the file's lines as steps, closed when the run ends.
class Warten : public TExportRueckmeldung
{
public:
    explicit Warten(const QString &text) { ui::ShowWaitWindow(text); }
    ~Warten() override { schliessen(); }
    void Fortschritt(int position, int maximum) override
    {
        // The end of the file: the window goes before the importer shows its messages.
        if (maximum == 0 && m_maximum > 0) {
            schliessen();
            return;
        }
        if (!m_offen)
            return;
        if (maximum != m_maximum) {
            m_maximum = maximum;
            ui::WaitProgressStart(maximum);
        }
        ui::WaitProgressSetPosition(position);
    }
    void Verarbeiten() override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

private:
    void schliessen()
    {
        if (m_offen)
            ui::CloseWaitWindow();
        m_offen = false;
    }
    int m_maximum = -1;
    bool m_offen = true;
};

QStringList aufnahmenImportieren(const TImportAuftrag &a)
{
    if (!a.con)
        return {kOhneVerbindung};
    QStringList meldungen;
    {
        Warten warten(QStringLiteral("Aufnahmebestätigungen werden importiert ..."));
        TTessilImport imp(a.con, a.DBFormat);
        imp.Rueckmeldung = &warten;
        imp.Schulnr = a.Schulnr;
        imp.ImportiereAufnahmebestaetigung(a.Datei);
        meldungen = imp.Meldungen();
    }
    return meldungen;
}

void zp10Importieren(const TImportAuftrag &a)
{
    if (!a.con)
        return;
    Warten warten(QStringLiteral("ZP10-Daten werden importiert ..."));
    TTessilImport imp(a.con, a.DBFormat);
    imp.Rueckmeldung = &warten;
    imp.Schulnr = a.Schulnr;
    imp.SJAbschnitt_ID = a.AbschnittID;
    imp.Schulform = a.Schulform;
    imp.ImportiereZP10(a.Datei);
}

} // namespace einzeldateiimporte_detail

void mainwindow::EinzeldateiImporteRegistrieren()
{
    AufnahmebestaetigungImportRegistrieren(einzeldateiimporte_detail::aufnahmenImportieren);
    ZP10ImportRegistrieren(einzeldateiimporte_detail::zp10Importieren);
}

namespace einzeldateiimporte_detail {
[[maybe_unused]] const bool g_registriert = [] {
    mainwindow::EinzeldateiImporteRegistrieren();
    return true;
}();
} // namespace einzeldateiimporte_detail
