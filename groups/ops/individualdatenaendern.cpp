// The bulk change without a window (tessil-groups): the page in option "seite", the inputs as
// "wert:<Feld>"; the questions and the preview go into the findings, then the page is written in
// one transaction.

#include "core/school/eigeneschule.h"
#include "groups/dialoge/gruppenaendernplan.h"
#include "groups/gruppenoperationen.h"
#include "signin/mtnuser.h"
#include "students/markierteschueler.h"

namespace groups {

namespace {

TLaufErgebnis individualdatenAendern(TGruppenAufruf &aufruf)
{
    TLaufErgebnis ergebnis;
    // The page decides which fields are valid, so it is resolved before any input is read; an
    // unknown name ends the run with nothing written.
    const auto seite = GaSeiteAusName(aufruf.optionen.value(QStringLiteral("seite")).toString());
    if (!seite) {
        ergebnis.fehler.append({0, QStringLiteral("Eingaben"),
                                QStringLiteral("Unbekannte Seite „%1“.")
                                    .arg(aufruf.optionen.value(QStringLiteral("seite")).toString())});
        return ergebnis;
    }
    TGaKontext k;
    if (EigeneSchuleObj) {
        k.sf = EigeneSchuleObj->SF();
        k.aktAbschnittID = EigeneSchuleObj->AktAbschnittID();
        k.aktSchuljahr = EigeneSchuleObj->AktSchuljahr();
    }
    k.benutzer = MtnUser ? MtnUser->Loginname() : QString();
    const TBenutzerRechte rechte = BenutzerRechteVon(MtnUser, {13, 14});
    k.darfLoeschen = rechte.Darf(13);
    k.darfVermerke = rechte.Darf(14);
    TGruppenAendernPlan plan(aufruf.lauf.connection(), k);
    plan.seite = *seite;
    QStringList bekannt;
    // These keys serve twice: as the test for each input and as the list shown in the error
    // message.
    for (const TGaFeld &f : GaFelder(*seite))
        bekannt << QString::fromLatin1(f.schluessel);
    for (auto it = aufruf.optionen.cbegin(); it != aufruf.optionen.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("wert:")))
            continue;
        // Cuts the five characters of the prefix: "wert:Zustimmung.3" becomes field
        // "Zustimmung.3". Options without the prefix, such as "seite", are passed over above.
        const QString feld = it.key().mid(5);
        const bool einwilligung =
            feld.startsWith(QLatin1String("Zustimmung.")) || feld.startsWith(QLatin1String("Abgefragt."));
        // Consent fields carry a variable part after the dot, so they are recognised by prefix
        // instead of the field list, and only on the Datenschutz page. One unknown field stops the
        // whole run, so a mistyped name cannot lead to a partly filled change.
        if (!bekannt.contains(feld) && !(einwilligung && *seite == TGaSeite::Datenschutz)) {
            ergebnis.fehler.append(
                {0, QStringLiteral("Eingaben"),
                 QStringLiteral("Die Seite „%1“ hat kein Feld „%2“ (Felder: %3).")
                     .arg(GaSeitenName(*seite), feld, bekannt.join(QStringLiteral(", ")))});
            return ergebnis;
        }
        plan.werte.insert(feld, it.value().toString());
    }
    // Needs the complete set of values, hence after the loop. A non-empty text names what is wrong
    // and ends the run before the preview.
    const QString fehlt = plan.Pruefen();
    if (!fehlt.isEmpty()) {
        ergebnis.fehler.append({0, QStringLiteral("Eingaben"), fehlt});
        return ergebnis;
    }
    const QSet<qint64> erlaubt(aufruf.erlaubteStamm.cbegin(), aufruf.erlaubteStamm.cend());
    // Preview and execution get the same test, so both judge the same students as permitted.
    const auto test = [&erlaubt](qint64 sid) { return erlaubt.contains(sid); };
    // Nobody can answer here: the questions are only recorded and the run goes on.
    for (const QString &frage : plan.Fragen(int(aufruf.schueler.size()), false))
        aufruf.lauf.befunde() << QStringLiteral("Rückfrage: ") + frage;
    // Must come before Ausfuehren, since it describes the change against the data as still stored.
    // If it fails, nothing is written.
    const TGaErgebnis vorschau = plan.Vorschau(aufruf.schueler, test);
    if (!vorschau.ok) {
        ergebnis.fehler.append({0, QStringLiteral("Vorschau"), vorschau.fehler});
        return ergebnis;
    }
    aufruf.lauf.befunde() << QStringLiteral("Vorschau (%1):").arg(GaSeitenName(*seite));
    for (const QString &z : vorschau.vorschauText())
        aufruf.lauf.befunde() << QStringLiteral("  ") + z;
    const TGaErgebnis e = plan.Ausfuehren(aufruf.schueler, test);
    if (!e.ok) {
        // Student 0 marks an error that belongs to the whole run and not to one student.
        ergebnis.fehler.append({0, QStringLiteral("Alle Schüler"), e.fehler});
        return ergebnis;
    }
    aufruf.lauf.befunde() << e.meldungen;
    ergebnis.bearbeitet = e.geaendert;
    return ergebnis;
}

} // namespace

TESSIL_GRUPPEN_OPERATION(gaIndivIDualDatenAEndern, &individualdatenAendern);

} // namespace groups
