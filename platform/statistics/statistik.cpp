#include "platform/statistics/statistik.h"

#include "core/util/messagedialog.h"

namespace platform {

namespace {

// Built on first call, so a factory can be installed even during static initialisation.
TStatistikFabrik &fabrik()
{
    static TStatistikFabrik f;
    return f;
}

} // namespace

std::unique_ptr<Tstatistik> StatistikProxyErzeugen()
{
    if (fabrik())
        return fabrik()();
    return std::make_unique<TStatistikStandIn>();
}

TStatistikFabrik setStatistikFabrik(TStatistikFabrik neu)
{
    // A moved-from std::function has an unspecified state; the assignment that follows makes the
    // slot definite again. Passing the returned value back in restores the previous factory.
    TStatistikFabrik alt = std::move(fabrik());
    fabrik() = std::move(neu);
    return alt;
}

bool NurStatistikPlatzhalter()
{
    return !fabrik();
}

QString TStatistikStandIn::NichtGeprueftText()
{
    return QStringLiteral(
        "Das Statistik-Modul von IT.Kelv steht auf diesem System nicht zur Verfügung: Die Daten "
        "wurden nicht auf Plausibilität geprüft, und es wurde keine Lieferdatei (SIM.TXT, "
        "UVD.TXT, LID.TXT, ABI.TXT) erzeugt.");
}

QString TStatistikStandIn::VersionsText()
{
    return QStringLiteral("Platzhalter für das Statistik-Modul von IT.Kelv (nicht verfügbar)");
}

bool TStatistikStandIn::statistikMain(int modus, QString *)
{
    // The user hears it once per connection, however many modes the run asks for.
    if (m_gemeldet)
        return true;
    // Modes not listed here pass silently and leave m_gemeldet unset: with 1, 4, 6 in turn, 1
    // shows nothing, 4 shows its notice and 6 is then silent.
    if (modus == 6) {
        m_gemeldet = true;
        util::MessageDialog(
            QStringLiteral("Das Fehlerprotokoll des Statistik-Moduls steht auf diesem System nicht zur "
                           "Verfügung: Ohne das Statistik-Modul von IT.Kelv werden die Daten nicht auf "
                           "Plausibilität geprüft."),
            util::mtInformation, util::mbOK);
    } else if (modus == 4 || modus == 7 || modus == 8 || modus == 20 || modus == 21) {
        m_gemeldet = true;
        util::MessageDialog(
            NichtGeprueftText() +
                QStringLiteral(" Die Daten für die Statistik liegen in \"%1\" bereit.").arg(m_datenbank),
            util::mtInformation, util::mbOK);
    }
    return true;
}

bool TStatistikStandIn::SchulnummerUebergeben(const QString &, QString *)
{
    return true;
}

bool TStatistikStandIn::STATISTIKDBConnectionStringUebergeben(const QString &verbindung, QString *)
{
    m_datenbank = verbindung;
    return true;
}

bool TStatistikStandIn::SCHULVERConnectionStringUebergeben(const QString &, QString *)
{
    return true;
}

bool TStatistikStandIn::ASDTABSConnectionStringUebergeben(const QString &, QString *)
{
    return true;
}

bool TStatistikStandIn::StatistikPfadUebergeben(const QString &, QString *)
{
    return true;
}

bool TStatistikStandIn::VersionStatistikModul(QString *version, QString *)
{
    // Null is allowed for a caller that only wants the result.
    if (version)
        *version = VersionsText();
    return true;
}

} // namespace platform
