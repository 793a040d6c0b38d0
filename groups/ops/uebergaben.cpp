/*
 * Hands the permitted students of a group run to the engines for promotion and Fachhochschulreife
 * and to the student object for the tick-box competences, and copies the project-course topic into
 * SchuelerAbitur. The engines take the whole list of IDs in one call, so their progress and the
 * user's cancel are bridged to the run. The other operations go student by student through
 * ueberSchueler. AuswahlNachAenderung stands apart: it works on lists of IDs alone and touches no
 * database.
 */
#include "groups/ops/uebergaben.h"

#include <QProgressBar>

#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "groups/ops/gruppenhilfen.h"
#include "rules/pruefungsalgorithmus.h"
#include "students/schueler.h"
#include "students/schuelerfhr.h"
#include "upperschool/abitur.h"
#include "upperschool/fhralgorithmus.h"

namespace groups {

using hilfe::TSql;

namespace {

// The rules count their students on the run's progress bar.
class LaufFortschritt : public rules::TFortschritt
{
public:
    // Only a reference is kept, so the run has to outlive this object.
    explicit LaufFortschritt(TGruppenLauf &lauf) : m_lauf(lauf) {}
    void setMaximum(int maximum) override { m_gesamt = maximum; }
    // With a maximum of 20, the positions 19, 20, 0 reach the run as 19, 20, 20. A 0 before the
    // first step is passed on as 0.
    void setPosition(int position) override
    {
        // the rules set their bar back to 0 after the last student: the run's bar is done
        if (position == 0 && m_erledigt > 0)
            position = m_gesamt;
        m_erledigt = position;
        m_lauf.fortschritt(m_erledigt, m_gesamt);
    }
    // Reports the count before raising it, so the first call shows 0 students done.
    void weiter() override { m_lauf.fortschritt(m_erledigt++, m_gesamt); }
    // The calls above drop the answer of fortschritt, so this query is how the rules can learn of
    // a cancel.
    bool abgebrochen() const override { return m_lauf.abgebrochen(); }

private:
    TGruppenLauf &m_lauf;
    int m_gesamt = 0;
    int m_erledigt = 0;
};

// Gives "4,7" for 4 and 7. An empty list would give an empty text; both callers return before that
// can happen.
QString ueIdListe(const QList<qint64> &ids)
{
    QStringList t;
    for (const qint64 id : ids)
        t << QString::number(id);
    return t.join(QLatin1Char(','));
}

} // namespace

// The engine reports on the list as a whole, so a failure becomes one finding with its text and
// not an error per student. A school form without an engine also ends in a finding.
TLaufErgebnis VersetzungBerechnen(TGruppenAufruf &aufruf)
{
    const QList<qint64> ids = hilfe::Erlaubte(aufruf, aufruf.erlaubteLD);
    TLaufErgebnis e;
    if (ids.isEmpty())
        return e;
    db::Connection &c = aufruf.lauf.connection();
    // The fallbacks, among them 2 sections and 45 minutes, apply only while there is no
    // EigeneSchuleObj.
    rules::TPruefungsAlgorithmus *algo = rules::PruefungsAlgorithmusErzeugen(
        EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : QString(),
        EigeneSchuleObj ? EigeneSchuleObj->SchulformNr() : QString(), aufruf.schuljahresabschnittsId, &c,
        EigeneSchuleObj ? EigeneSchuleObj->AnzahlAbschnitte() : 2,
        EigeneSchuleObj ? EigeneSchuleObj->DauerUnterrichtseinheit() : 45);
    if (!algo) {
        aufruf.lauf.befunde() << QStringLiteral(
            "Für diese Schulform ist kein Prüfungsalgorithmus vorhanden.");
        return e;
    }
    algo->setBK_Modus(QStringLiteral("?"));
    // the one algorithm of the program keeps no progress bar of this run
    LaufFortschritt fortschritt(aufruf.lauf);
    // The algorithm lives on after this function and would keep a pointer to the local progress
    // object. Declared after that object, this guard is destroyed before it, so the pointer is
    // cleared while its target still exists, whichever way the function is left.
    struct Abhaengen
    {
        rules::TPruefungsAlgorithmus *a;
        ~Abhaengen() { a->setProgressBar(nullptr); }
    } abhaengen{algo};
    algo->setProgressBar(&fortschritt);
    QString ergebnis;
    // the rules bracket each student's statements themselves
    const bool ok = algo->Ausfuehren(true, ueIdListe(ids), ergebnis, false);
    // Taken before the bar is moved to its end, so that the closing call has no part in the
    // answer.
    e.abgebrochen = aufruf.lauf.abgebrochen();
    aufruf.lauf.fortschritt(int(ids.size()), int(ids.size()));
    if (!ok && !ergebnis.isEmpty())
        aufruf.lauf.befunde() << ergebnis;
    e.bearbeitet = int(ids.size());
    return e;
}

// A null fhr gives a finding and an empty result before the students are even filtered. The engine
// object exists for this call only, while fhr stays with the caller.
TLaufErgebnis FachhochschulreifePruefen(TGruppenAufruf &aufruf, TSchuelerFHR *fhr,
                                        const QMap<QString, QString> &fachgruppen)
{
    TLaufErgebnis e;
    if (!fhr) {
        aufruf.lauf.befunde() << QStringLiteral("Die Prüfung der Fachhochschulreife ist nicht verfügbar.");
        return e;
    }
    const QList<qint64> ids = hilfe::Erlaubte(aufruf, aufruf.erlaubteLD);
    if (ids.isEmpty())
        return e;
    upperschool::TFHRAlgorithmus lauf(fhr, false, &aufruf.lauf.connection(), fachgruppen);
    lauf.setLeistungsDatenHolen(true);
    // The engine counts on a progress bar of its own: each student it starts goes to the run's.
    QProgressBar balken;
    // The engine's value counts the student being started, the run counts those done: starting the
    // third of 20 arrives as 3 and is passed on as 2. The 0 of a reset is left out, as it would
    // become -1.
    QObject::connect(&balken, &QProgressBar::valueChanged, &balken, [&aufruf, &balken](int wert) {
        if (wert > 0)
            aufruf.lauf.fortschritt(wert - 1, balken.maximum());
    });
    lauf.setProgressBar(&balken);
    lauf.Abgebrochen = [&aufruf] { return aufruf.lauf.abgebrochen(); };
    lauf.AuSFuehren(ueIdListe(ids));
    // The bar is declared after the engine and therefore destroyed before it. Without this line
    // the engine would be left with a pointer to a dead widget.
    lauf.setProgressBar(nullptr);
    e.abgebrochen = aufruf.lauf.abgebrochen();
    aufruf.lauf.fortschritt(int(ids.size()), int(ids.size()));
    lauf.MeldungenZeigen();
    lauf.setZeigeMeldungen(true);
    lauf.setLeistungsDatenHolen(false);
    e.bearbeitet = int(ids.size());
    return e;
}

// The numbers of the single students are added up for one closing finding: 4, 0 and 6 give 10. It
// is written even when nothing was inserted or the run stopped early.
TLaufErgebnis AnkreuzKompetenzenEintragen(TGruppenAufruf &aufruf)
{
    db::Connection &c = aufruf.lauf.connection();
    hilfe::TSchuelerObjekt objekt(c);
    int anzahl = 0;
    const qint64 sja = aufruf.schuljahresabschnittsId;
    TLaufErgebnis e =
        aufruf.lauf.ueberSchueler(hilfe::Erlaubte(aufruf, aufruf.erlaubteLD), [&](qint64 sid) -> QString {
            const int n = objekt.schueler->AnkreuzfloskelnHolen(sid, sja);
            // Only a negative number is a failure; 0 means there was nothing to insert. The
            // student object's own message goes first, and the connection's last error stands in
            // when that is empty.
            if (n < 0)
                return objekt.schueler->LastMessage().isEmpty() ? c.lastErrorText()
                                                                : objekt.schueler->LastMessage();
            anzahl += n;
            return {};
        });
    aufruf.lauf.befunde() << QStringLiteral("Es wurden %1 Ankreuzkompetenzen eingefügt").arg(anzahl);
    return e;
}

// One student object serves the whole run. The flag alle is handed through as it is: the two
// operations registered for this function differ in nothing else.
TLaufErgebnis AnkreuzKompetenzenLoeschen(TGruppenAufruf &aufruf, bool alle)
{
    db::Connection &c = aufruf.lauf.connection();
    hilfe::TSchuelerObjekt objekt(c);
    const qint64 sja = aufruf.schuljahresabschnittsId;
    return aufruf.lauf.ueberSchueler(hilfe::Erlaubte(aufruf, aufruf.erlaubteLD), [&](qint64 sid) -> QString {
        if (objekt.schueler->AnkreuzfloskelnLoeschen(sid, sja, alle))
            return {};
        return objekt.schueler->LastMessage().isEmpty() ? c.lastErrorText() : objekt.schueler->LastMessage();
    });
}

QString ProjektkursThemaBereinigen(const QString &bemerkung)
{
    QString t = bemerkung.trimmed();
    // The pair has to go before its single characters, or a Windows line break would leave two
    // spaces: "A\r\nB" becomes "A B".
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.trimmed();
}

// Searches all terms of the student, not just that of the run, from the newest back, and takes the
// first topic that is not empty. If the second section of a year has none and the first has one,
// the first is used. Without any topic nothing is written, so one already in SchuelerAbitur stays.
TLaufErgebnis ThemaProjektkurs(TGruppenAufruf &aufruf)
{
    db::Connection &c = aufruf.lauf.connection();
    return aufruf.lauf.ueberSchueler(hilfe::Erlaubte(aufruf, aufruf.erlaubteLD), [&](qint64 sid) -> QString {
        TSql sql(c);
        db::ResultSet rs;
        if (!sql.rows(QStringLiteral(
                          "select SJA.Jahr, SJA.Abschnitt, LD.Lernentw from SchuelerLeistungsdaten LD, "
                          "SchuelerLernabschnittsdaten LA, Schuljahresabschnitte SJA, EigeneSchule_Faecher F "
                          "where LA.Schueler_ID=? and LA.WechselNr=0 and LD.Abschnitt_ID=LA.ID and "
                          "F.ID=LD.Fach_ID and F.StatistikKrz=? and SJA.ID=LA.Schuljahresabschnitts_ID order "
                          "by SJA.Jahr desc, SJA.Abschnitt desc"),
                      rs, {sid, QStringLiteral("PX")}))
            return sql.fehler();
        for (const QVariantList &r : std::as_const(rs.rows)) {
            const QString thema = ProjektkursThemaBereinigen(r.at(2).toString());
            if (thema.isEmpty())
                continue;
            // Only an update, so a student without a row in SchuelerAbitur does not get one.
            return sql.exec(QStringLiteral("update SchuelerAbitur set Thema_PJK=? where Schueler_ID=?"),
                            {thema, sid})
                       ? QString()
                       : sql.fehler();
        }
        return {};
    });
}

QList<qint64> AuswahlNachAenderung(TAuswahlArt art, const QList<qint64> &abfrage, const QList<qint64> &liste,
                                   const QList<qint64> &markiert)
{
    if (art == TAuswahlArt::aaAlle)
        return abfrage.size() != liste.size() ? abfrage : liste;
    if (art == TAuswahlArt::aaMarkiert) {
        // One student of liste missing from abfrage is enough to rebuild the list from markiert.
        // With liste 1, 2, 3, abfrage 1, 3, 5 and markiert 3, 2, 3 the result is 3: student 2 is
        // gone and the second 3 is a duplicate.
        const bool weg =
            std::any_of(liste.begin(), liste.end(), [&](qint64 id) { return !abfrage.contains(id); });
        if (!weg)
            return liste;
        QList<qint64> neu;
        for (const qint64 id : markiert)
            if (abfrage.contains(id) && !neu.contains(id))
                neu << id;
        return neu;
    }
    // Any other kind of selection keeps its list, even if abfrage no longer holds some of its
    // students.
    return liste;
}

namespace {

TLaufErgebnis fhrArt(TGruppenAufruf &a)
{
    // Without a current student, or when its FHR is of another type, this is null, which
    // FachhochschulreifePruefen answers with a finding.
    TSchuelerFHR *fhr = AktSchueler ? dynamic_cast<TSchuelerFHR *>(AktSchueler->FHR) : nullptr;
    // Without DM_REST the check still runs, with an empty map of subject groups.
    const QMap<QString, QString> fachgruppen =
        rest::DM_REST ? upperschool::TAbitur::FachgruppenAusKatalog(*rest::DM_REST)
                      : QMap<QString, QString>();
    return FachhochschulreifePruefen(a, fhr, fachgruppen);
}
TLaufErgebnis ankreuzAlleLoeschenArt(TGruppenAufruf &a)
{
    return AnkreuzKompetenzenLoeschen(a, true);
}
TLaufErgebnis ankreuzAktualisierenArt(TGruppenAufruf &a)
{
    return AnkreuzKompetenzenLoeschen(a, false);
}

} // namespace

TESSIL_GRUPPEN_OPERATION(gaVersetzungsBerechnung, VersetzungBerechnen);
TESSIL_GRUPPEN_OPERATION(gaFachhochschulreifePruefen, fhrArt);
TESSIL_GRUPPEN_OPERATION(gaAnkreuzKompetenzenEintragen, AnkreuzKompetenzenEintragen);
TESSIL_GRUPPEN_OPERATION(gaAnkreuzKompetenzenLoeschen, ankreuzAlleLoeschenArt);
TESSIL_GRUPPEN_OPERATION(gaAnkreuzKompetenzenAktualisieren, ankreuzAktualisierenArt);
TESSIL_GRUPPEN_OPERATION(gaThemaProjektkurs, ThemaProjektkurs);

} // namespace groups
