// The operations that the group window's sequences call with more than a kind gives, by name:
// their arguments come from the call's options.

#include "groups/gruppenoperationen.h"
#include "groups/ops/abgeschlossenefaecher.h"
#include "groups/ops/dokumentenverwaltung.h"
#include "groups/ops/mahnungfehlstunden.h"
#include "groups/ops/zeugnisbemerkungen.h"
#include "signin/settings.h"
#include "ui/msgdialog.h"

namespace groups {

namespace {

qint64 abschnitt(const TGruppenAufruf &a)
{
    return a.optionen.value(QStringLiteral("abschnitt"), a.schuljahresabschnittsId).toLongLong();
}

[[maybe_unused]] const bool g_funktionen = [] {
    GruppenFunktionRegistrieren(QStringLiteral("FehlStundenAktualisieren"), [](TGruppenAufruf &a) {
        return FehlStundenAktualisieren(a, abschnitt(a),
                                        a.optionen.value(QStringLiteral("ausEinzelFehlzeiten")).toBool());
    });
    GruppenFunktionRegistrieren(QStringLiteral("MahnungAutomatischSetzen"),
                                [](TGruppenAufruf &a) { return MahnungenAutomatischSetzen(a); });
    GruppenFunktionRegistrieren(QStringLiteral("AbgeschlosseneFaecherHolen"), [](TGruppenAufruf &a) {
        return AbgeschlosseneFaecherHolen(a, AbgeschlFaecherOptionenAusAufruf(a));
    });
    GruppenFunktionRegistrieren(QStringLiteral("AbgeschlosseneFaecherLoeschen"),
                                [](TGruppenAufruf &a) { return AbgeschlosseneFaecherLoeschen(a); });
    GruppenFunktionRegistrieren(QStringLiteral("MemoInhaltErsetzen"),
                                [](TGruppenAufruf &a) { return MemoInhaltErsetzen(a, abschnitt(a), false); });
    // The folders of the document management as the settings name them; with one student the
    // renaming is asked first (the option "ja" answers it without a window).
    GruppenFunktionRegistrieren(QStringLiteral("DokumentenverwaltungAktualisieren"), [](TGruppenAufruf &a) {
        const TReportOptionen o = TessilSettings ? TessilSettings->FReportOptionen : TReportOptionen{};
        const bool ja = a.optionen.value(QStringLiteral("ja")).toBool();
        return DokumentenverwaltungAktualisieren(
            a, o.DokumentenVerwaltung_Hauptverzeichnis, o.DokumentenVerwaltung_Dateimaske,
            [ja](const QString &alt, const QString &neu) {
                return ja || ui::MessageDialog(DokumentenOrdnerFrage(alt, neu), ui::mtConfirmation,
                                               ui::mbYesNo) == ui::mrYes;
            });
    });
    return true;
}();

} // namespace

} // namespace groups
