/*
 * Drives the wizard that moves pupils and the school into the next term or school year. Five step
 * states, indexed 0 to 4, decide what runs; they are preset from what the database already holds
 * and then adjusted by clicks. The work itself is done by the engine and, on page two, by the grid
 * that shares it. Anzeigen must run first, because it sets the pupil selection and the steps.
 * After that either AbschnittswechselFertigstellen runs the chosen steps at once, or
 * SchuljahrWeiter and then SchuljahrFertigstellen do so over two pages. Questions, messages and
 * change notices go through optional callbacks.
 */
#include "groups/abschnittswechselassistent.h"

#include <QVariant>

#include "core/db/connection.h"
#include "core/school/sjaverwalter.h"
#include "masterdata/versetzer.h"

namespace groups {

// Points to the engine of the most recently built wizard without owning it; null when that wizard
// is gone.
TTessilVersetzer *AktiverVersetzer = nullptr;

namespace {

// Trimming turns a name of blanks into an empty text, so the constructor's default names apply to
// it as well.
QString asText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

const QString asFertigNeustart = QStringLiteral(
    "Fertig...Zur Aktualisierung der Ansicht muss das Programm nun beendet und neu gestartet werden.");

} // namespace

TAbschnittswechselAssistent::TAbschnittswechselAssistent(db::Connection *connection, bool gruppenprozess)
    : FIstGruppenprozess(gruppenprozess)
{
    // A connection that the shared manager already holds is kept; only a missing one is filled in.
    if (SJA_Verwalter && connection) {
        if (!SJA_Verwalter->Connection())
            SJA_Verwalter->setConnection(connection);
    }
    m_engine = std::make_unique<TTessilVersetzer>(connection);
    AktiverVersetzer = m_engine.get();
    if (SJA_Verwalter)
        SJA_Verwalter->Aktuelle_ID = m_engine->SJA_ID();
    m_raster = std::make_unique<TAbschnittswechselRaster>(*m_engine, TRasterModus::Assistent);
    if (connection && connection->isOpen()) {
        db::ResultSet rs;
        if (connection->select(
                QStringLiteral("select AnzahlAbschnitte, BezAbschnitt1, BezAbschnitt2 from EigeneSchule"),
                rs) &&
            !rs.rows.isEmpty()) {
            // A NULL or unreadable count converts to 0 and, like a negative one, becomes two
            // terms.
            const int n = rs.rows.first().at(0).toInt();
            m_anzahlAbschnitte = n > 0 ? n : 2;
            m_bez1 = asText(rs.rows.first().at(1));
            m_bez2 = asText(rs.rows.first().at(2));
        }
    }
    if (m_bez1.isEmpty())
        m_bez1 = QStringLiteral("1. Halbjahr");
    if (m_bez2.isEmpty())
        m_bez2 = QStringLiteral("2. Halbjahr");
    // A new year begins after the last term: with two terms, term 2 gives true and term 1 false.
    // If AnzJGS_Jahr is 2, each change counts as a year change.
    FJahrNeu = m_engine->AbschnittAktuell() == m_anzahlAbschnitte || m_engine->AnzJGS_Jahr() == 2;
    m_raster->FJahrNeu = FJahrNeu;
    // Step 0, the check of the follow-up classes, is offered only for a year change. Within a
    // year, copying subjects and courses is switched on instead.
    Schritte[0].aktiv = FJahrNeu;
    if (!FJahrNeu) {
        FaecherKopieren = true;
        KurseKopieren = true;
    }
}

TAbschnittswechselAssistent::~TAbschnittswechselAssistent()
{
    // A wizard built later may have put its own engine here, so the pointer is cleared only if it
    // is still ours.
    if (AktiverVersetzer == m_engine.get())
        AktiverVersetzer = nullptr;
}

bool TAbschnittswechselAssistent::Bereit() const
{
    return m_engine->Bereit();
}

QString TAbschnittswechselAssistent::Caption() const
{
    return FJahrNeu ? QStringLiteral("Schuljahreswechsel") : QStringLiteral("Abschnittswechsel");
}

// Gives 2024 as "2024/25". The second part is padded to two digits, so 1999 becomes "1999/00".
QString TAbschnittswechselAssistent::JahrText(int jahr)
{
    return QStringLiteral("%1/%2").arg(jahr).arg((jahr + 1) % 100, 2, 10, QLatin1Char('0'));
}

QString TAbschnittswechselAssistent::auswahlIds() const
{
    QStringList ids;
    for (qint64 id : GruppenAuswahl)
        ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

// Prepares page one. For a group process GruppenAuswahl must be filled beforehand, as both the
// engine and the grid take their selection from it here.
void TAbschnittswechselAssistent::Anzeigen()
{
    TTessilVersetzer &e = *m_engine;
    e.setSchuelerAuswahl_IDs(QString());
    if (FIstGruppenprozess) {
        Info =
            QStringLiteral("Die folgenden Optionen betreffen nur die Schüler und Schülerinnen der aktuellen "
                           "Auswahl (%1)")
                .arg(GruppenAuswahl.size());
        e.setSchuelerAuswahl_IDs(auswahlIds());
        m_raster->Auswahl = GruppenAuswahl;
        m_raster->MitAuswahl = true;
    } else {
        Info = QStringLiteral(
            "Die folgenden Optionen betreffen alle aktiven und externen Schüler und Schülerinnen");
        // Pupils with Status 2 count whatever their term, those with Status 6 only if they belong
        // to the current one. A closed connection or a failed query adds no IDs and raises no
        // message.
        QStringList ids;
        if (db::Connection *c = e.Connection(); c && c->isOpen()) {
            db::ResultSet rs;
            if (c->select(QStringLiteral("select ID from Schueler where Status=2"), rs))
                for (const QVariantList &r : std::as_const(rs.rows))
                    ids << QString::number(r.at(0).toLongLong());
            rs = {};
            if (c->select(
                    QStringLiteral("select ID from Schueler where Status=6 and Schuljahresabschnitts_ID=?"),
                    rs, {e.SJA_ID()}))
                for (const QVariantList &r : std::as_const(rs.rows))
                    ids << QString::number(r.at(0).toLongLong());
        }
        e.setSchuelerAuswahl_IDs(ids.join(QLatin1Char(',')));
        m_raster->MitAuswahl = false;
    }

    const int jahr = e.SchuljahrAktuell();
    const int abschnitt = e.AbschnittAktuell();
    JahrVon = JahrText(jahr);
    // This differs from FJahrNeu: if AnzJGS_Jahr is 2, only term 2 leads into the next year. In
    // term 1 of 2024 the caption announces a year change, yet both year texts read "2024/25".
    const bool naechstesJahr = e.AnzJGS_Jahr() == 2 ? abschnitt == 2 : abschnitt == e.AnzahlAbschnitte();
    JahrNach = JahrText(naechstesJahr ? jahr + 1 : jahr);
    AbschnVon = abschnitt == 1 ? m_bez1 : m_bez2;
    AbschnNach = abschnitt == 1 ? m_bez2 : m_bez1;

    vorbelegen();
    KursartOptionAktiv = m_raster->KursartOptionMoeglich();
    KursartNichtUebernehmen = false;
    // Has to follow vorbelegen, which would otherwise switch the steps on again.
    if (FIstGruppenprozess && GruppenAuswahl.isEmpty())
        for (TSchrittZustand &s : Schritte)
            s = {false, false}; // nobody to work on
}

// Presets steps 1 to 4 from the state of the target term; step 0 stays as it is. The pair is
// {enabled, checked}: {true, true} is open and chosen, {false, true} is already done.
void TAbschnittswechselAssistent::vorbelegen()
{
    TTessilVersetzer &e = *m_engine;
    // Showing the wizard finds or creates the target term with its base data; it stays when the
    // wizard is cancelled.
    FNext_sja_vorh = e.NaechsteSchuljahresabschnittsID_Vorhanden();
    FSchule_in_neuem_Schuljahr = false; // the school object never says it is in the new term
    if (FNext_sja_vorh) {
        Schritte[1] = {false, true};
        e.Schueler_IDs_Ermitteln(smOhneLernabschnitt, true);
        // An empty result means that no selected pupil still lacks a term record. The flag must be
        // read now, because the second search below reports through the same Schueler_IDs list.
        FAlle_SuS_mit_Abschnitten = e.Schueler_IDs().isEmpty();
        if (!FAlle_SuS_mit_Abschnitten) {
            Schritte[2] = {true, true};
            Schritte[3] = {true, true};
            FAlle_SuS_Versetzt = false;
        } else {
            Schritte[2] = {false, true};
            e.Schueler_IDs_Ermitteln(smNochNichtVersetzt, true);
            FAlle_SuS_Versetzt = e.Schueler_IDs().isEmpty();
            Schritte[3] = {!FAlle_SuS_Versetzt, true};
        }
        // In a group process moving the school can be chosen but starts unchecked, since only some
        // of the pupils are affected.
        Schritte[4] = FSchule_in_neuem_Schuljahr ? TSchrittZustand{false, true}
                                                 : TSchrittZustand{true, !FIstGruppenprozess};
    } else {
        FAlle_SuS_mit_Abschnitten = false;
        FAlle_SuS_Versetzt = false;
        Schritte[1] = {true, true};
        Schritte[2] = {true, true};
        Schritte[3] = {true, true};
        Schritte[4] = {true, !FIstGruppenprozess};
    }
}

// Restores one step from the flags that vorbelegen stored, without asking the database again. Both
// must follow the same rules, or a step would change after being unchecked and checked.
void TAbschnittswechselAssistent::schrittVorbelegen(int s)
{
    switch (s) {
    case 1:
        Schritte[1] = {!FNext_sja_vorh, true};
        break;
    case 2:
        Schritte[2] = {!FAlle_SuS_mit_Abschnitten, true};
        break;
    case 3:
        Schritte[3] = {!FAlle_SuS_Versetzt, true};
        break;
    case 4:
        Schritte[4] = FSchule_in_neuem_Schuljahr ? TSchrittZustand{false, true}
                                                 : TSchrittZustand{true, !FIstGruppenprozess};
        break;
    default:
        break;
    }
}

// Step 0 excludes the others: checking it clears and disables 1 to 4, unchecking restores them.
// Steps 1 to 3 form a chain in which each needs the one before. Unchecking step 1 disables 2 to 4,
// and checking it again gives them their presets, discarding earlier choices there.
void TAbschnittswechselAssistent::Klick(int schritt, bool markiert)
{
    if (schritt < 0 || schritt > 3)
        return;
    Schritte[size_t(schritt)].markiert = markiert;
    // Steps that are done keep their check mark while disabled. The first two entries are only
    // placeholders, as the loop that reads this starts at step 2 or later.
    const bool erledigt[5] = {false, false, FAlle_SuS_mit_Abschnitten, FAlle_SuS_Versetzt,
                              FSchule_in_neuem_Schuljahr};
    if (schritt == 0) {
        for (int s = 1; s < 5; ++s) {
            if (markiert)
                Schritte[size_t(s)] = {false, false};
            else
                schrittVorbelegen(s);
        }
        return;
    }
    for (int s = schritt + 1; s < 5; ++s) {
        if (markiert)
            schrittVorbelegen(s);
        else
            Schritte[size_t(s)] = {false, erledigt[s]};
    }
}

bool TAbschnittswechselAssistent::SeiteEinsKnopfAktiv() const
{
    for (const TSchrittZustand &s : Schritte)
        if (s.laeuft())
            return true;
    return false;
}

// The flag is set before the message appears, so the callback can already read it. Only a move of
// the school asks for a restart.
void TAbschnittswechselAssistent::fertigMeldung(bool schritt5)
{
    FDoTerminate = schritt5;
    if (information)
        information(schritt5 ? asFertigNeustart : QStringLiteral("Fertig"));
}

// Runs steps 1 to 4 from page one; the follow-up class check is not part of this path. On failure
// it reports the engine's message and sends no change notices.
bool TAbschnittswechselAssistent::AbschnittswechselFertigstellen()
{
    TTessilVersetzer &e = *m_engine;
    e.FaecherKopieren = FaecherKopieren;
    e.KurseKopieren = KurseKopieren;
    // A check mark left on an option that is not available has no effect.
    e.KurseNichtUebernehmenBeiZuweisungswechsel = KursartOptionAktiv && KursartNichtUebernehmen;
    TTessilVersetzer::Schritte s;
    s.folgeklassenPruefen = false;
    s.zielabschnitt = Schritte[1].laeuft();
    s.neueAbschnitte = Schritte[2].laeuft();
    s.schuelerUebertragen = Schritte[3].laeuft();
    s.schuleUebertragen = Schritte[4].laeuft();
    FDoTerminate = false;
    // All chosen steps as one transaction.
    if (!e.Ausfuehren(s)) {
        if (meldungen)
            meldungen(QStringLiteral("Fehler beim Abschnittswechsel"), {e.MessageText()});
        return false;
    }
    if (basisdatenGeaendert)
        basisdatenGeaendert();
    if (s.schuleUebertragen && schuleGewechselt)
        schuleGewechselt();
    fertigMeldung(s.schuleUebertragen);
    return true;
}

// Leaves page one. The class check and the target term are carried out here already, so they
// remain if the user stops on page two. With step 0 checked, Klick has cleared the rest and the
// result is Schliessen.
TAbschnittswechselAssistent::TWeiter TAbschnittswechselAssistent::SchuljahrWeiter()
{
    TTessilVersetzer &e = *m_engine;
    if (Schritte[0].markiert || Schritte[1].markiert) {
        TTessilVersetzer::Schritte s;
        s.folgeklassenPruefen = Schritte[0].markiert;
        s.zielabschnitt = Schritte[1].markiert;
        s.neueAbschnitte = s.schuelerUebertragen = s.schuleUebertragen = false;
        if (!e.Ausfuehren(s)) {
            if (meldungen)
                meldungen(QStringLiteral("Fehler beim Abschnittswechsel"), {e.MessageText()});
            return TWeiter::Fehler;
        }
        if (basisdatenGeaendert)
            basisdatenGeaendert();
    }
    // Steps already done (disabled and checked) do not run again.
    if (!Schritte[2].laeuft() && !Schritte[3].laeuft() && !Schritte[4].laeuft()) {
        if (information)
            information(QStringLiteral("Das Fenster wid nun geschlossen, bitte prüfen Sie anschließend die "
                                       "eingetragenen Folgeklassen auf Richtigkeit."));
        return TWeiter::Schliessen;
    }
    // Pupil data is loaded only for steps 2 and 3; if the school's move alone is chosen, page two
    // opens without it.
    if (Schritte[2].laeuft() || Schritte[3].laeuft()) {
        // Either a successful search or a target term ID the engine already knows is enough. Step
        // numbers in messages start at 1, so "Schritt 2" is Schritte[1].
        if (!e.NaechsteSchuljahresabschnittsID_Suchen() && e.SJA_ID_Neu() <= 0) {
            if (meldungen)
                meldungen(
                    QStringLiteral("Fehler beim Abschnittswechsel"),
                    {QStringLiteral("Der neue Schuljahresabschnitt ist noch nicht angelegt (Schritt 2).")});
            return TWeiter::Fehler;
        }
        if (!m_raster->SchuelerdatenHolen()) {
            if (meldungen)
                meldungen(QStringLiteral("Fehler beim Abschnittswechsel"), {e.MessageText()});
            return TWeiter::Fehler;
        }
    }
    return TWeiter::SeiteZwei;
}

bool TAbschnittswechselAssistent::SchuljahrFertigstellen()
{
    TTessilVersetzer &e = *m_engine;
    TAbschnittswechselRaster &r = *m_raster;
    r.Optionen.FaecherKopieren = FaecherKopieren;
    r.Optionen.KurseKopieren = KurseKopieren;
    r.Optionen.KursartNichtUebernehmen = KursartOptionAktiv && KursartNichtUebernehmen;
    const bool schritt5 = Schritte[4].laeuft();
    FDoTerminate = false;
    // Handed to the grid's writer so that the school moves within the same transaction; a failure
    // passes the engine's message back through fehler.
    auto schule = [&e](QString &fehler) {
        if (e.SchuleInNeuenAbschnittUebertragen())
            return true;
        fehler = e.MessageText();
        return false;
    };
    bool geschrieben = false;
    if (Schritte[2].laeuft() || Schritte[3].laeuft()) {
        const bool uebertragen = Schritte[3].laeuft();
        const QString asText =
            Schritte[2].laeuft()
                ? (uebertragen
                       ? QStringLiteral(
                             "Es werden jetzt Lernabschnittsdaten für das kommende Schuljahr angelegt. "
                             "Anschließend werden die Schüler und Schülerinnen in das neue Schuljahr "
                             "übertragen.")
                       : QStringLiteral(
                             "Es werden jetzt Lernabschnittsdaten für das kommende Schuljahr angelegt."))
                : QStringLiteral(
                      "Die Schüler und Schülerinnen werden jetzt in das neue Schuljahr übertragen.");
        // Without a question callback the work goes ahead unasked. A refusal returns false with no
        // message and before anything is written.
        if (frage && !frage(asText))
            return false;
        // The writer (with moving) and the school's move are one transaction.
        const bool ok =
            r.AbschnittswechselDurchfuehren(uebertragen, schritt5 ? std::function<bool(QString &)>(schule)
                                                                  : std::function<bool(QString &)>());
        // Checked before the result, so row errors are shown even when the writer reports success.
        if (!r.Fehlerzeilen().isEmpty() && meldungen)
            meldungen(QStringLiteral("Fehler beim Abschnittswechsel"), r.Fehlerzeilen());
        if (!ok)
            return false;
        geschrieben = true;
    } else if (schritt5) {
        if (!e.SchuleInNeuenAbschnittUebertragen()) {
            if (meldungen)
                meldungen(QStringLiteral("Fehler beim Abschnittswechsel"), {e.MessageText()});
            return false;
        }
    }
    // Moving only the school writes no pupil data, so that case sends just the notice about the
    // school.
    if (geschrieben && basisdatenGeaendert)
        basisdatenGeaendert();
    if (schritt5 && schuleGewechselt)
        schuleGewechselt();
    fertigMeldung(schritt5);
    return true;
}

} // namespace groups
